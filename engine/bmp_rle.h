#pragma once
// Run-length encoded pixel data of BMP files (RLE4, RLE8 and OS/2's RLE24), for
// the reader (bmp_read.cpp).

#include "bitmap.h"
#include "bmp_file.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace pixmerge::bmp {

// The colour of each palette index.
using Palette = std::array<TRGBQuad, 256>;

// RLE data can leave any part of a picture to its default colour, so its size does not
// bound the picture's; a picture much larger than its data can describe is refused all the same.
void CheckRleDataSize(std::int64_t width, std::int64_t height, std::size_t dataBytes);

// Fills a bottom-up picture from RLE data of 4-, 8- or 24-bit pixels. Pixels the data never
// reaches (delta jumps, early end-of-line or end-of-bitmap) take palette entry 0.
void ReadRlePixels(const std::vector<std::uint8_t>& data, int bits, const Palette& palette, TBitmap& bitmap,
                   const BmpRowsDone& rowsDone);

}  // namespace pixmerge::bmp
