#pragma once
// The colour-table index of each pixel of a palette picture, for writers: the
// first table entry of the pixel's exact colour. A colour that the table lacks
// is an error where the picture must hold only its table's colours (the codecs'
// writers), or takes the nearest entry where any picture is mapped onto a table
// (the BMP writer).

#include "bitmap.h"

#include <cstdint>
#include <unordered_map>
#include <vector>

namespace pixmerge {

class ColorIndex {
public:
    enum class Missing {
        kFail,     // EInvalidGraphic
        kNearest,  // the nearest entry (NearestColorIndex), remembered for the next pixel of that colour
    };

    explicit ColorIndex(const std::vector<TRGBQuad>& table, Missing missing = Missing::kFail);

    // The index of the B, G, R pixel at bgr. A run of one colour is looked up once.
    std::uint8_t operator()(const std::uint8_t* bgr) {
        const std::uint32_t key = Key(bgr[0], bgr[1], bgr[2]);
        if (key == lastKey_) return lastIndex_;
        const auto found = indices_.find(key);
        lastIndex_ = found != indices_.end() ? found->second : IndexOfMissing(key);
        lastKey_ = key;
        return lastIndex_;
    }

private:
    static std::uint32_t Key(std::uint8_t blue, std::uint8_t green, std::uint8_t red) {
        return blue | green << 8 | std::uint32_t(red) << 16;
    }

    std::uint8_t IndexOfMissing(std::uint32_t key);

    Missing missing_;
    std::vector<TColor> colors_;  // the table, for the nearest colour
    std::unordered_map<std::uint32_t, std::uint8_t> indices_;
    std::uint32_t lastKey_ = 0xFFFFFFFFu;  // no colour yet
    std::uint8_t lastIndex_ = 0;
};

}  // namespace pixmerge
