// The effect settings and their pipeline: initial values, the setter rule for
// every scalar property, the two indexed setters, the overlay, update counting,
// the preconditions, how the source reaches the target, the conditions and the
// fixed order of the steps, and what an exception leaves behind.

#include "imager/bitmap_options.h"

#include "imager_test_support.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace pixmerge {
namespace {

using test::Read;
using test::Rows;
using test::SetPicture;
using test::SetPictureRows;
using test::Solid;

// Odd width, no symmetry, every channel distinct.
const Rows kPicture = {
    {0x102030, 0x4080C0, 0xE0A010},
    {0x60F020, 0x2040D0, 0x90C858},
};
// Same 3 by 2 size as kPicture, so blending it needs no stretching, and every pixel differs from
// the picture's, so a blend always shows in the result.
const Rows kOverlay = {
    {0xF01008, 0x30E090, 0x0000FF},
    {0x808000, 0xFFFFFF, 0x4A1C70},
};
// What the target holds before a run: no run leaves it as it is.
const Rows kScribble = Solid(3, 2, 0xEE0001);

// An owner whose two answers the tests set directly: loading makes setters store without running
// the pipeline, and smooth picks the stretch mode used when the picture is drawn into a target of
// another size.
struct FakeOwner : TfcImagerOwner {
    bool Loading() const override { return loading; }
    bool SmoothStretching() const override { return smooth; }
    bool loading = false;
    bool smooth = false;
};

// A target that logs the pipeline's calls with their arguments and can be told to fail in one of them.
class TProbeBitmap : public TfcBitmap {
public:
    // Each overridden step appends its entry (the name, then each argument after a space) before
    // the base runs, so a step that throws still appears last in the log.
    std::vector<std::string> log;
    // Matched as a prefix of the entry: "Contrast" fails "Contrast 10". Left empty, no call fails.
    std::string failIn;

    void GrayScale() override {
        Call("GrayScale", [&] { TfcBitmap::GrayScale(); });
    }
    void Lightness(int a) override {
        Call(Text("Lightness", a), [&] { TfcBitmap::Lightness(a); });
    }
    void Colorize(int r, int g, int b) override {
        Call(Text("Colorize", r, g, b), [&] { TfcBitmap::Colorize(r, g, b); });
    }
    void Tint(int r, int g, int b) override {
        Call(Text("Tint", r, g, b), [&] { TfcBitmap::Tint(r, g, b); });
    }
    void Sponge(int a) override {
        Call(Text("Sponge", a), [&] { TfcBitmap::Sponge(a); });
    }
    void Saturation(int a) override {
        Call(Text("Saturation", a), [&] { TfcBitmap::Saturation(a); });
    }
    void GaussianBlur(int a) override {
        Call(Text("GaussianBlur", a), [&] { TfcBitmap::GaussianBlur(a); });
    }
    void Emboss() override {
        Call("Emboss", [&] { TfcBitmap::Emboss(); });
    }
    void Invert() override {
        Call("Invert", [&] { TfcBitmap::Invert(); });
    }
    void Contrast(int a) override {
        Call(Text("Contrast", a), [&] { TfcBitmap::Contrast(a); });
    }
    void Sharpen(int a) override {
        Call(Text("Sharpen", a), [&] { TfcBitmap::Sharpen(a); });
    }
    // A bool streams as 1 or 0 here, so a horizontal flip logs "Flip 1" and a vertical one "Flip
    // 0".
    void Flip(bool h) override {
        Call(Text("Flip", h), [&] { TfcBitmap::Flip(h); });
    }
    // The long double arguments print without a fraction when whole, so XDiv 2, YDiv 3, Ratio 4
    // with wrap on logs "Wave 2 3 4 1".
    void Wave(long double x, long double y, long double r, bool w) override {
        Call(Text("Wave", x, y, r, w), [&] { TfcBitmap::Wave(x, y, r, w); });
    }
    void Rotate(TPoint c, long double a) override {
        Call(Text("Rotate", c.X, c.Y, a), [&] { TfcBitmap::Rotate(c, a); });
    }
    // The pipeline rotates out of the image it keeps: the same step.
    void RotateFrom(const TfcBitmap& source, TPoint c, long double a) override {
        // Logged under the same entry as Rotate, so the expected logs hold whichever of the two
        // the pipeline calls.
        Call(Text("Rotate", c.X, c.Y, a), [&] { TfcBitmap::RotateFrom(source, c, a); });
    }

private:
    template <typename... T>
    static std::string Text(const char* name, T... values) {
        std::ostringstream out;
        out << name;
        ((out << ' ' << values), ...);
        return out.str();
    }
    // Logs first, then either throws EInvalidOperation or runs the engine's own step, so a failing
    // step leaves the image as the steps before it left it.
    void Call(const std::string& entry, const std::function<void()>& base) {
        log.push_back(entry);
        // rfind with start 0 only matches at the front of the entry, making this a prefix test.
        if (!failIn.empty() && entry.rfind(failIn, 0) == 0)
            throw EInvalidOperation("The probe fails in " + entry);
        base();
    }
};

// Each test starts with the picture holding kPicture, the target scribbled, and the options wired
// to both.
class BitmapOptionsTest : public testing::Test {
protected:
    // The tests that still find kScribble in the target after construction show that wiring up the
    // target and the source runs nothing.
    BitmapOptionsTest() {
        SetPictureRows(picture, kPicture);
        SetPicture(target, kScribble);
        SetPicture(overlay, kOverlay);
        options.SetTargetBitmap(&target);
        options.SetSourcePicture(&picture);
        // Installed last, so the count starts at 0; the handler also checks that the sender passed
        // in is these options.
        options.OnChange = [this](TfcBitmapOptions* sender) {
            ++changes;
            EXPECT_EQ(sender, &options);
        };
    }

    // The picture with the engine operations applied, as the pipeline should leave it.
    static Rows Expect(const std::function<void(TfcBitmap&)>& operations) {
        // Built straight from the engine operations on a fresh bitmap, with no options involved,
        // so a pipeline result can be compared against it pixel for pixel.
        TfcBitmap bitmap;
        SetPicture(bitmap, kPicture);
        operations(bitmap);
        return Read(bitmap);
    }

    FakeOwner owner;
    TPicture picture;
    TProbeBitmap target;
    TfcBitmap overlay;
    // Declared after owner, picture and target, so it is built after them and destroyed before
    // them, and never outlives what it points to.
    TfcBitmapOptions options{&owner};
    int changes = 0;
};

// ---- Scalar properties -----------------------------------------------------------------

struct Scalar {
    const char* name;
    // The value a fresh options object reports. The next field differs from it, so setting it
    // counts as a change.
    long long initial;
    long long other;
    // Get and set go through long long, so colours, ints, bools and the byte amount fit in one
    // table.
    std::function<long long(TfcBitmapOptions&)> get;
    std::function<void(TfcBitmapOptions&, long long)> set;
};

// Names the parameter in gtest's failure messages.
void PrintTo(const Scalar& s, std::ostream* out) {
    *out << s.name;
}

using Options = TfcBitmapOptions;

// Saturation and the rotation centre start at -1, unlike the other numbers. AlphaBlendAmount's 128
// fits the byte the setter takes.
const std::vector<Scalar> kScalars = {
    {"Color", clNone, clRed, [](Options& o) -> long long { return o.Color(); },
     [](Options& o, long long v) { o.SetColor(TColor(v)); }},
    {"TintColor", clNone, clWhite, [](Options& o) -> long long { return o.TintColor(); },
     [](Options& o, long long v) { o.SetTintColor(TColor(v)); }},
    {"Lightness", 0, 10, [](Options& o) -> long long { return o.Lightness(); },
     [](Options& o, long long v) { o.SetLightness(int(v)); }},
    {"Saturation", -1, 0, [](Options& o) -> long long { return o.Saturation(); },
     [](Options& o, long long v) { o.SetSaturation(int(v)); }},
    {"Sponge", 0, 3, [](Options& o) -> long long { return o.Sponge(); },
     [](Options& o, long long v) { o.SetSponge(int(v)); }},
    {"GaussianBlur", 0, 1, [](Options& o) -> long long { return o.GaussianBlur(); },
     [](Options& o, long long v) { o.SetGaussianBlur(int(v)); }},
    {"Contrast", 0, 20, [](Options& o) -> long long { return o.Contrast(); },
     [](Options& o, long long v) { o.SetContrast(int(v)); }},
    {"Sharpen", 0, 1, [](Options& o) -> long long { return o.Sharpen(); },
     [](Options& o, long long v) { o.SetSharpen(int(v)); }},
    {"Embossed", 0, 1, [](Options& o) -> long long { return o.Embossed(); },
     [](Options& o, long long v) { o.SetEmbossed(v != 0); }},
    {"Inverted", 0, 1, [](Options& o) -> long long { return o.Inverted(); },
     [](Options& o, long long v) { o.SetInverted(v != 0); }},
    {"GrayScale", 0, 1, [](Options& o) -> long long { return o.GrayScale(); },
     [](Options& o, long long v) { o.SetGrayScale(v != 0); }},
    {"HorizontallyFlipped", 0, 1, [](Options& o) -> long long { return o.HorizontallyFlipped(); },
     [](Options& o, long long v) { o.SetHorizontallyFlipped(v != 0); }},
    {"VerticallyFlipped", 0, 1, [](Options& o) -> long long { return o.VerticallyFlipped(); },
     [](Options& o, long long v) { o.SetVerticallyFlipped(v != 0); }},
    {"AlphaBlendAmount", 0, 128, [](Options& o) -> long long { return o.AlphaBlend().Amount(); },
     [](Options& o, long long v) { o.AlphaBlend().SetAmount(std::uint8_t(v)); }},
    {"RotationCenterX", -1, 1, [](Options& o) -> long long { return o.Rotation().CenterX(); },
     [](Options& o, long long v) { o.Rotation().SetCenterX(int(v)); }},
    {"RotationCenterY", -1, 0, [](Options& o) -> long long { return o.Rotation().CenterY(); },
     [](Options& o, long long v) { o.Rotation().SetCenterY(int(v)); }},
    {"RotationAngle", 0, 90, [](Options& o) -> long long { return o.Rotation().Angle(); },
     [](Options& o, long long v) { o.Rotation().SetAngle(int(v)); }},
    {"WaveXDiv", 0, 2, [](Options& o) -> long long { return o.Wave().XDiv(); },
     [](Options& o, long long v) { o.Wave().SetXDiv(int(v)); }},
    {"WaveYDiv", 0, 2, [](Options& o) -> long long { return o.Wave().YDiv(); },
     [](Options& o, long long v) { o.Wave().SetYDiv(int(v)); }},
    {"WaveRatio", 0, 3, [](Options& o) -> long long { return o.Wave().Ratio(); },
     [](Options& o, long long v) { o.Wave().SetRatio(int(v)); }},
    {"WaveWrap", 0, 1, [](Options& o) -> long long { return o.Wave().Wrap(); },
     [](Options& o, long long v) { o.Wave().SetWrap(v != 0); }},
};

// Reads every scalar into a name-to-value map, so comparing two snapshots shows that only the
// expected property moved.
std::map<std::string, long long> Snapshot(TfcBitmapOptions& options) {
    std::map<std::string, long long> values;
    for (const Scalar& s : kScalars)
        values[s.name] = s.get(options);
    return values;
}

class ScalarPropertyTest : public BitmapOptionsTest, public testing::WithParamInterface<Scalar> {};

TEST_P(ScalarPropertyTest, StartsAtItsInitialValue) {
    EXPECT_EQ(GetParam().get(options), GetParam().initial);
}

// Setting the value already held is no change: no handler call, and the target keeps kScribble.
TEST_P(ScalarPropertyTest, TheStoredValueRunsNothing) {
    GetParam().set(options, GetParam().initial);
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(Read(target), kScribble);
}

TEST_P(ScalarPropertyTest, AnotherValueIsStoredAndRunBeforeTheSetterReturns) {
    // Set inside the handler, so it proves the new value is stored before the run that reports it.
    long long seen = GetParam().initial;
    options.OnChange = [&](TfcBitmapOptions*) {
        ++changes;
        seen = GetParam().get(options);
    };
    GetParam().set(options, GetParam().other);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(seen, GetParam().other);
    // kScribble's red 0xEE appears in no picture, so any run leaves a different target.
    EXPECT_NE(Read(target), kScribble);

    // Repeating the same value must not run again, so the count stays 1.
    GetParam().set(options, GetParam().other);
    EXPECT_EQ(changes, 1);
}

// While the owner is loading, the value is stored but no run happens and the target keeps the
// scribble.
TEST_P(ScalarPropertyTest, WhileLoadingIsStoredWithoutARun) {
    owner.loading = true;
    GetParam().set(options, GetParam().other);
    EXPECT_EQ(GetParam().get(options), GetParam().other);
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(Read(target), kScribble);
}

// Uses each property's name as the test name.
INSTANTIATE_TEST_SUITE_P(Each, ScalarPropertyTest, testing::ValuesIn(kScalars),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(BitmapOptionsTest, StartsWithItsPartsAndNoRun) {
    EXPECT_EQ(options.OwnerImager(), &owner);
    EXPECT_EQ(&options.AlphaBlend().OwnerOptions(), &options);
    EXPECT_EQ(&options.Rotation().OwnerOptions(), &options);
    EXPECT_EQ(&options.Wave().OwnerOptions(), &options);
    EXPECT_TRUE(options.AlphaBlend().Bitmap().Empty());
    EXPECT_FALSE(options.AlphaBlend().Transparent());
    EXPECT_FALSE(options.AlphaBlend().Notifying());
    EXPECT_FALSE(options.TileMode());
    EXPECT_EQ(options.UpdateCount(), 0);

    // A null owner is accepted; such an object has no target, no source and no handler.
    TfcBitmapOptions fresh(nullptr);
    EXPECT_EQ(fresh.TargetBitmap(), nullptr);
    EXPECT_EQ(fresh.SourcePicture(), nullptr);
    EXPECT_FALSE(fresh.OnChange);
}

// ---- Indexed setters -------------------------------------------------------------------

struct IndexCase {
    // Picks SetBooleanOption when true, SetIntegerOption otherwise.
    bool boolean;
    int index;
    // Index into that setter's table of properties.
    const char* writes;  // nullptr: outside the table
};

void PrintTo(const IndexCase& c, std::ostream* out) {
    *out << (c.boolean ? "SetBooleanOption(" : "SetIntegerOption(") << c.index << ")";
}

// Integer indices 0 to 5 write Lightness to Sharpen, boolean indices 0 to 4 write Embossed to
// VerticallyFlipped; -1 and one past each end write nothing.
const IndexCase kIndexes[] = {
    {false, 0, "Lightness"},        {false, 1, "Saturation"}, {false, 2, "Sponge"},
    {false, 3, "GaussianBlur"},     {false, 4, "Contrast"},   {false, 5, "Sharpen"},
    {false, -1, nullptr},           {false, 6, nullptr},      {true, 0, "Embossed"},
    {true, 1, "Inverted"},          {true, 2, "GrayScale"},   {true, 3, "HorizontallyFlipped"},
    {true, 4, "VerticallyFlipped"}, {true, -1, nullptr},      {true, 5, nullptr},
};

class IndexedSetterTest : public BitmapOptionsTest, public testing::WithParamInterface<IndexCase> {};

TEST_P(IndexedSetterTest, WritesItsPropertyOrNothing) {
    const IndexCase& c = GetParam();
    // Starts from every current value and changes only the indexed one, so a write to the wrong
    // property fails the map comparison.
    std::map<std::string, long long> expected = Snapshot(options);
    // The integer setter is given 2 and the boolean one true (1). Each differs from every initial
    // value in kScalars, so a write is always a change.
    if (c.writes) expected[c.writes] = c.boolean ? 1 : 2;
    if (c.boolean)
        options.SetBooleanOption(c.index, true);
    else
        options.SetIntegerOption(c.index, 2);
    EXPECT_EQ(Snapshot(options), expected);
    EXPECT_EQ(changes, c.writes ? 1 : 0);
    // The target changes exactly when a property was written.
    EXPECT_EQ(Read(target) != kScribble, c.writes != nullptr);
}

INSTANTIATE_TEST_SUITE_P(Table, IndexedSetterTest, testing::ValuesIn(kIndexes));

// ---- Overlay ---------------------------------------------------------------------------

TEST_F(BitmapOptionsTest, OverlayAssignmentCopiesWithoutARun) {
    // SetBitmap copies the overlay, and SetTransparent reaches the copy's own Transparent flag;
    // neither runs the pipeline.
    options.AlphaBlend().SetBitmap(overlay);
    options.AlphaBlend().SetTransparent(true);
    EXPECT_EQ(Read(options.AlphaBlend().Bitmap()), kOverlay);
    EXPECT_TRUE(options.AlphaBlend().Bitmap().Transparent());
    EXPECT_TRUE(options.AlphaBlend().Transparent());
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(Read(target), kScribble);

    // Inverting the original afterwards leaves the copy as it was, so the two share no pixels.
    overlay.Invert();
    EXPECT_EQ(Read(options.AlphaBlend().Bitmap()), kOverlay);
}

TEST_F(BitmapOptionsTest, ChangingTheOverlayWaitsForTheNextRun) {
    // Runs with the overlay still empty, so the target gets the plain picture; SetBitmap then
    // stores the overlay without running.
    options.AlphaBlend().SetAmount(255);
    options.AlphaBlend().SetBitmap(overlay);
    EXPECT_EQ(Read(target), kPicture);
    options.ApplyEffects();
    EXPECT_EQ(Read(target), Expect([&](TfcBitmap& b) { b.AlphaBlend(overlay, 255, false); }));
}

// A nonzero amount runs the pipeline (one change), but with no overlay the blend is skipped and
// the target equals the picture.
TEST_F(BitmapOptionsTest, AmountWithAnEmptyOverlayChangesNothing) {
    options.AlphaBlend().SetAmount(200);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(Read(target), kPicture);
}

TEST_F(BitmapOptionsTest, AnOverlayOfAnotherSizeIsStretched) {
    TfcBitmap dot;
    // A 1 by 1 overlay stretched to 3 by 2 covers the picture with one colour, so blending a solid
    // 3 by 2 of that colour gives the reference.
    SetPicture(dot, Rows{{0x20A0F0}});
    options.AlphaBlend().SetBitmap(dot);
    options.AlphaBlend().SetAmount(128);
    TfcBitmap solid;
    SetPicture(solid, Solid(3, 2, 0x20A0F0));
    const Rows expected = Expect([&](TfcBitmap& b) { b.AlphaBlend(solid, 128, false); });
    // Guards the test: if the blend left the picture as it was, the comparison below would prove
    // nothing.
    ASSERT_NE(expected, kPicture);
    EXPECT_EQ(Read(target), expected);
}

// NotifyChange runs the pipeline unless a run from it is under way.
TEST_F(BitmapOptionsTest, NotifyingGuardsOnlyRunsFromNotifyChange) {
    // Records Notifying as each handler call sees it; each call also asks for another run through
    // NotifyChange.
    std::vector<bool> notifying;
    options.OnChange = [&](TfcBitmapOptions*) {
        ++changes;
        notifying.push_back(options.AlphaBlend().Notifying());
        options.AlphaBlend().NotifyChange();
    };
    // The run SetAmount starts has Notifying set, so the handler's NotifyChange is skipped and
    // there is one change.
    options.AlphaBlend().SetAmount(5);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(notifying, std::vector<bool>{true});
    EXPECT_FALSE(options.AlphaBlend().Notifying());

    changes = 0;
    notifying.clear();
    // SetContrast runs with Notifying clear, so the handler's NotifyChange runs once more. In that
    // run the handler sees Notifying set and its own call is skipped, giving two changes.
    options.SetContrast(5);  // the nested NotifyChange runs once more, its own nested call not at all
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(notifying, (std::vector<bool>{false, true}));
}

// ---- Update count ----------------------------------------------------------------------

TEST_F(BitmapOptionsTest, EndUpdateRunsOnceWhenTheCountReachesZero) {
    // Nested calls raise the count to 2; setters meanwhile store their values but run nothing.
    options.BeginUpdate();
    options.BeginUpdate();
    EXPECT_EQ(options.UpdateCount(), 2);
    options.SetInverted(true);
    options.SetContrast(30);
    EXPECT_TRUE(options.Inverted());
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(Read(target), kScribble);

    // Only the EndUpdate that brings the count to 0 runs, once, with every value stored since the
    // first BeginUpdate.
    options.EndUpdate();
    EXPECT_EQ(options.UpdateCount(), 1);
    EXPECT_EQ(changes, 0);
    options.EndUpdate();
    EXPECT_EQ(options.UpdateCount(), 0);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(Read(target), Expect([](TfcBitmap& b) {
                  b.Invert();
                  b.Contrast(30);
              }));

    // An EndUpdate at 0 keeps the count at 0 and runs nothing.
    options.EndUpdate();
    EXPECT_EQ(options.UpdateCount(), 0);
    EXPECT_EQ(changes, 1);
}

// ---- Preconditions ---------------------------------------------------------------------

struct Precondition {
    const char* name;
    // Changes one of the fixture's objects so that the run must be skipped.
    std::function<void(FakeOwner&, TPicture&, TfcBitmap& target, TfcBitmapOptions&)> breaks;
};

void PrintTo(const Precondition& c, std::ostream* out) {
    *out << c.name;
}

class PreconditionTest : public BitmapOptionsTest, public testing::WithParamInterface<Precondition> {};

// Each row breaks one precondition: the owner loading, an empty target, no graphic, an empty
// graphic, or an update in progress.
const Precondition kPreconditions[] = {
    {"Loading", [](FakeOwner& owner, auto&, auto&, auto&) { owner.loading = true; }},
    {"EmptyTarget", [](auto&, auto&, TfcBitmap& target, auto&) { target.SetSize(0, 0); }},
    {"NoGraphic", [](auto&, TPicture& picture, auto&, auto&) { picture.SetGraphic(nullptr); }},
    {"EmptyGraphic",
     [](auto&, TPicture& picture, auto&, auto&) {
         // A TBitmap never sized reports itself empty.
         TBitmap empty;
         picture.SetGraphic(&empty);
     }},
    {"UpdateCountAboveZero", [](auto&, auto&, auto&, TfcBitmapOptions& options) { options.BeginUpdate(); }},
};

TEST_P(PreconditionTest, FailingSkipsTheRunSilently) {
    // Broken first, so the read below already sees the effect of EmptyTarget's resize.
    GetParam().breaks(owner, picture, target, options);
    const Rows before = Read(target);
    // The value is still stored, and neither the setter nor the explicit ApplyEffects reaches any
    // step or the handler.
    options.SetInverted(true);
    options.ApplyEffects();
    EXPECT_TRUE(options.Inverted());
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(Read(target), before);
    EXPECT_TRUE(target.log.empty());
}

INSTANTIATE_TEST_SUITE_P(Each, PreconditionTest, testing::ValuesIn(kPreconditions),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(BitmapOptionsTest, RunsWithoutAnOnChangeHandler) {
    // A missing handler does not stop the run; it only goes unreported.
    options.OnChange = nullptr;
    options.SetInverted(true);
    EXPECT_EQ(Read(target), Expect([](TfcBitmap& b) { b.Invert(); }));
}

// ---- Source into target ----------------------------------------------------------------

TEST_F(BitmapOptionsTest, AtThePictureSizeThePixelsAreCopied) {
    // In tile mode with the target at the picture's size, a single tile fills it, so the result is
    // a plain copy.
    options.SetTileMode(true);
    options.ApplyEffects();
    EXPECT_EQ(Read(target), kPicture);
    EXPECT_EQ(changes, 1);
}

TEST_F(BitmapOptionsTest, InTileModeTheTargetIsTiledAndKeepsItsSize) {
    options.SetTileMode(true);
    // A 7 by 5 target takes the tiles and keeps its own size, unlike the stretch path.
    target.SetSize(7, 5);
    options.ApplyEffects();
    EXPECT_EQ(Read(target), test::Tile(kPicture, 7, 5));
}

TEST_F(BitmapOptionsTest, TilesGoDownEachColumnBeforeTheNext) {
    std::vector<TRect> draws;
    // Records the rectangle of each Draw call, so the tiling order can be checked.
    test::TProbeGraphic probe(2, 2, 0x123456, &draws);
    picture.SetGraphic(&probe);
    options.SetTileMode(true);
    target.SetSize(5, 3);
    options.ApplyEffects();
    // A 5 by 3 target with 2 by 2 tiles needs columns at x 0, 2, 4 and rows at y 0, 2: six draws,
    // each column top to bottom before the next. The last column and row overhang the edge.
    const std::vector<TRect> expected = {Bounds(0, 0, 2, 2), Bounds(0, 2, 2, 2), Bounds(2, 0, 2, 2),
                                         Bounds(2, 2, 2, 2), Bounds(4, 0, 2, 2), Bounds(4, 2, 2, 2)};
    EXPECT_EQ(draws, expected);
    // Every tile has the one colour, so the overhang is cut off and the target is solid.
    EXPECT_EQ(Read(target), Solid(5, 3, 0x123456));
}

TEST_F(BitmapOptionsTest, OtherwiseTheTargetIsStretchedAsTheOwnerSays) {
    const Rows ramp = {{0x00FF10, 0xFF00F0}};
    SetPictureRows(picture, ramp);
    TfcBitmap smooth;
    {
        // The reference stretches the same 2 by 1 ramp to 4 by 1 with smoothing on.
        TfcBitmap source;
        SetPicture(source, ramp);
        source.SetSmoothStretching(true);
        smooth.SetSize(4, 1);
        smooth.Canvas().StretchDraw(Rect(0, 0, 4, 1), source);
    }
    // Ensures the smooth and plain results differ, so each comparison below tells which mode the
    // pipeline used.
    ASSERT_NE(Read(smooth), test::PlainStretch(ramp, 4, 1));

    target.SetSize(4, 1);
    options.ApplyEffects();
    EXPECT_EQ(Read(target), test::PlainStretch(ramp, 4, 1));
    // Only the owner's answer changes between the two runs, and the target stays 4 by 1 through
    // both.
    owner.smooth = true;
    options.ApplyEffects();
    EXPECT_EQ(Read(target), Read(smooth));
    EXPECT_EQ(target.Width(), 4);
    EXPECT_EQ(target.Height(), 1);
}

// ---- Step conditions and arguments -----------------------------------------------------

struct StepCase {
    const char* name;
    std::function<void(TfcBitmapOptions&)> settings;
    // The expected log, in order, after one ApplyEffects with these settings.
    std::vector<std::string> calls;
};

void PrintTo(const StepCase& c, std::ostream* out) {
    *out << c.name;
}

class StepTest : public BitmapOptionsTest, public testing::WithParamInterface<StepCase> {};

// Saturation -1 means off and 0 still runs. A wave needs XDiv, YDiv and Ratio all nonzero. An
// angle alone rotates about the default -1, -1 centre, while a centre without an angle does
// nothing. The tint halves each channel, rounding down (255, 101, 3 gives 127, 50, 1). System
// colours are turned into their RGB values first. Black colorizes, since only clNone is off.
const StepCase kSteps[] = {
    {"Nothing", [](TfcBitmapOptions&) {}, {}},
    {"SaturationZeroRuns", [](TfcBitmapOptions& o) { o.SetSaturation(0); }, {"Saturation 0"}},
    {"SaturationMinusOneSkips",
     [](TfcBitmapOptions& o) {
         o.SetSaturation(5);
         o.SetSaturation(-1);
     },
     {}},
    {"WaveWithoutRatioSkips",
     [](TfcBitmapOptions& o) {
         o.Wave().SetXDiv(2);
         o.Wave().SetYDiv(3);
     },
     {}},
    {"WaveWithoutXDivSkips",
     [](TfcBitmapOptions& o) {
         o.Wave().SetYDiv(3);
         o.Wave().SetRatio(4);
     },
     {}},
    {"WaveWithoutYDivSkips",
     [](TfcBitmapOptions& o) {
         o.Wave().SetXDiv(2);
         o.Wave().SetRatio(4);
     },
     {}},
    {"WaveRuns",
     [](TfcBitmapOptions& o) {
         o.Wave().SetXDiv(2);
         o.Wave().SetYDiv(3);
         o.Wave().SetRatio(4);
         o.Wave().SetWrap(true);
     },
     {"Wave 2 3 4 1"}},
    {"Angle360Runs", [](TfcBitmapOptions& o) { o.Rotation().SetAngle(360); }, {"Rotate -1 -1 360"}},
    {"CentreOnlySkips", [](TfcBitmapOptions& o) { o.Rotation().SetCenterX(1); }, {}},
    {"RotationAboutTheCentre",
     [](TfcBitmapOptions& o) {
         o.Rotation().SetCenterX(1);
         o.Rotation().SetCenterY(0);
         o.Rotation().SetAngle(-30);
     },
     {"Rotate 1 0 -30"}},
    {"ColorRed", [](TfcBitmapOptions& o) { o.SetColor(clRed); }, {"Colorize 255 0 0"}},
    {"ColorSystem", [](TfcBitmapOptions& o) { o.SetColor(SystemColor(27)); }, {"Colorize 16 132 208"}},
    {"TintWhite", [](TfcBitmapOptions& o) { o.SetTintColor(clWhite); }, {"Tint 127 127 127"}},
    {"TintHalvesDown", [](TfcBitmapOptions& o) { o.SetTintColor(RGB(255, 101, 3)); }, {"Tint 127 50 1"}},
    {"TintSystem", [](TfcBitmapOptions& o) { o.SetTintColor(clHighlight); }, {"Tint 0 0 64"}},
    {"BlackIsAColour", [](TfcBitmapOptions& o) { o.SetColor(clBlack); }, {"Colorize 0 0 0"}},
    {"EveryStepInItsOrder",
     [](TfcBitmapOptions& o) {
         // Set in roughly the reverse of the logged order, so the log shows an order fixed by the
         // pipeline, not by the calls.
         o.Rotation().SetAngle(30);
         o.Rotation().SetCenterX(1);
         o.Rotation().SetCenterY(0);
         o.Wave().SetXDiv(2);
         o.Wave().SetYDiv(3);
         o.Wave().SetRatio(4);
         o.SetVerticallyFlipped(true);
         o.SetHorizontallyFlipped(true);
         o.SetSharpen(1);
         o.SetContrast(20);
         o.SetInverted(true);
         o.SetEmbossed(true);
         o.SetGaussianBlur(2);
         o.SetSaturation(50);
         o.SetSponge(3);
         o.SetTintColor(clWhite);
         o.SetColor(clRed);
         o.SetLightness(5);
         o.SetGrayScale(true);
     },
     {"GrayScale", "Lightness 5", "Colorize 255 0 0", "Tint 127 127 127", "Sponge 3", "Saturation 50",
      "GaussianBlur 2", "Emboss", "Invert", "Contrast 20", "Sharpen 1", "Flip 1", "Flip 0", "Wave 2 3 4 0",
      "Rotate 1 0 30"}},
};

TEST_P(StepTest, RunsTheStepsItsSettingsSwitchOn) {
    // The setters themselves run the pipeline, so the log and the count are cleared to keep only
    // the explicit run.
    GetParam().settings(options);
    target.log.clear();
    changes = 0;
    options.ApplyEffects();
    EXPECT_EQ(target.log, GetParam().calls);
    EXPECT_EQ(changes, 1);
}

INSTANTIATE_TEST_SUITE_P(Each, StepTest, testing::ValuesIn(kSteps),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Order shown by results ------------------------------------------------------------

struct OrderCase {
    const char* name;
    std::function<void(TfcBitmapOptions&)> settings;
    // The two engine operations in the order the pipeline applies them; each takes the overlay in
    // case it blends.
    std::function<void(TfcBitmap&, TfcBitmap&overlay)> first, second;
};

void PrintTo(const OrderCase& c, std::ostream* out) {
    *out << c.name;
}

class OrderTest : public BitmapOptionsTest, public testing::WithParamInterface<OrderCase> {};

const OrderCase kOrders[] = {
    {"GrayScaleBeforeTheBlend",
     [](TfcBitmapOptions& o) {
         o.SetGrayScale(true);
         o.AlphaBlend().SetAmount(200);
     },
     [](TfcBitmap& b, TfcBitmap&) { b.GrayScale(); },
     [](TfcBitmap& b, TfcBitmap& ov) { b.AlphaBlend(ov, 200, false); }},
    {"LightnessBeforeTheBlend",
     [](TfcBitmapOptions& o) {
         o.SetLightness(60);
         o.AlphaBlend().SetAmount(100);
     },
     [](TfcBitmap& b, TfcBitmap&) { b.Lightness(60); },
     [](TfcBitmap& b, TfcBitmap& ov) { b.AlphaBlend(ov, 100, false); }},
    {"BlendBeforeColorize",
     [](TfcBitmapOptions& o) {
         o.SetColor(RGB(200, 30, 90));
         o.AlphaBlend().SetAmount(100);
     },
     [](TfcBitmap& b, TfcBitmap& ov) { b.AlphaBlend(ov, 100, false); },
     [](TfcBitmap& b, TfcBitmap&) { b.Colorize(200, 30, 90); }},
    {"InvertBeforeContrast",
     [](TfcBitmapOptions& o) {
         o.SetContrast(40);
         o.SetInverted(true);
     },
     [](TfcBitmap& b, TfcBitmap&) { b.Invert(); }, [](TfcBitmap& b, TfcBitmap&) { b.Contrast(40); }},
    {"ContrastBeforeSharpen",
     [](TfcBitmapOptions& o) {
         o.SetSharpen(1);
         o.SetContrast(40);
     },
     [](TfcBitmap& b, TfcBitmap&) { b.Contrast(40); }, [](TfcBitmap& b, TfcBitmap&) { b.Sharpen(1); }},
    {"FlipBeforeRotation",
     [](TfcBitmapOptions& o) {
         o.Rotation().SetAngle(90);
         o.SetHorizontallyFlipped(true);
     },
     [](TfcBitmap& b, TfcBitmap&) { b.Flip(true); },
     [](TfcBitmap& b, TfcBitmap&) {
         b.Rotate({-1, -1}, 90);
     }},
};

// Both orders are worked out first. ASSERT_NE refuses a pair whose result does not depend on the
// order.
TEST_P(OrderTest, TheResultIsThatOfTheFixedOrder) {
    const OrderCase& c = GetParam();
    const Rows inOrder = Expect([&](TfcBitmap& b) {
        c.first(b, overlay);
        c.second(b, overlay);
    });
    const Rows reversed = Expect([&](TfcBitmap& b) {
        c.second(b, overlay);
        c.first(b, overlay);
    });
    ASSERT_NE(inOrder, reversed) << "the pair does not show the order";
    // Stored without a run, so the setters' runs that follow blend the overlay.
    options.AlphaBlend().SetBitmap(overlay);
    c.settings(options);
    // Each setter reruns from the source, so the last run holds both settings in the pipeline's
    // order.
    EXPECT_EQ(Read(target), inOrder);
}

INSTANTIATE_TEST_SUITE_P(Pairs, OrderTest, testing::ValuesIn(kOrders),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Exceptions ------------------------------------------------------------------------

TEST_F(BitmapOptionsTest, AFailingStepLeavesThePartlyProcessedImageAndNoChange) {
    // Invert is on before Contrast fails, so the run stops after inverting.
    options.SetInverted(true);
    changes = 0;
    target.failIn = "Contrast";
    EXPECT_THROW(options.SetContrast(10), EInvalidOperation);
    // The value is stored before the run that throws, and the failed run calls no handler.
    EXPECT_EQ(options.Contrast(), 10);
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(Read(target), Expect([](TfcBitmap& b) { b.Invert(); }));
}

TEST_F(BitmapOptionsTest, AFailingSourceReachesTheCallerWithoutAChange) {
    // Both the tile and the stretch paths hand the graphic's draw failure to the caller.
    for (const bool tile : {false, true}) {
        SCOPED_TRACE(tile ? "tiled" : "stretched");
        test::TProbeGraphic probe(2, 2, 0x123456);
        probe.failDraw = true;
        picture.SetGraphic(&probe);
        options.SetTileMode(tile);
        changes = 0;
        // A different lightness on each pass: the first pass stores 1 even though its run throws,
        // so reusing 1 would be no change and would not run.
        EXPECT_THROW(options.SetLightness(tile ? 1 : 2), EInvalidGraphic);
        EXPECT_EQ(changes, 0);
    }
}

TEST_F(BitmapOptionsTest, NotifyingIsClearedWhenTheRunFails) {
    // Colorize only runs with a colour set, so the failure has a step to happen in.
    options.SetColor(clRed);
    target.failIn = "Colorize";
    // The run started by SetAmount throws. Notifying must still be cleared, or every later
    // NotifyChange would be skipped.
    EXPECT_THROW(options.AlphaBlend().SetAmount(5), EInvalidOperation);
    EXPECT_FALSE(options.AlphaBlend().Notifying());

    target.failIn.clear();
    changes = 0;
    // A new amount after the failure runs and reaches the handler once, showing the guard was
    // released.
    options.AlphaBlend().SetAmount(6);
    EXPECT_EQ(changes, 1);
}

}  // namespace
}  // namespace pixmerge
