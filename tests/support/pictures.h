#pragma once
// 24-bit pictures made by a rule: a colour (0xRRGGBB) for each pixel, or one colour for all.

#include "engine/bitmap.h"

#include <cstdint>
#include <functional>
#include <memory>

namespace pixmerge::test {

// (TBitmap can be neither copied nor moved, hence the pointer.)
inline std::unique_ptr<TBitmap> PaintedPicture(int width, int height,
                                               const std::function<std::uint32_t(int x, int y)>& rgbAt) {
    auto picture = std::make_unique<TBitmap>();
    picture->SetPixelFormat(TPixelFormat::pf24bit);
    picture->SetSize(width, height);
    for (int y = 0; y < height; ++y) {
        std::uint8_t* pixel = picture->ScanLine(y);
        for (int x = 0; x < width; ++x, pixel += 3) {
            const std::uint32_t rgb = rgbAt(x, y);
            pixel[0] = std::uint8_t(rgb);
            pixel[1] = std::uint8_t(rgb >> 8);
            pixel[2] = std::uint8_t(rgb >> 16);
        }
    }
    return picture;
}

inline std::unique_ptr<TBitmap> SolidPicture(int width, int height, std::uint32_t rgb) {
    return PaintedPicture(width, height, [rgb](int, int) { return rgb; });
}

}  // namespace pixmerge::test
