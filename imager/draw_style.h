#pragma once
// The imager's draw styles, each with the name the main window's settings file stores it by and its
// caption in the main window's selector, in the selector's order.

#include <algorithm>
#include <array>
#include <string_view>

namespace pixmerge {

enum class TfcImagerDrawStyle { dsNormal, dsCenter, dsStretch, dsTile, dsProportional };

struct TDrawStyleName {
    TfcImagerDrawStyle style;
    std::string_view settingsName;
    std::string_view caption;
};

inline constexpr std::array<TDrawStyleName, 5> kDrawStyleNames{{
    {TfcImagerDrawStyle::dsCenter, "dsCenter", "Center"},
    {TfcImagerDrawStyle::dsNormal, "dsNormal", "Normal"},
    {TfcImagerDrawStyle::dsProportional, "dsProportional", "Proportional"},
    {TfcImagerDrawStyle::dsStretch, "dsStretch", "Stretch"},
    {TfcImagerDrawStyle::dsTile, "dsTile", "Tile"},
}};

// The style's row in kDrawStyleNames.
constexpr int DrawStyleRow(TfcImagerDrawStyle style) {
    return int(std::ranges::find(kDrawStyleNames, style, &TDrawStyleName::style) - kDrawStyleNames.begin());
}

}  // namespace pixmerge
