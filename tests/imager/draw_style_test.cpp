// The draw-style table that the main window's selector and settings file are built from.

#include "imager/draw_style.h"

#include <gtest/gtest.h>

#include <string>

namespace pixmerge {
namespace {

TEST(DrawStyleNames, ListEveryStyleOnceNamedAfterItsEnumeratorInTheOrderOfTheCaptions) {
    const TfcImagerDrawStyle styles[] = {TfcImagerDrawStyle::dsNormal, TfcImagerDrawStyle::dsCenter,
                                         TfcImagerDrawStyle::dsStretch, TfcImagerDrawStyle::dsTile,
                                         TfcImagerDrawStyle::dsProportional};
    ASSERT_EQ(kDrawStyleNames.size(), std::size(styles));
    for (const TfcImagerDrawStyle style : styles) {
        const int row = DrawStyleRow(style);
        ASSERT_LT(row, int(kDrawStyleNames.size())) << int(style);
        EXPECT_EQ(kDrawStyleNames[std::size_t(row)].style, style) << int(style);
    }
    // The settings file stores a style by its enumerator's name; the selector captions it without "ds".
    for (const TDrawStyleName& row : kDrawStyleNames)
        EXPECT_EQ(row.settingsName, "ds" + std::string(row.caption));
    EXPECT_TRUE(std::ranges::is_sorted(kDrawStyleNames, {}, &TDrawStyleName::caption));
}

}  // namespace
}  // namespace pixmerge
