// The imager widget on Qt's offscreen platform: a small picture shown in every
// draw style with and without PreProcess, the widget's geometry and the
// control's bounds kept in step, and a settings change repainting only the
// control.

#include "imager/imager.h"

#include "imager_test_support.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPaintEvent>
#include <QPalette>
#include <QRegion>
#include <QTest>
#include <QWidget>

#include <cstdint>
#include <vector>

namespace pixmerge {
namespace {

using test::Rows;
using test::SetPictureRows;
using Style = TfcImagerDrawStyle;

// Top-left, top-right, bottom-left, bottom-right: every channel distinct.
constexpr std::uint32_t kTL = 0xC01020, kTR = 0x30D040, kBL = 0x5060E0, kBR = 0xF0F070;
// A 2 x 2 picture whose four pixels differ in every channel, so any pixel drawn in the wrong
// place, or inverted, shows up; inverting kTL, for example, gives 0xFFFFFF - 0xC01020 = 0x3FEFDF,
// which matches none of the other colours.
const Rows kPicture = {{kTL, kTR}, {kBL, kBR}};
// The imager's window colour, unlike every picture colour, so a point the picture does not cover
// reads as exactly this value.
constexpr std::uint32_t kBackground = 0x010203;

// A parent that adds every region it is asked to paint to painted, so a test can clear it and then
// see what a change made the parent repaint.
class RecordingParent : public QWidget {
public:
    QRegion painted;

protected:
    void paintEvent(QPaintEvent* event) override { painted += event->region(); }
};

// Counts each paint event before handing it on to TfcImager, so a test can wait for the next
// repaint by comparing against an earlier count.
class CountingImager : public TfcImager {
public:
    using TfcImager::TfcImager;
    int paints = 0;

protected:
    void paintEvent(QPaintEvent* event) override {
        ++paints;
        TfcImager::paintEvent(event);
    }
};

// Drops the alpha byte so a grabbed pixel compares directly with the 0xRRGGBB constants.
std::uint32_t RgbAt(const QImage& image, int x, int y) {
    return image.pixel(x, y) & 0xFFFFFF;
}

// An 8 x 6 imager at 5, 4 in a shown 40 x 30 parent, on a background of its own colour.
class ImagerWidgetTest : public testing::Test {
protected:
    ImagerWidgetTest() {
        parent.resize(40, 30);
        imager = new CountingImager(&parent);
        // The Window role of the palette is the colour the widget fills where no picture is drawn;
        // the point tables below expect it as kBg.
        QPalette palette = imager->palette();
        palette.setColor(QPalette::Window, QColor::fromRgb(kBackground));
        imager->setPalette(palette);
        // An 8 x 6 rectangle at (5, 4) gives the control bounds (5, 4, 13, 10) that the first test
        // checks: right = 5 + 8 and bottom = 4 + 6.
        imager->setGeometry(5, 4, 8, 6);
        parent.show();
        // Paint events only reach the widgets once the window is exposed, so the tests that wait
        // for paints depend on this.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&parent));
    }

    TfcImagerCore& Core() { return imager->Core(); }

    // Lets the event loop run until the imager has painted again.
    bool WaitForPaint(int before) {
        // Polls in 5 ms steps, at most 200 times (about a second), and stops as soon as paints
        // moves past before; the result says whether a new paint came.
        for (int i = 0; i < 200 && imager->paints == before; ++i)
            QTest::qWait(5);
        return imager->paints > before;
    }

    // The parent owns the imager through Qt's parent-child link and deletes it along with itself,
    // so imager is only a borrowed pointer and is never deleted here.
    RecordingParent parent;
    CountingImager* imager;
};

TEST_F(ImagerWidgetTest, TheControlFollowsTheWidgetsGeometry) {
    // Bounds are left, top, right, bottom: setGeometry(6, 7, 10, 4) below gives right 6 + 10 = 16
    // and bottom 7 + 4 = 11.
    EXPECT_EQ(Core().BoundsRect(), Rect(5, 4, 13, 10));
    Core().SetPreProcess(false);
    Core().SetDrawStyle(Style::dsStretch);
    SetPictureRows(Core().Picture(), kPicture);

    imager->setGeometry(6, 7, 10, 4);
    EXPECT_EQ(Core().BoundsRect(), Rect(6, 7, 16, 11));
    // With stretch and no PreProcess, the test expects the work bitmap to take the widget's new 10
    // x 4 size.
    EXPECT_EQ(Core().WorkBitmap().Width(), 10);
    EXPECT_EQ(Core().WorkBitmap().Height(), 4);

    imager->move(1, 2);
    // A move keeps the size, so the right and bottom edges shift with it: 1 + 10 = 11 and 2 + 4 =
    // 6.
    EXPECT_EQ(Core().BoundsRect(), Rect(1, 2, 11, 6));
}

TEST_F(ImagerWidgetTest, TheWidgetFollowsTheControlsBounds) {
    Core().SetAutoSize(true);
    SetPictureRows(Core().Picture(), kPicture);
    // With AutoSize on, loading the 2 x 2 picture shrinks the widget to 2 x 2 and leaves it at its
    // old position (5, 4).
    EXPECT_EQ(imager->geometry(), QRect(5, 4, 2, 2));

    Core().SetAutoSize(false);
    Core().SetBounds(3, 3, 9, 7);
    // The resulting geometry QRect(3, 3, 9, 7) shows that SetBounds takes left, top, width and
    // height, while BoundsRect reports right and bottom.
    EXPECT_EQ(imager->geometry(), QRect(3, 3, 9, 7));
}

TEST_F(ImagerWidgetTest, ASettingsChangeRepaintsOnlyTheControl) {
    SetPictureRows(Core().Picture(), kPicture);
    ASSERT_TRUE(WaitForPaint(0));
    // The short wait lets any repaints still queued after the first one land before the record is
    // cleared, so they are not taken as caused by the change.
    QTest::qWait(20);
    parent.painted = QRegion();
    const int before = imager->paints;

    Core().BitmapOptions().SetInverted(true);
    ASSERT_TRUE(WaitForPaint(before));
    EXPECT_TRUE(parent.painted.subtracted(imager->geometry()).isEmpty())
        << "the parent was painted outside the control";
    // The top-left pixel now shows kTL inverted: 0xFFFFFF - 0xC01020 = 0x3FEFDF.
    EXPECT_EQ(RgbAt(imager->grab().toImage(), 0, 0), 0xFFFFFF - kTL);
}

// The parent paints what the resize left pending, at once, and nothing beyond the old and new rectangles.
TEST_F(ImagerWidgetTest, AResizeRepaintsOnlyWhereTheControlWasOrIs) {
    SetPictureRows(Core().Picture(), kPicture);
    ASSERT_TRUE(WaitForPaint(0));
    QTest::qWait(20);
    // First the imager grows to 10 x 7, then it shrinks to 4 x 3, each step starting from the
    // geometry the step before left.
    for (const QRect& next : {QRect(5, 4, 10, 7), QRect(5, 4, 4, 3)}) {
        const QRect previous = imager->geometry();
        parent.painted = QRegion();
        imager->setGeometry(next);
        // The part of the old rectangle that the new one leaves: empty when growing, and the
        // border around 4 x 3 when shrinking; it must already be in painted straight after
        // setGeometry, before the event loop runs again.
        const QRegion uncovered = QRegion(previous).subtracted(next);
        EXPECT_TRUE(uncovered.subtracted(parent.painted).isEmpty())
            << "the uncovered area is not painted at once";
        QTest::qWait(20);
        // Once queued events have run, the parent must not have painted anything outside the union
        // of the old and new rectangles.
        EXPECT_TRUE(parent.painted.subtracted(QRegion(previous).united(next)).isEmpty())
            << "the parent was painted outside the control";
    }
}

// One pixel expected at (x, y) in the grabbed 8 x 6 image.
struct Point {
    int x, y;
    std::uint32_t rgb;
};

struct StyleCase {
    Style style;
    bool preProcess;
    std::vector<Point> points;
};

// Lets gtest name a case by its style's settings name, adding " without PreProcess" when
// preProcess is false.
void PrintTo(const StyleCase& c, std::ostream* out) {
    *out << kDrawStyleNames[std::size_t(DrawStyleRow(c.style))].settingsName
         << (c.preProcess ? "" : " without PreProcess");
}

constexpr std::uint32_t kBg = kBackground;
// Normal draws the 2 x 2 picture at the top-left corner; (2, 0), (0, 2) and the far corner (7, 5)
// show the background.
const std::vector<Point> kNormal = {{0, 0, kTL}, {1, 0, kTR}, {0, 1, kBL}, {1, 1, kBR},
                                    {2, 0, kBg}, {0, 2, kBg}, {7, 5, kBg}};
// Centre places the picture at ((8 - 2) / 2, (6 - 2) / 2) = (3, 2); the pixels just around it, and
// (0, 0), stay background.
const std::vector<Point> kCenter = {{3, 2, kTL}, {4, 2, kTR}, {3, 3, kBL}, {4, 3, kBR},
                                    {2, 2, kBg}, {5, 3, kBg}, {3, 4, kBg}, {0, 0, kBg}};
// Stretching 2 x 2 to 8 x 6 makes each source pixel a 4 x 3 block: x 0 to 3 and y 0 to 2 take kTL,
// so (3, 2) is kTL and (4, 3) is kBR.
const std::vector<Point> kStretch = {{0, 0, kTL}, {7, 0, kTR}, {0, 5, kBL}, {7, 5, kBR},
                                     {3, 2, kTL}, {4, 2, kTR}, {3, 3, kBL}, {4, 3, kBR}};
// Tiling repeats the picture every 2 pixels: (6, 4) has even coordinates and so shows kTL, while
// (1, 3) and (7, 5) have odd ones and show kBR.
const std::vector<Point> kTile = {{0, 0, kTL}, {1, 0, kTR}, {2, 0, kTL}, {0, 5, kBL},
                                  {7, 5, kBR}, {6, 4, kTL}, {1, 3, kBR}};
// Proportional fits the picture to the 6-pixel height, giving a 6 x 6 square at the left edge
// built from 3 x 3 blocks; columns 6 and 7 stay background.
const std::vector<Point> kProportional = {{0, 0, kTL}, {5, 0, kTR}, {0, 5, kBL}, {5, 5, kBR},
                                          {2, 2, kTL}, {3, 3, kBR}, {6, 0, kBg}, {7, 5, kBg}};

// Each style is listed with and without PreProcess; Proportional without PreProcess is expected to
// fill the whole control like Stretch, so that case shares kStretch.
const StyleCase kStyles[] = {
    {Style::dsNormal, true, kNormal},
    {Style::dsNormal, false, kNormal},
    {Style::dsCenter, true, kCenter},
    {Style::dsCenter, false, kCenter},
    {Style::dsStretch, true, kStretch},
    {Style::dsStretch, false, kStretch},
    {Style::dsTile, true, kTile},
    {Style::dsTile, false, kTile},
    {Style::dsProportional, true, kProportional},
    {Style::dsProportional, false, kStretch},
};

class ImagerStyleTest : public ImagerWidgetTest, public testing::WithParamInterface<StyleCase> {};

TEST_P(ImagerStyleTest, ShowsThePictureAsTheStyleSays) {
    // The settings are made first and the picture is loaded last, so the result the test waits for
    // is built with these settings.
    Core().SetPreProcess(GetParam().preProcess);
    Core().SetDrawStyle(GetParam().style);
    SetPictureRows(Core().Picture(), kPicture);
    // The pipeline runs on the widget's worker: the picture shows once its result has arrived.
    ASSERT_TRUE(QTest::qWaitFor([this] { return !imager->ResultPending(); }));

    // grab renders only the widget, so coordinates are the imager's own and the image is its 8 x 6
    // size.
    const QImage shown = imager->grab().toImage();
    ASSERT_EQ(shown.size(), QSize(8, 6));
    for (const Point& p : GetParam().points)
        EXPECT_EQ(RgbAt(shown, p.x, p.y), p.rgb) << "at " << p.x << ", " << p.y;
}

INSTANTIATE_TEST_SUITE_P(Table, ImagerStyleTest, testing::ValuesIn(kStyles));

}  // namespace
}  // namespace pixmerge
