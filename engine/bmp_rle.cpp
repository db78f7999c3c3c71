/*
 * Decodes BMP run-length pixel data into a picture. ReadRlePixels first paints every pixel with
 * palette entry 0. DecodeRle then reads the data two bytes at a time and keeps a cursor (x, y)
 * counted from the bottom row. It writes runs, literal groups, line ends and cursor jumps, and
 * fails on data that ends early or leaves the picture. CheckRleDataSize is a separate check that
 * compares the header's picture size with the amount of data.
 */
#include "bmp_rle.h"

#include "bmp_layout.h"
#include "pixel_colors.h"

#include <algorithm>
#include <string>

namespace pixmerge::bmp {

namespace {

// A picture of up to kRleFreePixels is always accepted; a larger one needs at least one
// byte of data per kRlePixelsPerByte pixels (plain runs make at most 127.5 pixels per byte).
constexpr std::uint64_t kRleFreePixels = 1u << 22;
constexpr std::uint64_t kRlePixelsPerByte = 1024;

// Decodes RLE4, RLE8 or RLE24 data into a bottom-up picture filled beforehand with the skip colour.
void DecodeRle(const std::vector<std::uint8_t>& data, int bits, const Palette& palette, TBitmap& bitmap,
               const BmpRowsDone& rowsDone) {
    const int width = bitmap.Width(), height = bitmap.Height();
    const std::size_t size = data.size();
    std::size_t pos = 0;
    int x = 0, y = 0;
    // Fails unless `bytes` more bytes remain; pos never passes size, so size - pos cannot wrap.
    const auto need = [&](std::size_t bytes) {
        if (size - pos < bytes) Fail("The BMP RLE data ends before its end-of-bitmap code.");
    };
    // Returns where the next `count` pixels go and moves x past them. It first checks that row y
    // exists and that the run fits in what is left of that row. Rows count from the bottom, so y
    // maps to scan line height - 1 - y.
    const auto target = [&](int count) {
        if (y >= height)
            Fail("The BMP RLE data has more rows than the picture's " + std::to_string(height) + ".");
        if (count > width - x)
            Fail("The BMP RLE data runs past the end of row " + std::to_string(y) + " (" +
                 std::to_string(width) + " pixels).");
        std::uint8_t* p = bitmap.ScanLine(height - 1 - y) + 3 * std::ptrdiff_t(x);
        x += count;
        return p;
    };
    for (;;) {
        need(2);
        const int count = data[pos], code = data[pos + 1];
        pos += 2;
        if (count > 0) {  // a run of one colour (two alternating ones in RLE4)
            if (bits == 24) {
                need(2);
                const TRGBQuad color{std::uint8_t(code), data[pos], data[pos + 1], 0};
                pos += 2;
                std::uint8_t* p = target(count);
                for (int i = 0; i < count; ++i)
                    PutColor(p + 3 * i, color);
            } else if (bits == 8) {
                std::uint8_t* p = target(count);
                for (int i = 0; i < count; ++i)
                    PutColor(p + 3 * i, palette[code]);
            } else {
                std::uint8_t* p = target(count);
                // RLE4 runs alternate the high and low nibble of `code`: count 5 with code 0x12
                // gives indices 1, 2, 1, 2, 1.
                for (int i = 0; i < count; ++i)
                    PutColor(p + 3 * i, palette[i % 2 == 0 ? code >> 4 : code & 15]);
            }
        } else if (code == 0) {  // end of line
            x = 0;
            // y may reach height, so an end-of-line after the top row is accepted; any pixel
            // written after it fails in target.
            if (++y > height)
                Fail("The BMP RLE data has more rows than the picture's " + std::to_string(height) + ".");
            ReportRows(rowsDone, y, height);
        } else if (code == 1) {  // end of bitmap
            return;
        } else if (code == 2) {  // move right and up
            need(2);
            // A delta may land exactly on x == width or y == height; only a later pixel write
            // there fails.
            x += data[pos];
            y += data[pos + 1];
            pos += 2;
            if (x > width || y > height)
                Fail("The BMP RLE data moves outside the " + SizeText(width, height) + " picture.");
        } else {  // `code` pixels given one by one, padded to an even number of bytes
            // Literal byte counts: 5 RLE4 pixels take 3 bytes, padded to 4; 3 RLE24 pixels take 9
            // bytes, padded to 10.
            const std::size_t bytes = bits == 4   ? std::size_t(code + 1) / 2
                                      : bits == 8 ? std::size_t(code)
                                                  : std::size_t(code) * 3;
            need(bytes + bytes % 2);
            const std::uint8_t* in = data.data() + pos;
            // need has already checked the input, and target checks the row before any pixel of
            // the group is written.
            std::uint8_t* p = target(code);
            for (int i = 0; i < code; ++i) {
                if (bits == 24)
                    PutColor(p + 3 * i, TRGBQuad{in[3 * i], in[3 * i + 1], in[3 * i + 2], 0});
                else if (bits == 8)
                    PutColor(p + 3 * i, palette[in[i]]);
                else
                    PutColor(p + 3 * i, palette[i % 2 == 0 ? in[i / 2] >> 4 : in[i / 2] & 15]);
            }
            pos += bytes + bytes % 2;
        }
    }
}

}  // namespace

void CheckRleDataSize(std::int64_t width, std::int64_t height, std::size_t dataBytes) {
    const std::uint64_t pixels = std::uint64_t(width) * std::uint64_t(height);
    // Example: 4096 x 4096 = 16,777,216 pixels exceeds kRleFreePixels (4,194,304), so it needs at
    // least 16,777,216 / 1024 = 16,384 bytes of data.
    if (pixels > std::max(kRleFreePixels, kRlePixelsPerByte * dataBytes))
        Fail("The BMP header claims a " + SizeText(width, height) + " picture from only " +
             std::to_string(dataBytes) + " bytes of RLE data.");
}

void ReadRlePixels(const std::vector<std::uint8_t>& data, int bits, const Palette& palette, TBitmap& bitmap,
                   const BmpRowsDone& rowsDone) {
    // Pixels the data skips keep this palette entry 0 colour.
    for (int y = 0; y < bitmap.Height(); ++y) {
        std::uint8_t* row = bitmap.ScanLine(y);
        for (int x = 0; x < bitmap.Width(); ++x)
            PutColor(row + 3 * x, palette[0]);
    }
    DecodeRle(data, bits, palette, bitmap, rowsDone);
}

}  // namespace pixmerge::bmp
