// ColorIndex: the table index of each pixel that palette writers store.

#include "engine/color_index.h"

#include "engine/errors.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace pixmerge {
namespace {

// Black, red, red again, white; pixels are B, G, R.
const std::vector<TRGBQuad> kTable = {{0, 0, 0, 0}, {0, 0, 255, 0}, {0, 0, 255, 0}, {255, 255, 255, 0}};
constexpr std::uint8_t kRed[3] = {0, 0, 255};
constexpr std::uint8_t kWhite[3] = {255, 255, 255};
constexpr std::uint8_t kDarkRed[3] = {0, 0, 100};

TEST(ColorIndex, GivesTheFirstEntryOfAPixelsColour) {
    for (const auto missing : {ColorIndex::Missing::kFail, ColorIndex::Missing::kNearest}) {
        ColorIndex index(kTable, missing);
        EXPECT_EQ(index(kRed), 1);
        EXPECT_EQ(index(kRed), 1);
        EXPECT_EQ(index(kWhite), 3);
        EXPECT_EQ(index(kRed), 1);
    }
}

TEST(ColorIndex, GivesTheNearestEntryForAColourTheTableLacksWhenAsked) {
    ColorIndex index(kTable, ColorIndex::Missing::kNearest);
    EXPECT_EQ(index(kDarkRed), 0);  // 100 from black, 155 from red
    EXPECT_EQ(index(kWhite), 3);
    EXPECT_EQ(index(kDarkRed), 0);
}

TEST(ColorIndex, RefusesAColourTheTableLacksByDefault) {
    ColorIndex index(kTable);
    EXPECT_EQ(index(kRed), 1);
    try {
        index(kDarkRed);
        FAIL() << "no exception";
    } catch (const EInvalidGraphic& error) {
        EXPECT_STREQ(error.what(), "A pixel's colour is not in the picture's colour table.");
    }
}

}  // namespace
}  // namespace pixmerge
