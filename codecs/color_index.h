#pragma once
// The colour-table index of each pixel of a palette picture, for writers: a
// picture at 1, 4 or 8 bits holds only its table's colours, so each pixel is
// found by its exact colour (the first entry of that colour).

#include "engine/bitmap.h"
#include "engine/errors.h"

#include <cstdint>
#include <unordered_map>
#include <vector>

namespace pixmerge::codecs {

class ColorIndex {
public:
    explicit ColorIndex(const std::vector<TRGBQuad>& table) {
        for (std::size_t i = table.size(); i-- > 0;)
            indices_[Key(table[i].Blue, table[i].Green, table[i].Red)] = std::uint8_t(i);
    }

    // The index of the B, G, R pixel at bgr.
    std::uint8_t operator()(const std::uint8_t* bgr) const {
        const auto found = indices_.find(Key(bgr[0], bgr[1], bgr[2]));
        if (found == indices_.end())
            throw EInvalidGraphic("A pixel's colour is not in the picture's colour table.");
        return found->second;
    }

private:
    static std::uint32_t Key(std::uint8_t blue, std::uint8_t green, std::uint8_t red) {
        return blue | green << 8 | std::uint32_t(red) << 16;
    }

    std::unordered_map<std::uint32_t, std::uint8_t> indices_;
};

}  // namespace pixmerge::codecs
