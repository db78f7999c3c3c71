/*
 * Builds the colour-to-index map once from the table. A colour the table lacks either throws or is
 * matched to the nearest table colour, and that answer is cached like an exact hit.
 */
#include "color_index.h"

#include "canvas.h"
#include "errors.h"

namespace pixmerge {

ColorIndex::ColorIndex(const std::vector<TRGBQuad>& table, Missing missing) : missing_(missing) {
    if (missing_ == Missing::kNearest)
        for (const TRGBQuad& q : table)
            colors_.push_back(RGB(q.Red, q.Green, q.Blue));
    // Walking the table backwards lets an earlier entry overwrite a later duplicate, so each
    // colour keeps its first index.
    for (std::size_t i = table.size(); i-- > 0;)
        indices_[Key(table[i].Blue, table[i].Green, table[i].Red)] = std::uint8_t(i);
}

std::uint8_t ColorIndex::IndexOfMissing(std::uint32_t key) {
    if (missing_ == Missing::kFail)
        throw EInvalidGraphic("A pixel's colour is not in the picture's colour table.");
    const auto red = std::uint8_t(key >> 16), green = std::uint8_t(key >> 8), blue = std::uint8_t(key);
    const auto index = std::uint8_t(NearestColorIndex(colors_, red, green, blue));
    indices_.emplace(key, index);
    return index;
}

}  // namespace pixmerge
