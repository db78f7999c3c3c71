// The depth tables of the load and save settings, and the colour reduction.

#include "codecs/color_depth.h"
#include "codec_test_support.h"
#include "engine/canvas.h"
#include "tests/support/display_depth.h"
#include "tests/support/pictures.h"

#include <gtest/gtest.h>

#include <set>

namespace pixmerge::codecs {
namespace {

using codec_test::PixelAt;
using codec_test::SetPixel;
using codec_test::TestPicture;
using test::SolidPicture;

// Each pair maps a screen's bits per pixel to the depth DisplayDepth() must report: 1 and 4 give
// 4, 8 and 15 give 8, 16 and 32 give 24. The values sit on both sides of each step, so a boundary
// that moves by one shows up.
TEST(DisplayDepth, FollowsTheScreensBitsPerPixel) {
    for (const auto& [bits, depth] :
         std::vector<std::pair<int, int>>{{1, 4}, {4, 4}, {8, 8}, {15, 8}, {16, 24}, {32, 24}}) {
        // The guard is made anew on each pass, so each pair is checked under its own display depth
        // only.
        test::DisplayDepth guard(bits);
        EXPECT_EQ(DisplayDepth(), depth) << bits << " bits per pixel";
    }
}

// One row of the save table: the setting and the display's bits going in, and the depths expected
// for the formats that share one rule, for JPEG and for TGA.
struct SaveCase {
    TSaveResolution resolution;
    int displayBits;
    SaveDepth otherFormats, jpeg, tga;
};

// gtest calls this to name a failing row; the resolution prints as its integer value.
void PrintTo(const SaveCase& c, std::ostream* out) {
    *out << "resolution " << int(c.resolution) << " on a " << c.displayBits << "-bit display";
}

class SaveDepthTable : public testing::TestWithParam<SaveCase> {};

// The five formats in the loop must all give the same depth. JPEG and TGA are checked apart
// because they differ: for sColorVga the others get 4 stored bits, TGA 8 and JPEG 24-bit true
// colour.
TEST_P(SaveDepthTable, GivesEachFormatItsDepth) {
    const SaveCase& c = GetParam();
    test::DisplayDepth guard(c.displayBits);
    // Only colors, storedBits and gray are compared, and the format's name labels the failure.
    // Rows written with two values leave gray at its default.
    const auto expect = [](const SaveDepth& expected, const SaveDepth& actual, const char* format) {
        EXPECT_EQ(actual.colors, expected.colors) << format;
        EXPECT_EQ(actual.storedBits, expected.storedBits) << format;
        EXPECT_EQ(actual.gray, expected.gray) << format;
    };
    for (TImageFileFormat format : {TImageFileFormat::Bmp, TImageFileFormat::Pcx, TImageFileFormat::Png,
                                    TImageFileFormat::Tiff, TImageFileFormat::Eps})
        expect(c.otherFormats, SaveDepthFor(format, c.resolution), NameOf(format).data());
    expect(c.jpeg, SaveDepthFor(TImageFileFormat::Jpeg, c.resolution), "JPEG");
    expect(c.tga, SaveDepthFor(TImageFileFormat::Tga, c.resolution), "TGA");
}

using R = ColorReduction;
// JPEG has only these two outcomes in the table: 8-bit grey for sMonoChrome and sJpegGray, 24-bit
// true colour for every other setting.
constexpr SaveDepth kJpegColor{R::TrueColor, 24, false}, kJpegGray{R::Gray256, 8, true};

// Only sAutoMatic follows the display: 24 bits give true colour, 8 give Optimised256 and 4 give
// SystemVga16. sColorTrue is checked on an 8-bit display to show that an explicit setting ignores
// it. No TGA row stores fewer than 8 bits.
INSTANTIATE_TEST_SUITE_P(
    Codecs, SaveDepthTable,
    testing::Values(
        SaveCase{TSaveResolution::sColorVga, 24, {R::SystemVga16, 4}, kJpegColor, {R::SystemVga16, 8}},
        SaveCase{TSaveResolution::sMonoChrome, 24, {R::BlackWhite, 1}, kJpegGray, {R::BlackWhite, 8}},
        SaveCase{TSaveResolution::sColor16, 24, {R::Optimised16, 4}, kJpegColor, {R::Optimised16, 8}},
        SaveCase{TSaveResolution::sColor256, 24, {R::Optimised256, 8}, kJpegColor, {R::Optimised256, 8}},
        SaveCase{TSaveResolution::sColorTrue, 8, {R::TrueColor, 24}, kJpegColor, {R::TrueColor, 24}},
        SaveCase{TSaveResolution::sJpegGray, 24, {R::Gray256, 8}, kJpegGray, {R::Gray256, 8}},
        SaveCase{TSaveResolution::sAutoMatic, 24, {R::TrueColor, 24}, kJpegColor, {R::TrueColor, 24}},
        SaveCase{TSaveResolution::sAutoMatic, 8, {R::Optimised256, 8}, kJpegColor, {R::Optimised256, 8}},
        SaveCase{TSaveResolution::sAutoMatic, 4, {R::SystemVga16, 4}, kJpegColor, {R::SystemVga16, 8}}));

// On this 8-bit display lAutoMatic gives Optimised256, and every other setting maps to its own
// reduction.
TEST(LoadReduction, FollowsTheLoadSetting) {
    test::DisplayDepth guard(8);
    EXPECT_EQ(LoadReduction(TLoadResolution::lColorVga), R::SystemVga16);
    EXPECT_EQ(LoadReduction(TLoadResolution::lMonoChrome), R::BlackWhite);
    EXPECT_EQ(LoadReduction(TLoadResolution::lColor16), R::Optimised16);
    EXPECT_EQ(LoadReduction(TLoadResolution::lColor256), R::Optimised256);
    EXPECT_EQ(LoadReduction(TLoadResolution::lColorTrue), R::TrueColor);
    EXPECT_EQ(LoadReduction(TLoadResolution::lAutoMatic), R::Optimised256);
}

// The distinct 0xRRGGBB values of the pixels, read through PixelAt.
std::set<std::uint32_t> ColorsOf(const TBitmap& picture) {
    std::set<std::uint32_t> colors;
    for (int y = 0; y < picture.Height(); ++y)
        for (int x = 0; x < picture.Width(); ++x)
            colors.insert(PixelAt(picture, x, y));
    return colors;
}

// Palette entries packed the same way as ColorsOf, so the two sets compare directly.
std::set<std::uint32_t> TableColors(const TBitmap& picture) {
    std::set<std::uint32_t> colors;
    for (const TRGBQuad& q : picture.ColorTable())
        colors.insert(std::uint32_t(q.Red) << 16 | std::uint32_t(q.Green) << 8 | q.Blue);
    return colors;
}

// mostColors is an upper bound on the distinct colours that may remain after the reduction.
struct ReductionCase {
    ColorReduction reduction;
    bool dither;
    TPixelFormat format;
    std::size_t mostColors;
};

void PrintTo(const ReductionCase& c, std::ostream* out) {
    *out << "reduction " << int(c.reduction) << (c.dither ? " dithered" : "");
}

class Reduction : public testing::TestWithParam<ReductionCase> {};

// The default TestPicture is 37 x 23 pixels. More than one colour must remain, so a reduction that
// collapses everything to one colour fails. For palette formats, every pixel's colour must be one
// of the table's; 24-bit results have no table, so that check is skipped for them.
TEST_P(Reduction, GivesTheDepthWithOnlyTheTablesColours) {
    const ReductionCase& c = GetParam();
    TBitmap result;
    ReduceColors(*TestPicture(), c.reduction, c.dither, result);
    EXPECT_EQ(result.Width(), 37);
    EXPECT_EQ(result.Height(), 23);
    EXPECT_EQ(result.PixelFormat(), c.format);
    const std::set<std::uint32_t> colors = ColorsOf(result);
    EXPECT_LE(colors.size(), c.mostColors);
    EXPECT_GT(colors.size(), 1u);
    if (c.format != TPixelFormat::pf24bit) {
        const std::set<std::uint32_t> table = TableColors(result);
        for (std::uint32_t color : colors)
            EXPECT_TRUE(table.count(color)) << std::hex << color;
    }
}

// The true-colour bound is 37 * 23 = 851, one colour per pixel, so it sets no real limit.
// Optimised256 and Gray256 are checked only without dithering.
INSTANTIATE_TEST_SUITE_P(Codecs, Reduction,
                         testing::Values(ReductionCase{R::BlackWhite, false, TPixelFormat::pf1bit, 2},
                                         ReductionCase{R::BlackWhite, true, TPixelFormat::pf1bit, 2},
                                         ReductionCase{R::SystemVga16, false, TPixelFormat::pf4bit, 16},
                                         ReductionCase{R::SystemVga16, true, TPixelFormat::pf4bit, 16},
                                         ReductionCase{R::Optimised16, false, TPixelFormat::pf4bit, 16},
                                         ReductionCase{R::Optimised16, true, TPixelFormat::pf4bit, 16},
                                         ReductionCase{R::Optimised256, false, TPixelFormat::pf8bit, 256},
                                         ReductionCase{R::Gray256, false, TPixelFormat::pf8bit, 256},
                                         ReductionCase{R::TrueColor, false, TPixelFormat::pf24bit, 37 * 23}));

// The picture has three colours. Even with dithering on, both optimised palettes must give back an
// exact copy: a palette that holds every colour leaves no error for dithering to spread.
TEST(Reduction, KeepsAPictureThatHasFewerColoursThanThePalette) {
    const std::unique_ptr<TBitmap> made = SolidPicture(9, 5, 0x336699);
    TBitmap& picture = *made;
    SetPixel(picture, 1, 1, 0xFF0000);
    SetPixel(picture, 2, 3, 0x00FF80);
    for (ColorReduction reduction : {R::Optimised16, R::Optimised256}) {
        TBitmap result;
        ReduceColors(picture, reduction, true, result);
        EXPECT_TRUE(codec_test::SamePixels(picture, result)) << int(reduction);
    }
}

// 0x70 (112) lies below the middle of 0..255 and must go to black; 0x90 (144) lies above it and
// must go to white. Pure red must land on the VGA red 0xFF0000.
TEST(Reduction, MapsToTheNearestColourWithoutDithering) {
    TBitmap result;
    ReduceColors(*SolidPicture(4, 2, 0x707070), R::BlackWhite, false, result);
    EXPECT_EQ(ColorsOf(result), std::set<std::uint32_t>{0x000000});
    ReduceColors(*SolidPicture(4, 2, 0x909090), R::BlackWhite, false, result);
    EXPECT_EQ(ColorsOf(result), std::set<std::uint32_t>{0xFFFFFF});
    ReduceColors(*SolidPicture(4, 2, 0xF00000), R::SystemVga16, false, result);
    EXPECT_EQ(ColorsOf(result), std::set<std::uint32_t>{0xFF0000});
}

// 64 * 64 = 4096 pixels, so 1024 are expected white, with a tolerance of 4096 / 50, about 82
// pixels.
TEST(Reduction, DitheringKeepsTheAverageBrightness) {
    // A quarter-grey area dithered to black and white: about a quarter of the pixels white.
    TBitmap result;
    ReduceColors(*SolidPicture(64, 64, 0x404040), R::BlackWhite, true, result);
    int white = 0;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            white += PixelAt(result, x, y) == 0xFFFFFF;
    EXPECT_NEAR(white, 64 * 64 / 4.0, 64 * 64 / 50.0);
}

// One pixel of each primary isolates each weight. Rounding goes to the nearest value: 76.2 gives
// 76 (0x4C), 149.7 gives 150 (0x96) and 29.1 gives 29 (0x1D).
TEST(Reduction, GreyIsTheWeightedBrightness) {
    const std::unique_ptr<TBitmap> made = SolidPicture(3, 1, 0);
    TBitmap& picture = *made;
    SetPixel(picture, 0, 0, 0xFF0000);
    SetPixel(picture, 1, 0, 0x00FF00);
    SetPixel(picture, 2, 0, 0x0000FF);
    TBitmap result;
    ReduceColors(picture, R::Gray256, false, result);
    EXPECT_EQ(PixelAt(result, 0, 0), 0x4C4C4Cu);  // 0.299 * 255 = 76.2
    EXPECT_EQ(PixelAt(result, 1, 0), 0x969696u);  // 0.587 * 255 = 149.7
    EXPECT_EQ(PixelAt(result, 2, 0), 0x1D1D1Du);  // 0.114 * 255 = 29.1
}

}  // namespace
}  // namespace pixmerge::codecs
