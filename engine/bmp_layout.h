#pragma once
// The layout of a Windows bitmap file, shared by the reader (bmp_read.cpp) and
// the writer (bmp_write.cpp): header sizes and fields, compression codes, the
// bit-field masks of the usual 16- and 32-bit pixels, the size of a row.
//
// A file starts with the 14-byte file header, followed by an info header whose
// first 4 bytes give its size, the colour table (palette depths) and, at the
// offset the file header gives, the pixel rows, bottom-up unless the height is
// negative, each padded to a multiple of 4 bytes.

#include "bmp_file.h"
#include "errors.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace pixmerge::bmp {

// ---- File header -----------------------------------------------------------
// "BM", the file's size, 4 reserved bytes, the offset of the pixel data.
constexpr std::uint64_t kFileHeaderSize = 14;
constexpr std::size_t kPixelOffsetField = 10;

// ---- Info headers ----------------------------------------------------------
// OS/2 1.x core header: 16-bit width and height, 3-byte colour table entries, no compression.
constexpr std::uint32_t kCoreHeaderSize = 12;
constexpr std::size_t kCoreWidthField = 4;
constexpr std::size_t kCoreHeightField = 6;
constexpr std::size_t kCorePlanesField = 8;
constexpr std::size_t kCoreBitCountField = 10;

// BITMAPINFOHEADER (the one written) and its V2 (+ RGB masks), V3 (+ alpha mask), V4 and V5
// successors; OS/2 2.x headers have any other size from 16 to 64 bytes. The fields
// of all of them, where the header is long enough to hold them:
constexpr std::uint32_t kInfoHeaderSize = 40;
constexpr std::uint32_t kV2HeaderSize = 52;
constexpr std::uint32_t kV3HeaderSize = 56;
constexpr std::uint32_t kV4HeaderSize = 108;
constexpr std::uint32_t kV5HeaderSize = 124;
constexpr std::uint32_t kOs2MinHeaderSize = 16;
constexpr std::uint32_t kOs2MaxHeaderSize = 64;
constexpr std::uint32_t kMaxHeaderSize = kV5HeaderSize;
constexpr std::size_t kWidthField = 4;
constexpr std::size_t kHeightField = 8;
constexpr std::size_t kPlanesField = 12;
constexpr std::size_t kBitCountField = 14;
constexpr std::size_t kCompressionField = 16;
constexpr std::size_t kColorsUsedField = 32;
constexpr std::size_t kMasksField = 40;  // red, green, blue: V2 and later

// ---- Compression codes -----------------------------------------------------
constexpr std::uint32_t kBiRgb = 0;
constexpr std::uint32_t kBiRle8 = 1;
constexpr std::uint32_t kBiRle4 = 2;
constexpr std::uint32_t kBiBitFields = 3;  // a BITMAPINFOHEADER is followed by the RGB masks
constexpr std::uint32_t kBiJpeg = 4;
constexpr std::uint32_t kBiPng = 5;
constexpr std::uint32_t kBiAlphaBitFields = 6;  // ... by the RGB and alpha masks
// OS/2 2.x headers give codes 3 and 4 other meanings.
constexpr std::uint32_t kOs2Huffman1D = 3;
constexpr std::uint32_t kOs2Rle24 = 4;

// ---- Pixels ----------------------------------------------------------------
// Bit-field masks of red, green and blue.
using Masks = std::array<std::uint32_t, 3>;
constexpr Masks k555Masks{0x7C00, 0x3E0, 0x1F};  // 16 bits without masks
constexpr Masks k565Masks{0xF800, 0x7E0, 0x1F};
constexpr Masks k888Masks{0xFF0000, 0xFF00, 0xFF};  // 32 bits without masks

// Bytes of one row of pixel data: whole 32-bit words.
inline std::uint64_t RowBytes(int bitCount, std::uint64_t width) {
    return (std::uint64_t(bitCount) * width + 31) / 32 * 4;
}

// 24-bit rows are read and written in chunks of about this many bytes: an I/O call per row
// costs more than copying the rows together.
constexpr std::size_t kChunkBytes = 256 << 10;

inline void ReportRows(const BmpRowsDone& rowsDone, int done, int rows) {
    if (rowsDone) rowsDone(done, rows);
}

// ---- Errors ----------------------------------------------------------------
[[noreturn]] inline void Fail(const std::string& message) {
    throw EInvalidGraphic(message);
}

inline std::string SizeText(std::int64_t width, std::int64_t height) {
    return std::to_string(width) + " x " + std::to_string(height);
}

}  // namespace pixmerge::bmp
