// The slide view: shown modally over the whole screen, black around a centred
// picture, the picture handed over last, and closed by a click or a key.

#include "converter/full_slide.h"

#include "converter/multi_image.h"
#include "tests/converter/pictures.h"
#include "tests/support/pictures.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include <functional>

namespace pixmerge {
namespace {

using test::Shown;
using test::SolidPicture;

// Shows the picture and, once the view is up, looks at it and then closes it as `close` does; returns
// what the view showed.
QImage ShowAndClose(TFullSlide& slide, const TBitmap* picture, const std::function<void()>& close) {
    QImage shot;
    // The zero-delay timer is queued before ShowPicture, so it runs inside the event loop that
    // ShowPicture spins while the view is up. Passing `slide` as the context object drops the
    // callback if the view is destroyed first. `shot` stays a null image if the callback never
    // runs.
    QTimer::singleShot(0, &slide, [&] {
        // The grab must come before `close()`, because once the view is closed there is no picture
        // on screen to capture.
        shot = slide.grab().toImage();
        close();
    });
    slide.ShowPicture(picture, nullptr);
    return shot;
}

void Click(TFullSlide& slide) {
    // The click goes to the embedded viewer's viewport, because that widget receives the mouse
    // events. The point (5, 5) lies just inside its corner.
    QTest::mouseClick(slide.MultiImage1().viewport(), Qt::LeftButton, {}, QPoint(5, 5));
}

TEST(FullSlide, IsCreatedHiddenBlackFramelessAndOnTop) {
    TFullSlide slide;
    EXPECT_FALSE(slide.isVisible());
    EXPECT_EQ(slide.objectName(), "FullSlide");
    EXPECT_TRUE(slide.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_TRUE(slide.windowFlags() & Qt::WindowStaysOnTopHint);
    // Black fill, centring and proportional stretch together give what the size test below checks:
    // a small picture at natural size on black, and a large one scaled down to fit.
    EXPECT_EQ(slide.MultiImage1().Color(), QColor(Qt::black));
    EXPECT_TRUE(slide.MultiImage1().Center());
    EXPECT_TRUE(slide.MultiImage1().StretchRatio());
}

TEST(FullSlide, CoversTheScreenModallyAndAClickClosesIt) {
    TFullSlide slide;
    QRect shown;
    bool modal = false;
    // Geometry and modality are read inside the modal loop, because by the time ShowPicture
    // returns the view is already closed.
    QTimer::singleShot(0, &slide, [&] {
        shown = slide.geometry();
        modal = QApplication::activeModalWidget() == &slide;
        Click(slide);
    });
    slide.ShowPicture(SolidPicture(4, 4, 0xFF0000).get(), nullptr);
    // The view must match the primary screen's whole rectangle, not just fill its work area.
    EXPECT_EQ(shown, QGuiApplication::primaryScreen()->geometry());
    EXPECT_TRUE(modal);
    EXPECT_FALSE(slide.isVisible());
}

TEST(FullSlide, AnyKeyClosesIt) {
    // Ordinary letters, space and Return close it as well as Escape. The `<< key` on failure names
    // the key that left the view open.
    for (const Qt::Key key : {Qt::Key_Escape, Qt::Key_A, Qt::Key_Space, Qt::Key_Return}) {
        TFullSlide slide;
        ShowAndClose(slide, nullptr, [&] { QTest::keyClick(&slide, key); });
        EXPECT_FALSE(slide.isVisible()) << key;
    }
}

TEST(FullSlide, ShowsTheSecondPictureWhenShownTwice) {
    TFullSlide slide;
    const auto red = SolidPicture(4, 4, 0xFF0000), green = SolidPicture(4, 4, 0x00FF00);
    ShowAndClose(slide, red.get(), [&] { Click(slide); });
    const QImage shot = ShowAndClose(slide, green.get(), [&] { Click(slide); });
    // The 4 x 4 green picture sits at natural size in the middle, so the centre pixel falls inside
    // it. On an 800 x 600 screen it covers x 398..401, which contains 400.
    EXPECT_EQ(Shown(shot, shot.width() / 2, shot.height() / 2), QColor(Qt::green));
}

TEST(FullSlide, AnEmptyPictureIsAllBlack) {
    TFullSlide slide;
    const QImage shot = ShowAndClose(slide, nullptr, [&] { Click(slide); });
    // This check stops the pixel loop below from passing on a null grab that has no pixels at all.
    ASSERT_FALSE(shot.isNull());
    // Converting to RGB32 drops alpha, so each pixel compares as an opaque colour.
    const QImage rgb = shot.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < rgb.height(); ++y)
        for (int x = 0; x < rgb.width(); ++x)
            ASSERT_EQ(QColor(rgb.pixel(x, y)), QColor(Qt::black)) << x << "," << y;
}

TEST(FullSlide, ASmallPictureShowsCentredOnBlackAndALargeOneScaledDown) {
    TFullSlide slide;
    const QSize screen = QGuiApplication::primaryScreen()->geometry().size();
    // A small picture at natural size, in the middle.
    QImage shot = ShowAndClose(slide, SolidPicture(10, 6, 0xFF0000).get(), [&] { Click(slide); });
    // This is the top-left of the centred picture, with halves rounded down. On a 1920 x 1080
    // screen it is (955, 537), and the picture covers x 955..964 and y 537..542. The checks below
    // probe both corner pixels and one pixel past the left, right and bottom edges.
    const QPoint small((screen.width() - 10) / 2, (screen.height() - 6) / 2);
    EXPECT_EQ(Shown(shot, small.x(), small.y()), QColor(Qt::red));
    EXPECT_EQ(Shown(shot, small.x() + 9, small.y() + 5), QColor(Qt::red));
    EXPECT_EQ(Shown(shot, small.x() - 1, small.y()), QColor(Qt::black));
    EXPECT_EQ(Shown(shot, small.x() + 10, small.y() + 5), QColor(Qt::black));
    EXPECT_EQ(Shown(shot, small.x(), small.y() + 6), QColor(Qt::black));

    // Twice the screen's width and as high: half the screen's height, across its whole width.
    shot = ShowAndClose(slide, SolidPicture(2 * screen.width(), screen.height(), 0x00FF00).get(),
                        [&] { Click(slide); });
    // A picture of 2W x H is scaled by one half to W x H/2 and centred vertically, so it covers
    // rows H/4 to 3H/4. The probes sit 2 pixels outside that band to allow for rounding. With H =
    // 1080 the picture covers rows 270..809 and the probes are rows 268 and 812.
    EXPECT_EQ(Shown(shot, 0, screen.height() / 2), QColor(Qt::green));
    EXPECT_EQ(Shown(shot, screen.width() - 1, screen.height() / 2), QColor(Qt::green));
    EXPECT_EQ(Shown(shot, screen.width() / 2, screen.height() / 4 - 2), QColor(Qt::black));
    EXPECT_EQ(Shown(shot, screen.width() / 2, 3 * screen.height() / 4 + 2), QColor(Qt::black));
}

}  // namespace
}  // namespace pixmerge
