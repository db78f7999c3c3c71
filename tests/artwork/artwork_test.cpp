/*
 * Checks the drawing functions for the sample pictures, the panel and menu textures and the app
 * icon. Each fixed-size picture is checked as a parameter for its size, its 24-bit depth, an
 * identical result on a second call and a lowest count of distinct colours. Further tests check
 * that DrawSamplePicture takes any size and equals the main picture at 640 x 480, and that the
 * icon at 64 equals the default icon. They also check that the main and overlay pictures differ in
 * mean colour and that both textures wrap without a seam. Small helpers compare bitmaps row by row
 * and measure colours.
 */
#include "artwork/artwork.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <utility>

namespace pixmerge::artwork {
namespace {

// One row of the parameter table: a drawing function, the size it must produce and the fewest
// distinct colours it may use.
struct PictureCase {
    std::string name;
    void (*draw)(TfcBitmap&);
    int width, height;
    std::size_t minColours;
};

// Lets gtest print a case by its name instead of dumping its bytes.
void PrintTo(const PictureCase& c, std::ostream* os) {
    *os << c.name;
}

class PictureTest : public ::testing::TestWithParam<PictureCase> {};

// Packs each pixel into one int with red highest, so the set counts distinct colours; for example,
// (1,2,3) becomes 0x010203.
std::size_t DistinctColours(const TfcBitmap& bitmap) {
    std::set<int> colours;
    for (int y = 0; y < bitmap.Height(); ++y)
        for (int x = 0; x < bitmap.Width(); ++x) {
            const TfcPixel p = bitmap.ScanLine(y)[x];
            colours.insert(p.Red << 16 | p.Green << 8 | p.Blue);
        }
    return colours.size();
}

// Compares only Width() pixels of each row, so any bytes after a row's last pixel are not part of
// the comparison.
bool SameBytes(const TfcBitmap& a, const TfcBitmap& b) {
    if (a.Width() != b.Width() || a.Height() != b.Height()) return false;
    for (int y = 0; y < a.Height(); ++y)
        if (std::memcmp(a.ScanLine(y), b.ScanLine(y), std::size_t(a.Width()) * sizeof(TfcPixel)) != 0)
            return false;
    return true;
}

TEST_P(PictureTest, HasItsSizeAndDepth) {
    TfcBitmap bitmap;
    GetParam().draw(bitmap);
    EXPECT_EQ(bitmap.Width(), GetParam().width);
    EXPECT_EQ(bitmap.Height(), GetParam().height);
    EXPECT_EQ(bitmap.PixelFormat(), TPixelFormat::pf24bit);
}

TEST_P(PictureTest, IsTheSameOnEveryCall) {
    TfcBitmap first, second;
    GetParam().draw(first);
    GetParam().draw(second);
    EXPECT_TRUE(SameBytes(first, second));
}

TEST_P(PictureTest, IsNotFlat) {
    TfcBitmap bitmap;
    GetParam().draw(bitmap);
    EXPECT_GE(DistinctColours(bitmap), GetParam().minColours);
}

// The name generator appends each case's name, as in Pictures/PictureTest.IsNotFlat/Main, and
// gtest needs these names to be unique.
INSTANTIATE_TEST_SUITE_P(Pictures, PictureTest,
                         ::testing::Values(PictureCase{"Main", DrawMainSamplePicture, 640, 480, 5000},
                                           PictureCase{"Overlay", DrawOverlaySamplePicture, 320, 240, 2000},
                                           PictureCase{"PanelTexture", DrawPanelTexture, 128, 128, 30},
                                           PictureCase{"MenuTexture", DrawMenuTexture, 128, 128, 20},
                                           PictureCase{"Icon", DrawAppIcon, 64, 64, 300}),
                         [](const auto& info) { return info.param.name; });

TEST(SamplePicture, TakesAnySize) {
    TfcBitmap bitmap;
    for (const auto& [width, height] : {std::pair{1, 1}, {7, 3}, {3, 50}}) {
        DrawSamplePicture(bitmap, width, height);
        EXPECT_EQ(bitmap.Width(), width);
        EXPECT_EQ(bitmap.Height(), height);
    }
}

TEST(SamplePicture, AtMainSizeIsTheMainPicture) {
    TfcBitmap sample, main;
    DrawSamplePicture(sample, 640, 480);
    DrawMainSamplePicture(main);
    EXPECT_TRUE(SameBytes(sample, main));
}

TEST(AppIcon, DrawsAtTheThemeSizesAndAt64IsTheWindowIcon) {
    TfcBitmap icon, sized;
    for (const int size : {16, 256}) {
        DrawAppIcon(sized, size);
        EXPECT_EQ(sized.Width(), size);
        EXPECT_EQ(sized.Height(), size);
    }
    DrawAppIcon(icon);
    DrawAppIcon(sized, 64);
    EXPECT_TRUE(SameBytes(icon, sized));
}

// Mean colour over the picture, per channel.
std::array<double, 3> MeanColour(const TfcBitmap& bitmap) {
    std::array<double, 3> sum{};
    for (int y = 0; y < bitmap.Height(); ++y)
        for (int x = 0; x < bitmap.Width(); ++x) {
            const TfcPixel p = bitmap.ScanLine(y)[x];
            sum[0] += p.Red;
            sum[1] += p.Green;
            sum[2] += p.Blue;
        }
    for (double& s : sum)
        s /= double(bitmap.Width()) * bitmap.Height();
    return sum;
}

TEST(SamplePictures, MainAndOverlayLookDifferent) {
    TfcBitmap main, overlay;
    DrawMainSamplePicture(main);
    DrawOverlaySamplePicture(overlay);
    const auto a = MeanColour(main), b = MeanColour(overlay);
    double difference = 0;
    for (int c = 0; c < 3; ++c)
        difference += std::abs(a[c] - b[c]);
    EXPECT_GT(difference, 30);
}

// Returns the largest difference in any one channel between two pixels; for example, (10,20,30)
// and (15,18,30) give 5.
int Step(const TfcPixel& a, const TfcPixel& b) {
    return std::max({std::abs(a.Red - b.Red), std::abs(a.Green - b.Green), std::abs(a.Blue - b.Blue)});
}

TEST(Textures, TileWithoutASeam) {
    for (const auto draw : {DrawPanelTexture, DrawMenuTexture}) {
        TfcBitmap tile;
        draw(tile);
        // Width()-1 serves as the last index in both directions, which holds because both textures
        // are 128 x 128, as the parameter table requires.
        const int last = tile.Width() - 1;
        int inside = 0, acrossColumns = 0, acrossRows = 0;
        for (int y = 0; y < tile.Height(); ++y) {
            const TfcPixel* row = tile.ScanLine(y);
            const TfcPixel* below = tile.ScanLine(y == last ? 0 : y + 1);
            for (int x = 0; x < last; ++x)
                inside = std::max({inside, Step(row[x], row[x + 1])});
            acrossColumns = std::max(acrossColumns, Step(row[last], row[0]));
            // Only on the last row is the seam between bottom and top measured, comparing each
            // pixel with the same column of row 0.
            if (y == last) {
                for (int x = 0; x <= last; ++x)
                    acrossRows = std::max(acrossRows, Step(row[x], below[x]));
            }
        }
        // Each seam must be no steeper than the steepest step inside the tile. The inside step
        // must be positive, so a flat tile cannot pass.
        EXPECT_GT(inside, 0);
        EXPECT_LE(acrossColumns, inside);
        EXPECT_LE(acrossRows, inside);
    }
}

}  // namespace
}  // namespace pixmerge::artwork
