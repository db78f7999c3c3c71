#pragma once
// Windows bitmap files (.bmp).
//
// Reading accepts what a user is likely to meet: OS/2 1.x core headers,
// BITMAPINFOHEADER, the V2 to V5 headers and OS/2 2.x headers; 1, 2, 4, 8, 16,
// 24 and 32 bits per pixel; RLE4 and RLE8; bit-field masks; rows bottom-up or
// top-down; colour tables shorter than the depth allows. The picture lands in a
// TBitmap as 24-bit pixels, with the pixel format and colour table of the file.
//
// Writing stores a TBitmap at the depth of its pixel format: 1, 4 and 8 bits
// with its colour table, 15 bits as 16-bit 5-5-5, 16 bits as 5-6-5 bit fields,
// 24 and 32 bits (device-dependent as 24).
//
// A file that cannot be read raises EInvalidGraphic naming the fault; nothing is
// allocated before the header's sizes have been checked against the file.

#include "bitmap.h"

#include <functional>
#include <iosfwd>

namespace pixmerge {

// What a BMP file stores: 24-bit pixels, the format to store them at, and the
// colour table for the palette depths.
struct BmpPicture {
    TPixelSurface pixels;
    TPixelFormat format = TPixelFormat::pf24bit;
    int bitCount = 24;
    const std::vector<TRGBQuad>* colorTable = nullptr;
};

// Told, as the rows are read or written, how many of the picture's rows are done.
using BmpRowsDone = std::function<void(int done, int rows)>;

void ReadBmp(std::istream& stream, TBitmap& bitmap, const BmpRowsDone& rowsDone = {});
void WriteBmp(std::ostream& stream, const BmpPicture& picture, const BmpRowsDone& rowsDone = {});
void WriteBmp(std::ostream& stream, const TBitmap& bitmap, const BmpRowsDone& rowsDone = {});

}  // namespace pixmerge
