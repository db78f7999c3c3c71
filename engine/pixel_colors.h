#pragma once
// Per-pixel helpers that the file readers and the colour reduction share.

#include "bitmap.h"

#include <cstdint>

namespace pixmerge {

// A table colour written as a B, G, R pixel.
inline void PutColor(std::uint8_t* pixel, const TRGBQuad& color) {
    pixel[0] = color.Blue;
    pixel[1] = color.Green;
    pixel[2] = color.Red;
}

// One channel of a pixel with straight (not premultiplied) alpha, laid over white and rounded.
inline std::uint8_t OnWhite(int value, int alpha) {
    return std::uint8_t((value * alpha + 255 * (255 - alpha) + 127) / 255);
}

}  // namespace pixmerge
