// The imager control without a window system: a recording host stands in for
// the parent window. Work bitmap size and content by PreProcess and DrawStyle,
// the draw rectangle, painting, what each property setter triggers, sizing,
// loading, change links and the clipboard copy.

#include "imager/imager_core.h"

#include "imager_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace pixmerge {
namespace {

using test::Place;
using test::PlainStretch;
using test::Read;
using test::Rows;
using test::SetPicture;
using test::SetPictureRows;
using test::Solid;
using test::Tile;
using Style = TfcImagerDrawStyle;

// The style is printed by its settings-file name, found through DrawStyleRow.
void PrintTo(Style style, std::ostream* out) {
    *out << kDrawStyleNames[std::size_t(DrawStyleRow(style))].settingsName;
}

// Every channel distinct, no symmetry.
const Rows kPicture = {
    {0xC01020, 0x30D040},
    {0x5060E0, 0xF0F070},
};
// None of kPicture's colours equals this background, so a screen pixel still holding it was never
// painted.
const std::uint32_t kBackground = 0x010203;

// Prints Left, Top, Right and Bottom, the order used by the host's log lines.
std::string Text(const TRect& r) {
    return std::to_string(r.Left) + " " + std::to_string(r.Top) + " " + std::to_string(r.Right) + " " +
           std::to_string(r.Bottom);
}

// The parent window, as far as the control sees it: every request is logged.
class FakeHost : public TfcImagerHost {
public:
    explicit FakeHost(std::vector<std::string>& log) : log_(log) {}

    bool HasParent() const override { return hasParent; }
    // A request to erase is marked with " erase", so the expected logs can tell a plain repaint
    // from an erasing invalidation.
    void InvalidateRect(const TRect& rect, bool erase) override {
        log_.push_back("invalidate " + Text(rect) + (erase ? " erase" : ""));
    }
    // Without a parent there is nothing to paint.
    void UpdateParent() override {
        if (hasParent) log_.emplace_back("update");
    }
    bool ParentOpaque() const override { return parentOpaque; }
    void SetParentOpaque(bool value) override {
        parentOpaque = value;
        log_.emplace_back(value ? "opaque" : "not opaque");
    }
    // Like a window system, invalidates the control when its bounds change.
    void ApplyBounds(const TRect& bounds) override {
        // The line records which of the control's guards is active at the moment of the call.
        // host.core must already point at the control, which the fixture's constructor ensures.
        log_.push_back("bounds " + Text(bounds) + (core->InSetBounds() ? " inSetBounds" : "") +
                       (core->InAutoSize() ? " inAutoSize" : ""));
        core->Invalidate();
    }

    bool hasParent = true;
    bool parentOpaque = false;
    TfcImagerCore* core = nullptr;

private:
    // The log belongs to the test fixture, and the host only appends to it.
    std::vector<std::string>& log_;
};

class ImagerCoreTest : public testing::Test {
protected:
    // The control's own OnChange handler is wrapped, so each pipeline run logs "run" before the
    // repaint and link notifications it causes.
    ImagerCoreTest() {
        host.core = &core;
        auto changed = core.BitmapOptions().OnChange;
        core.BitmapOptions().OnChange = [this, changed](TfcBitmapOptions* sender) {
            log.emplace_back("run");
            changed(sender);
        };
    }

    // Gives the control the picture and forgets what that triggered.
    void Show(const Rows& rows) {
        // Setting the picture already runs the pipeline; clearing the log leaves only what the
        // code under test triggers next.
        SetPictureRows(core.Picture(), rows);
        log.clear();
    }

    // What a paint leaves on a screen of the control's size covered with the background.
    Rows Painted() {
        // The screen has the control's size and starts as the background, so anything outside the
        // draw rectangle stays kBackground.
        TfcBitmap screen;
        SetPicture(screen, Solid(core.Width(), core.Height(), kBackground));
        core.Paint(screen.Canvas());
        return Read(screen);
    }
    Rows Background() const { return Solid(core.Width(), core.Height(), kBackground); }

    // log is declared before host, and host before core, because members initialise in declaration
    // order. host holds a reference to log, and core is built with &host.
    std::vector<std::string> log;
    FakeHost host{log};
    TfcImagerCore core{&host};
};

TEST_F(ImagerCoreTest, StartsWithItsInitialValues) {
    EXPECT_TRUE(core.AlignNone());
    EXPECT_FALSE(core.AutoSize());
    EXPECT_EQ(core.DrawStyle(), Style::dsNormal);
    EXPECT_EQ(core.Picture().Graphic(), nullptr);
    EXPECT_TRUE(core.PictureEmpty());
    EXPECT_TRUE(core.PreProcess());
    EXPECT_TRUE(core.RespectPalette());
    EXPECT_FALSE(core.SmoothStretching());
    EXPECT_FALSE(core.Transparent());
    EXPECT_EQ(core.TransparentColor(), clNone);
    EXPECT_TRUE(core.Visible());
    EXPECT_EQ(core.BoundsRect(), Rect(0, 0, 100, 100));
    EXPECT_TRUE(core.WorkBitmap().Empty());
    EXPECT_FALSE(core.Loading());
    EXPECT_FALSE(core.InAutoSize());
    EXPECT_FALSE(core.InSetBounds());

    // The options start wired to this control, its work bitmap and its picture.
    TfcBitmapOptions& options = core.BitmapOptions();
    EXPECT_EQ(options.OwnerImager(), &core);
    EXPECT_EQ(options.TargetBitmap(), &core.WorkBitmap());
    EXPECT_EQ(options.SourcePicture(), &core.Picture());
    EXPECT_FALSE(options.TileMode());
    EXPECT_TRUE(log.empty());
}

// ---- Work bitmap and painting by PreProcess and DrawStyle --------------------------------

// A 2 x 2 picture in a 5 x 3 control.
struct StyleCase {
    bool preProcess;
    Style style;
    // Without PreProcess, Stretch, Tile and Proportional fill a work bitmap of the control's size.
    // With PreProcess the work bitmap is the 2 x 2 picture, and the style is applied only when
    // painting.
    Rows work;    // the work bitmap after the pipeline
    TRect draw;   // GetDrawRect
    Rows screen;  // what Paint leaves on the background
};

void PrintTo(const StyleCase& c, std::ostream* out) {
    *out << "PreProcess " << c.preProcess << ", ";
    PrintTo(c.style, out);
}

const Rows kScreen = Solid(5, 3, kBackground);
const Rows kStretched = PlainStretch(kPicture, 5, 3);
const Rows kTiled = Tile(kPicture, 5, 3);

// Proportional with PreProcess scales 2 x 2 by the smaller ratio, 3 / 2, into 3 x 3 at the
// top-left. Without PreProcess the work bitmap already fills 5 x 3, so its rectangle is the whole
// control.
const StyleCase kStyles[] = {
    {true, Style::dsNormal, kPicture, Rect(0, 0, 2, 2), Place(kScreen, kPicture, 0, 0)},
    {true, Style::dsCenter, kPicture, Rect(1, 0, 4, 3), Place(kScreen, kPicture, 1, 0)},
    {true, Style::dsStretch, kPicture, Rect(0, 0, 5, 3), kStretched},
    {true, Style::dsTile, kPicture, Rect(0, 0, 5, 3), kTiled},
    {true, Style::dsProportional, kPicture, Rect(0, 0, 3, 3),
     Place(kScreen, PlainStretch(kPicture, 3, 3), 0, 0)},
    {false, Style::dsNormal, kPicture, Rect(0, 0, 2, 2), Place(kScreen, kPicture, 0, 0)},
    {false, Style::dsCenter, kPicture, Rect(1, 0, 4, 3), Place(kScreen, kPicture, 1, 0)},
    {false, Style::dsStretch, kStretched, Rect(0, 0, 5, 3), kStretched},
    {false, Style::dsTile, kTiled, Rect(0, 0, 5, 3), kTiled},
    {false, Style::dsProportional, kStretched, Rect(0, 0, 5, 3), kStretched},
};

class StyleTest : public ImagerCoreTest, public testing::WithParamInterface<StyleCase> {};

// Here the bounds, PreProcess and style are set before the picture arrives; the next test sets the
// picture first.
TEST_P(StyleTest, SizesFillsPlacesAndPaints) {
    const StyleCase& c = GetParam();
    core.SetBounds(0, 0, 5, 3);
    core.SetPreProcess(c.preProcess);
    core.SetDrawStyle(c.style);
    Show(kPicture);
    EXPECT_EQ(core.BitmapOptions().TileMode(), c.style == Style::dsTile);
    EXPECT_EQ(Read(core.WorkBitmap()), c.work);
    EXPECT_EQ(core.GetDrawRect(), c.draw);
    EXPECT_EQ(Painted(), c.screen);
}

// The same end state whichever is set last.
TEST_P(StyleTest, TheOrderOfTheSettingsDoesNotMatter) {
    const StyleCase& c = GetParam();
    Show(kPicture);
    core.SetDrawStyle(c.style);
    core.SetPreProcess(c.preProcess);
    core.SetBounds(0, 0, 5, 3);
    EXPECT_EQ(Read(core.WorkBitmap()), c.work);
    EXPECT_EQ(Painted(), c.screen);
}

INSTANTIATE_TEST_SUITE_P(Table, StyleTest, testing::ValuesIn(kStyles));

// A picture larger than the control gets a draw rectangle with negative origin, so painting shows
// only the picture's middle pixels.
TEST_F(ImagerCoreTest, CenterShowsTheMiddleOfALargerPicture) {
    const Rows large = {
        {0x010101, 0x020202, 0x030303, 0x040404},
        {0x050505, 0x060606, 0x070707, 0x080808},
        {0x090909, 0x0A0A0A, 0x0B0B0B, 0x0C0C0C},
    };
    core.SetBounds(0, 0, 2, 1);
    core.SetDrawStyle(Style::dsCenter);
    Show(large);
    EXPECT_EQ(core.GetDrawRect(), Rect(-1, -1, 3, 2));
    EXPECT_EQ(Painted(), (Rows{{0x060606, 0x070707}}));
}

// The expected pixels come from stretching a smooth copy of the picture directly. The assertion
// proves that this differs from the plain stretch.
TEST_F(ImagerCoreTest, SmoothStretchingScalesSmoothlyWhenPainting) {
    core.SetBounds(0, 0, 5, 3);
    core.SetDrawStyle(Style::dsStretch);
    Show(kPicture);
    core.SetSmoothStretching(true);
    TfcBitmap smooth;
    {
        TfcBitmap source;
        SetPicture(source, kPicture);
        source.SetSmoothStretching(true);
        smooth.SetSize(5, 3);
        smooth.Canvas().StretchDraw(Rect(0, 0, 5, 3), source);
    }
    ASSERT_NE(Read(smooth), kStretched);
    EXPECT_EQ(Painted(), Read(smooth));

    // Without PreProcess the pipeline does the smooth stretch.
    core.SetPreProcess(false);
    // Switching PreProcess off reruns the pipeline, which now does the smooth stretch into the
    // work bitmap.
    EXPECT_EQ(Read(core.WorkBitmap()), Read(smooth));
}

// ---- Draw rectangle ----------------------------------------------------------------------

struct DrawRectCase {
    Style style;
    bool preProcess;
    int width, height;                // control
    int pictureWidth, pictureHeight;  // picture
    TRect expected;
};

void PrintTo(const DrawRectCase& c, std::ostream* out) {
    PrintTo(c.style, out);
    *out << (c.preProcess ? "" : " without PreProcess") << ", control " << c.width << " x " << c.height
         << ", picture " << c.pictureWidth << " x " << c.pictureHeight;
}

// Proportional keeps the aspect ratio at the top-left corner. 4 x 2 in 7 x 5 scales by 7 / 4 to 7
// x 3.5, which comes out as 3. A 3 x 5 picture with dsNormal in a 2 x 2 control keeps its full
// size beyond the control.
const DrawRectCase kDrawRects[] = {
    {Style::dsNormal, true, 10, 8, 3, 2, Rect(0, 0, 3, 2)},
    {Style::dsNormal, true, 2, 2, 3, 5, Rect(0, 0, 3, 5)},
    {Style::dsCenter, true, 10, 8, 3, 2, Rect(4, 3, 6, 5)},
    {Style::dsCenter, true, 4, 4, 9, 7, Rect(-2, -1, 6, 5)},
    {Style::dsCenter, true, 5, 5, 2, 2, Rect(1, 1, 4, 4)},
    {Style::dsStretch, true, 10, 8, 3, 2, Rect(0, 0, 10, 8)},
    {Style::dsTile, true, 10, 8, 3, 2, Rect(0, 0, 10, 8)},
    {Style::dsProportional, true, 800, 600, 400, 100, Rect(0, 0, 800, 200)},
    {Style::dsProportional, true, 800, 600, 100, 400, Rect(0, 0, 150, 600)},
    {Style::dsProportional, true, 800, 600, 4, 3, Rect(0, 0, 800, 600)},
    {Style::dsProportional, true, 7, 5, 3, 3, Rect(0, 0, 5, 5)},
    {Style::dsProportional, true, 7, 5, 4, 2, Rect(0, 0, 7, 3)},
    {Style::dsProportional, false, 800, 600, 100, 400, Rect(0, 0, 800, 600)},
};

class DrawRectTest : public ImagerCoreTest, public testing::WithParamInterface<DrawRectCase> {};

TEST_P(DrawRectTest, PlacesTheWorkBitmap) {
    const DrawRectCase& c = GetParam();
    core.SetBounds(0, 0, c.width, c.height);
    core.SetPreProcess(c.preProcess);
    core.SetDrawStyle(c.style);
    Show(Solid(c.pictureWidth, c.pictureHeight, 0x808080));
    EXPECT_EQ(core.GetDrawRect(), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Table, DrawRectTest, testing::ValuesIn(kDrawRects));

TEST(ProportionalRectTest, IsEmptyForAnyZeroSize) {
    EXPECT_EQ(ProportionalRect(800, 600, 400, 100), Rect(0, 0, 800, 200));
    // A zero in any of the four sizes, control or picture, gives an empty rectangle.
    const int zeros[][4] = {{0, 600, 4, 3}, {800, 0, 4, 3}, {800, 600, 0, 3}, {800, 600, 4, 0}};
    for (const auto& [w, h, bw, bh] : zeros)
        EXPECT_TRUE(ProportionalRect(w, h, bw, bh).IsEmpty()) << w << " " << h << " " << bw << " " << bh;
}

// dsNormal takes the picture's size even before the work bitmap has one.
TEST_F(ImagerCoreTest, NormalUsesThePictureSizeNotTheWorkBitmaps) {
    // While loading, a picture change does not fill the work bitmap, so GetDrawRect must take the
    // size from the picture.
    core.BeginLoading();
    Show(Solid(3, 2, 0x808080));
    EXPECT_TRUE(core.WorkBitmap().Empty());
    EXPECT_EQ(core.GetDrawRect(), Rect(0, 0, 3, 2));
}

TEST_F(ImagerCoreTest, ProportionalDrawsNothingInAControlWithoutArea) {
    core.SetDrawStyle(Style::dsProportional);
    Show(kPicture);
    const std::pair<int, int> sizes[] = {{0, 3}, {5, 0}};
    for (const auto& [w, h] : sizes) {
        core.SetBounds(0, 0, w, h);
        TfcBitmap screen;
        SetPicture(screen, kScreen);
        core.Paint(screen.Canvas());
        EXPECT_EQ(Read(screen), kScreen) << w << " x " << h;
    }
}

// ---- Painting without a filled work bitmap -----------------------------------------------

TEST_F(ImagerCoreTest, TheFirstPaintAfterLoadingFillsTheWorkBitmapAndTheNextShowsIt) {
    // Loaded alone leaves the work bitmap empty. The first paint fills it but draws only the
    // background, and it invalidates the whole control so that the next paint shows the picture.
    core.BeginLoading();
    Show(kPicture);
    core.Loaded();
    EXPECT_TRUE(core.WorkBitmap().Empty());
    log.clear();

    EXPECT_EQ(Painted(), Background());
    EXPECT_EQ(Read(core.WorkBitmap()), kPicture);
    EXPECT_GE(std::count(log.begin(), log.end(), "invalidate 0 0 100 100"), 1) << "no second paint asked for";

    EXPECT_EQ(Painted(), Place(Background(), kPicture, 0, 0));
}

TEST_F(ImagerCoreTest, NothingIsPaintedWithoutAPicture) {
    TfcBitmap screen;
    SetPicture(screen, Rows{{0x010101, 0x020202}});
    core.Paint(screen.Canvas());
    EXPECT_EQ(Read(screen), (Rows{{0x010101, 0x020202}}));
    EXPECT_TRUE(core.WorkBitmap().Empty());
}

// With the control's size for the work bitmap and no area, sizing and the pipeline must not call each other.
TEST_F(ImagerCoreTest, AControlWithoutAreaDoesNotRecurse) {
    // A fresh control with zero bounds and no PreProcess is made for each style that sizes the
    // work bitmap to the control. host.core is switched to it and set back afterwards, so the
    // fixture's control is the host's again once the loop ends.
    for (const Style style : {Style::dsStretch, Style::dsTile, Style::dsProportional}) {
        SCOPED_TRACE(testing::PrintToString(style));
        TfcImagerCore control(&host);
        host.core = &control;
        control.SetBounds(0, 0, 0, 0);
        control.SetPreProcess(false);
        control.SetDrawStyle(style);
        log.clear();
        SetPictureRows(control.Picture(), kPicture);
        EXPECT_TRUE(control.WorkBitmap().Empty());
        TfcBitmap screen;
        SetPicture(screen, kScreen);
        control.Paint(screen.Canvas());
        EXPECT_EQ(Read(screen), kScreen);
        // The only request expected is one erasing invalidation of the empty bounds: no run and no
        // repaint loop.
        EXPECT_EQ(log, std::vector<std::string>{"invalidate 0 0 0 0 erase"});
        host.core = &core;
    }
}

// ---- What each setter triggers -----------------------------------------------------------

struct SetterCase {
    const char* name;
    bool withPicture;
    std::function<void(TfcImagerCore&)> set;
    std::vector<std::string> log;
};

void PrintTo(const SetterCase& c, std::ostream* out) {
    *out << c.name;
}

const std::string kRun = "run";
// An erase is added to this repaint only when the picture is transparent, as in
// TransparentPicture.
const std::string kRepaint = "invalidate 0 0 100 100";  // after a run: no erase for an opaque picture
const std::string kInvalidate = "invalidate 0 0 100 100 erase";

// Setting an equal value triggers nothing for the draw style, PreProcess, AutoSize or a pipeline
// setting. SmoothStretching and TransparentColor rerun even when unchanged. RespectPalette only
// invalidates, and without a picture no setter runs the pipeline.
const SetterCase kSetters[] = {
    {"SameDrawStyle", true, [](TfcImagerCore& c) { c.SetDrawStyle(Style::dsNormal); }, {}},
    {"OtherDrawStyle",
     true,
     [](TfcImagerCore& c) { c.SetDrawStyle(Style::dsStretch); },
     {kRun, kRepaint, kInvalidate}},
    {"SamePreProcess", true, [](TfcImagerCore& c) { c.SetPreProcess(true); }, {}},
    {"OtherPreProcess", true, [](TfcImagerCore& c) { c.SetPreProcess(false); }, {kRun, kRepaint}},
    {"SameAutoSize", true, [](TfcImagerCore& c) { c.SetAutoSize(false); }, {}},
    {"SameSmoothStretching",
     true,
     [](TfcImagerCore& c) { c.SetSmoothStretching(false); },
     {kRun, kRepaint, kInvalidate}},
    {"SameTransparentColor",
     true,
     [](TfcImagerCore& c) { c.SetTransparentColor(clNone); },
     {kRun, kRepaint, kInvalidate}},
    {"SameRespectPalette", true, [](TfcImagerCore& c) { c.SetRespectPalette(true); }, {kInvalidate}},
    {"SmoothStretchingWithoutPicture",
     false,
     [](TfcImagerCore& c) { c.SetSmoothStretching(true); },
     {kInvalidate}},
    {"TransparentWithoutPicture", false, [](TfcImagerCore& c) { c.SetTransparent(true); }, {kInvalidate}},
    {"TransparentPicture",
     true,
     [](TfcImagerCore& c) { c.SetTransparent(true); },
     {kRun, kRepaint + " erase", kInvalidate, kInvalidate}},
    {"SameSetting", true, [](TfcImagerCore& c) { c.BitmapOptions().SetContrast(0); }, {}},
    {"OtherSetting", true, [](TfcImagerCore& c) { c.BitmapOptions().SetContrast(9); }, {kRun, kRepaint}},
    {"Invalidate", false, [](TfcImagerCore& c) { c.Invalidate(); }, {kInvalidate}},
};

class SetterTest : public ImagerCoreTest, public testing::WithParamInterface<SetterCase> {};

TEST_P(SetterTest, TriggersWhatItShould) {
    if (GetParam().withPicture) Show(kPicture);
    GetParam().set(core);
    EXPECT_EQ(log, GetParam().log);
}

// With no parent every invalidation is dropped, so only the "run" entries of the expected log
// remain.
TEST_P(SetterTest, WithoutAParentNothingIsInvalidated) {
    host.hasParent = false;
    if (GetParam().withPicture) Show(kPicture);
    GetParam().set(core);
    std::vector<std::string> expected;
    for (const std::string& entry : GetParam().log)
        if (entry == kRun) expected.push_back(entry);
    EXPECT_EQ(log, expected);
}

INSTANTIATE_TEST_SUITE_P(Table, SetterTest, testing::ValuesIn(kSetters),
                         [](const auto& info) { return std::string(info.param.name); });

// Transparent is stored on the picture's graphic: setting it marks the graphic, and removing the
// graphic makes Transparent read false. While it holds, a run's repaint also erases.
TEST_F(ImagerCoreTest, TransparentLivesInThePictureAndErasesOnEachChange) {
    Show(kPicture);
    core.SetTransparent(true);
    EXPECT_TRUE(core.Transparent());
    EXPECT_TRUE(core.Picture().Graphic()->Transparent());
    log.clear();
    core.BitmapOptions().SetInverted(true);
    EXPECT_EQ(log, (std::vector<std::string>{kRun, kRepaint + " erase"}));

    core.Picture().SetGraphic(nullptr);
    EXPECT_FALSE(core.Transparent());
}

TEST_F(ImagerCoreTest, SettingsReachThroughToTheWorkBitmap) {
    Show(kPicture);
    core.SetSmoothStretching(true);
    core.SetTransparentColor(clRed);
    core.SetRespectPalette(false);
    EXPECT_TRUE(core.WorkBitmap().SmoothStretching());
    EXPECT_EQ(core.WorkBitmap().TransparentColor(), clRed);
    EXPECT_FALSE(core.WorkBitmap().RespectPalette());
    EXPECT_TRUE(core.SmoothStretching());
    EXPECT_EQ(core.TransparentColor(), clRed);
    EXPECT_FALSE(core.RespectPalette());
}

// ---- Picture changes and change links ----------------------------------------------------

TEST_F(ImagerCoreTest, APictureChangeRunsInvalidatesAndNotifiesTheLinksInOrder) {
    // The third link is removed before the picture arrives and never reports. A picture change
    // notifies the remaining links twice, after the run's repaint and after the erasing
    // invalidation. A settings change notifies them once, with the work bitmap as the sender each
    // time.
    TfcImagerChangeLink first, second, removed;
    for (auto [link, name] : {std::pair{&first, "first"}, {&second, "second"}, {&removed, "removed"}}) {
        link->OnChange = [this, name = std::string(name)](TfcBitmap* sender) {
            log.push_back(name + (sender == &core.WorkBitmap() ? "" : " wrong sender"));
        };
        core.AddChangeLink(link);
    }
    core.RemoveChangeLink(&removed);
    SetPictureRows(core.Picture(), kPicture);
    EXPECT_EQ(log,
              (std::vector<std::string>{kRun, kRepaint, "first", "second", kInvalidate, "first", "second"}));
    EXPECT_EQ(Read(core.WorkBitmap()), kPicture);

    log.clear();
    core.BitmapOptions().SetGrayScale(true);
    EXPECT_EQ(log, (std::vector<std::string>{kRun, kRepaint, "first", "second"}));
}

// An empty picture empties the work bitmap directly, with no run.
TEST_F(ImagerCoreTest, AnEmptyPictureEmptiesTheWorkBitmapWithoutARun) {
    Show(kPicture);
    core.Picture().SetGraphic(nullptr);
    EXPECT_TRUE(core.WorkBitmap().Empty());
    EXPECT_EQ(log, std::vector<std::string>{kInvalidate});
}

// With the control's size, a missing picture leaves the last contents, which are still drawn.
TEST_F(ImagerCoreTest, AtTheControlSizeAMissingPictureLeavesTheLastContents) {
    core.SetBounds(0, 0, 5, 3);
    core.SetPreProcess(false);
    core.SetDrawStyle(Style::dsStretch);
    Show(kPicture);
    // The work bitmap had the control's size, so clearing the picture leaves the stretched pixels
    // in place, and painting still shows them.
    core.Picture().SetGraphic(nullptr);
    EXPECT_EQ(Read(core.WorkBitmap()), kStretched);
    EXPECT_EQ(Painted(), kStretched);
}

// ---- Bounds ------------------------------------------------------------------------------

struct BoundsCase {
    const char* name;
    bool hasParent, parentOpaque, visible;
    std::vector<std::string> log;
};

void PrintTo(const BoundsCase& c, std::ostream* out) {
    *out << c.name;
}

// SetBounds moves the control from 100 x 100 at the origin to 20 x 10 at (3, 4). With a parent,
// the parent is made opaque around ApplyBounds and then its previous value is restored. The parent
// is updated only if the control is visible, and then the run invalidates the new bounds.
const BoundsCase kBounds[] = {
    {"TransparentParent",
     true,
     false,
     true,
     {"opaque", "bounds 3 4 23 14 inSetBounds", "not opaque", "update", kRun, "invalidate 3 4 23 14"}},
    {"OpaqueParent",
     true,
     true,
     true,
     {"opaque", "bounds 3 4 23 14 inSetBounds", "opaque", "update", kRun, "invalidate 3 4 23 14"}},
    {"Hidden",
     true,
     false,
     false,
     {"opaque", "bounds 3 4 23 14 inSetBounds", "not opaque", kRun, "invalidate 3 4 23 14"}},
    {"NoParent", false, false, true, {"bounds 3 4 23 14 inSetBounds", kRun}},
};

class BoundsTest : public ImagerCoreTest, public testing::WithParamInterface<BoundsCase> {};

// The window system's own invalidation is silenced while the size changes; the run repaints.
TEST_P(BoundsTest, ASizeChangeRegeneratesUnderInSetBounds) {
    const BoundsCase& c = GetParam();
    host.hasParent = c.hasParent;
    host.parentOpaque = c.parentOpaque;
    core.SetVisible(c.visible);
    Show(kPicture);
    // The arguments are left, top, width and height, giving the rectangle 3 4 23 14.
    core.SetBounds(3, 4, 20, 10);
    // ApplyBounds' own invalidation runs under InSetBounds and leaves no log line; only the run's
    // repaint does.
    EXPECT_EQ(log, c.log);
    EXPECT_EQ(host.parentOpaque, c.parentOpaque);
    EXPECT_FALSE(core.InSetBounds());
    EXPECT_EQ(core.BoundsRect(), Rect(3, 4, 23, 14));
}

INSTANTIATE_TEST_SUITE_P(Table, BoundsTest, testing::ValuesIn(kBounds),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ImagerCoreTest, MovingRegeneratesNothing) {
    Show(kPicture);
    // The size stays 100 x 100, so the pipeline does not run. ApplyBounds is called without
    // InSetBounds, and the host's erasing invalidation goes through.
    core.SetBounds(7, 8, 100, 100);
    EXPECT_EQ(log, (std::vector<std::string>{"bounds 7 8 107 108", "invalidate 7 8 107 108 erase"}));
    EXPECT_EQ(core.BoundsRect(), Rect(7, 8, 107, 108));
}

// With PreProcess the work bitmap keeps the picture's size, but the pipeline runs again.
TEST_F(ImagerCoreTest, AResizeWithPreProcessKeepsThePictureSize) {
    Show(kPicture);
    core.BitmapOptions().SetInverted(true);
    core.SetBounds(0, 0, 50, 40);
    EXPECT_EQ(core.WorkBitmap().Width(), 2);
    EXPECT_EQ(core.WorkBitmap().Height(), 2);
    // One run comes from SetInverted and one from the resize, yet the work bitmap stays 2 x 2.
    EXPECT_EQ(std::count(log.begin(), log.end(), kRun), 2);
}

// ---- AutoSize ----------------------------------------------------------------------------

struct AutoSizeCase {
    const char* name;
    bool alignNone, loading, picture;
    bool resizes;       // when AutoSize is set
    bool laterResizes;  // when a picture of another size follows
};

void PrintTo(const AutoSizeCase& c, std::ostream* out) {
    *out << c.name;
}

// The control resizes to the picture only when it is not aligned, not loading and has a picture.
// Without a picture, the later one still resizes it, to 4 x 5.
const AutoSizeCase kAutoSizes[] = {
    {"Resizes", true, false, true, true, true},
    {"AlignedNever", false, false, true, false, false},
    {"LoadingNot", true, true, true, false, false},
    {"WithoutPictureNotYet", true, false, false, false, true},
};

class AutoSizeTest : public ImagerCoreTest, public testing::WithParamInterface<AutoSizeCase> {};

TEST_P(AutoSizeTest, FitsTheControlToThePicture) {
    const AutoSizeCase& c = GetParam();
    core.SetAlignNone(c.alignNone);
    if (c.loading) core.BeginLoading();
    if (c.picture) Show(Solid(3, 2, 0x808080));
    core.SetAutoSize(true);
    EXPECT_TRUE(core.AutoSize());
    EXPECT_EQ(core.BoundsRect(), c.resizes ? Rect(0, 0, 3, 2) : Rect(0, 0, 100, 100));
    // A resize calls ApplyBounds under InAutoSize rather than InSetBounds, and its erasing
    // invalidation is logged.
    const std::vector<std::string> resized = {"bounds 0 0 3 2 inAutoSize", "invalidate 0 0 3 2 erase"};
    EXPECT_EQ(log, c.resizes ? resized : std::vector<std::string>{});
    EXPECT_FALSE(core.InAutoSize());

    // A later picture of another size.
    log.clear();
    SetPictureRows(core.Picture(), Solid(4, 5, 0x808080));
    EXPECT_EQ(core.BoundsRect(), c.laterResizes ? Rect(0, 0, 4, 5) : Rect(0, 0, 100, 100));
}

INSTANTIATE_TEST_SUITE_P(Table, AutoSizeTest, testing::ValuesIn(kAutoSizes),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Loading -----------------------------------------------------------------------------

TEST_F(ImagerCoreTest, LoadingSuppressesRunsAndLoadedRunsOnce) {
    // While loading, setters neither run the pipeline nor touch the work bitmap, which keeps the
    // picture from before.
    Show(kPicture);
    core.BeginLoading();
    core.BitmapOptions().SetInverted(true);
    core.SetSmoothStretching(true);
    core.SetPreProcess(false);
    core.SetDrawStyle(Style::dsTile);
    EXPECT_EQ(std::count(log.begin(), log.end(), kRun), 0);
    EXPECT_EQ(Read(core.WorkBitmap()), kPicture);
    log.clear();

    // Loaded runs the pipeline once, with every setting made during loading applied.
    core.Loaded();
    EXPECT_FALSE(core.Loading());
    EXPECT_EQ(log, (std::vector<std::string>{kRun, kRepaint}));
    // Loaded regenerates but does not resize: the work bitmap keeps the picture's size.
    TfcBitmap inverted;
    SetPicture(inverted, kPicture);
    inverted.Invert();
    EXPECT_EQ(Read(core.WorkBitmap()), Read(inverted));
}

TEST_F(ImagerCoreTest, LoadedFitsTheControlToThePicture) {
    core.BeginLoading();
    core.SetAutoSize(true);
    // The picture arrives during loading, and the control is resized only when Loaded is called.
    Show(Solid(3, 2, 0x808080));
    EXPECT_TRUE(core.WorkBitmap().Empty());
    core.Loaded();
    EXPECT_EQ(core.BoundsRect(), Rect(0, 0, 3, 2));
    EXPECT_EQ(log, (std::vector<std::string>{"bounds 0 0 3 2 inAutoSize", "invalidate 0 0 3 2 erase"}));
}

// ---- Clipboard ---------------------------------------------------------------------------

TEST_F(ImagerCoreTest, CopyToClipboardHandsOverThePlatformBitmapOfTheWorkBitmap) {
    Show(kPicture);
    // The inversion makes the work bitmap differ from the picture, so the comparison proves the
    // callback receives the work bitmap and not the source picture.
    core.BitmapOptions().SetInverted(true);
    int copies = 0;
    core.CopyToClipboard([&](const TBitmap& bitmap) {
        ++copies;
        EXPECT_EQ(Read(bitmap), Read(core.WorkBitmap()));
    });
    EXPECT_EQ(copies, 1);
}

}  // namespace
}  // namespace pixmerge
