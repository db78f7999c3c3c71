// Writing Windows bitmap files: WriteBmp of bmp_file.h. The file has a
// BITMAPINFOHEADER and rows bottom-up; 16-bit 5-6-5 pixels add their bit-field
// masks, the palette depths their colour table.

#include "bmp_file.h"

#include "bitmap.h"
#include "bmp_layout.h"
#include "color_index.h"
#include "little_endian.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace pixmerge {

namespace bmp {
namespace {

constexpr std::uint32_t kPixelsPerMetre = 2835;  // 72 dpi

// What the file stores of a picture.
struct StoredFormat {
    // Bits per pixel written to the header; StoredFormatOf only ever sets 1, 4, 8, 16, 24 or 32.
    int bitCount = 24;
    bool fiveSixFive = false;  // 16 bits as 5-6-5 bit fields, else 5-5-5
    // Colour table written after the headers; it is filled only at 8 bits or fewer, so its size is
    // also the header's colours-used count.
    std::vector<TRGBQuad> table;
};

// Maps the picture's pixel format to what the file stores; pfDevice is written as 24 bits.
StoredFormat StoredFormatOf(const BmpPicture& picture) {
    StoredFormat stored;
    switch (picture.format) {
        case TPixelFormat::pf1bit: stored.bitCount = 1; break;
        case TPixelFormat::pf4bit: stored.bitCount = 4; break;
        case TPixelFormat::pf8bit: stored.bitCount = 8; break;
        case TPixelFormat::pf15bit: stored.bitCount = 16; break;
        case TPixelFormat::pf16bit:
            stored.bitCount = 16;
            stored.fiveSixFive = true;
            break;
        case TPixelFormat::pfDevice:
        case TPixelFormat::pf24bit: stored.bitCount = 24; break;
        case TPixelFormat::pf32bit: stored.bitCount = 32; break;
        case TPixelFormat::pfCustom: {
            // The nearest depth that other programs read: 2 bits as 4 with the 4-entry table,
            // other 16-bit layouts as 5-5-5 (what the bitmap keeps of them).
            const int bits = picture.bitCount;
            // Examples: 2 bits becomes 4, 12 becomes 16, 0 or less becomes 24, anything above 24
            // becomes 32.
            stored.bitCount = bits <= 0    ? 24
                              : bits <= 1  ? 1
                              : bits <= 4  ? 4
                              : bits <= 8  ? 8
                              : bits <= 16 ? 16
                              : bits <= 24 ? 24
                                           : 32;
            break;
        }
    }
    if (stored.bitCount <= 8) {
        // The picture's own table is used unless it is empty or has more entries than the depth
        // can index, such as 300 entries at 8 bits. In that case DefaultColorTable for that depth
        // replaces it.
        if (picture.colorTable) stored.table = *picture.colorTable;
        if (stored.table.empty() || stored.table.size() > (1u << stored.bitCount))
            stored.table = DefaultColorTable(stored.bitCount);
    }
    return stored;
}

// The file header, the info header, the masks and the colour table: everything before the pixels.
std::vector<std::uint8_t> HeadBytes(const StoredFormat& stored, int width, int height, std::uint64_t offset,
                                    std::uint64_t imageBytes) {
    std::vector<std::uint8_t> head;
    // offset is computed from the same parts in WriteBmpChecked, so one reservation covers the
    // head.
    head.reserve(std::size_t(offset));
    head.push_back('B');
    head.push_back('M');
    // File-size field: headers plus pixels; WriteBmpChecked has already checked that this fits in
    // 32 bits.
    Put32LE(head, std::uint32_t(offset + imageBytes));
    Put32LE(head, 0);  // reserved
    Put32LE(head, std::uint32_t(offset));
    Put32LE(head, kInfoHeaderSize);
    Put32LE(head, std::uint32_t(width));
    Put32LE(head, std::uint32_t(height));  // positive: rows bottom-up
    Put16LE(head, 1);                      // planes
    Put16LE(head, std::uint32_t(stored.bitCount));
    Put32LE(head, stored.fiveSixFive ? kBiBitFields : kBiRgb);
    Put32LE(head, std::uint32_t(imageBytes));
    Put32LE(head, kPixelsPerMetre);
    Put32LE(head, kPixelsPerMetre);
    // Zero for 16, 24 and 32 bits, whose table is empty.
    Put32LE(head, std::uint32_t(stored.table.size()));  // colours used
    Put32LE(head, 0);                                   // colours important: all
    if (stored.fiveSixFive)
        for (const std::uint32_t mask : k565Masks)
            Put32LE(head, mask);
    // Table entries go out as blue, green, red and a zero reserved byte.
    for (const TRGBQuad& q : stored.table)
        head.insert(head.end(), {q.Blue, q.Green, q.Red, 0});
    return head;
}

void Write(std::ostream& stream, const void* data, std::size_t bytes) {
    // Any short or failed write becomes one Fail with a BMP message.
    if (!stream.write(static_cast<const char*>(data), std::streamsize(bytes)))
        Fail("The BMP file could not be written.");
}

// A surface row has the file's row size and zero padding: rows go out as they are,
// gathered bottom-up into chunks.
void Write24BitRows(std::ostream& stream, const TPixelSurface& pixels, std::size_t rowBytes,
                    const BmpRowsDone& rowsDone) {
    const int height = pixels.height;
    // Rows per chunk: as many as fit in kChunkBytes, at least one even if a row is larger, and at
    // most the whole picture.
    const int chunkRows = int(std::clamp<std::size_t>(kChunkBytes / rowBytes, 1, std::size_t(height)));
    std::vector<std::uint8_t> chunk(std::size_t(chunkRows) * rowBytes);
    // Each chunk takes surface rows first, first - 1, ..., so the file receives them bottom-up.
    // Example: height 10 with 4 rows per chunk gives chunks starting at rows 9, 5 and 1, the last
    // holding only rows 1 and 0.
    for (int first = height - 1; first >= 0; first -= chunkRows) {
        const int rows = std::min(chunkRows, first + 1);
        for (int i = 0; i < rows; ++i) {
            std::memcpy(chunk.data() + std::size_t(i) * rowBytes, pixels.row(first - i), rowBytes);
            // Counts rows copied so far: with height 10, first 9 and i = 0, it reports 1 of 10.
            ReportRows(rowsDone, height - first + i, height);
        }
        Write(stream, chunk.data(), std::size_t(rows) * rowBytes);
    }
}

// Rows of palette indices (each pixel's colour or the nearest one of the table),
// 16-bit or 32-bit pixels, packed one by one, bottom-up.
void WritePackedRows(std::ostream& stream, const TPixelSurface& pixels, const StoredFormat& stored,
                     std::size_t rowBytes, const BmpRowsDone& rowsDone) {
    const int width = pixels.width;
    std::vector<std::uint8_t> row(rowBytes);
    std::optional<ColorIndex> index;
    // Only palette depths look colours up; colours missing from the table take the nearest table
    // colour.
    if (stored.bitCount <= 8) index.emplace(stored.table, ColorIndex::Missing::kNearest);
    for (int y = pixels.height - 1; y >= 0; --y) {
        const std::uint8_t* p = pixels.row(y);
        // Zeroing each row first lets the index bits be ORed in and leaves the row padding zero.
        std::fill(row.begin(), row.end(), 0);
        std::uint8_t* out = row.data();
        switch (stored.bitCount) {
            case 1:
            case 4:
            case 8: {
                const int bits = stored.bitCount, perByte = 8 / bits;
                // The leftmost pixel goes in the highest bits: at 4 bits, x = 2 sits in byte 1
                // shifted by 4 and x = 3 in byte 1 shifted by 0.
                for (int x = 0; x < width; ++x, p += 3)
                    out[x / perByte] |= std::uint8_t((*index)(p) << (8 - bits * (x % perByte + 1)));
                break;
            }
            case 16:
                for (int x = 0; x < width; ++x, p += 3) {
                    // Bytes are blue, green, red. White gives 31 << 11 | 63 << 5 | 31 = 0xFFFF in
                    // 5-6-5 and 0x7FFF in 5-5-5, stored low byte first.
                    const std::uint32_t v = stored.fiveSixFive
                                                ? (p[2] >> 3) << 11 | (p[1] >> 2) << 5 | p[0] >> 3
                                                : (p[2] >> 3) << 10 | (p[1] >> 3) << 5 | p[0] >> 3;
                    out[2 * x] = std::uint8_t(v);
                    out[2 * x + 1] = std::uint8_t(v >> 8);
                }
                break;
            case 32:
                // Blue, green and red are copied as they are; the fourth byte stays zero from the
                // fill.
                for (int x = 0; x < width; ++x, p += 3)
                    std::memcpy(out + 4 * x, p, 3);
                break;
        }
        Write(stream, row.data(), rowBytes);
        ReportRows(rowsDone, pixels.height - y, pixels.height);
    }
}

void WriteBmpChecked(std::ostream& stream, const BmpPicture& picture, const BmpRowsDone& rowsDone) {
    if (picture.pixels.empty()) Fail("An empty picture cannot be stored as a BMP file.");
    const StoredFormat stored = StoredFormatOf(picture);
    const int width = picture.pixels.width, height = picture.pixels.height;
    const std::uint64_t rowBytes = RowBytes(stored.bitCount, std::uint64_t(width));
    const std::uint64_t imageBytes = rowBytes * std::uint64_t(height);
    const std::uint64_t maskBytes = stored.fiveSixFive ? 12 : 0;
    const std::uint64_t offset = kFileHeaderSize + kInfoHeaderSize + maskBytes + 4 * stored.table.size();
    // The file-size and offset fields are 32 bits, so headers plus pixels must fit in them.
    if (offset + imageBytes > std::numeric_limits<std::uint32_t>::max())
        Fail("A " + SizeText(width, height) + " picture is too large for a BMP file.");

    const std::vector<std::uint8_t> head = HeadBytes(stored, width, height, offset, imageBytes);
    Write(stream, head.data(), head.size());
    // 24-bit surface rows already match the file layout and are copied whole; other depths are
    // packed pixel by pixel.
    if (stored.bitCount == 24)
        Write24BitRows(stream, picture.pixels, std::size_t(rowBytes), rowsDone);
    else
        WritePackedRows(stream, picture.pixels, stored, std::size_t(rowBytes), rowsDone);
}

}  // namespace
}  // namespace bmp

void WriteBmp(std::ostream& stream, const TBitmap& bitmap, const BmpRowsDone& rowsDone) {
    // Goes through the BmpPicture overload, so both entry points share its error handling.
    WriteBmp(stream,
             BmpPicture{bitmap.Surface(), bitmap.PixelFormat(), bitmap.BitCount(), &bitmap.ColorTable()},
             rowsDone);
}

void WriteBmp(std::ostream& stream, const BmpPicture& picture, const BmpRowsDone& rowsDone) {
    try {
        bmp::WriteBmpChecked(stream, picture, rowsDone);
    } catch (const std::ios_base::failure& error) {
        bmp::Fail(std::string("The BMP file could not be written: ") + error.what());
    }
}

}  // namespace pixmerge
