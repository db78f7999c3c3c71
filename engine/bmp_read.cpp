// Reading Windows bitmap files: ReadBmp of bmp_file.h.
//
// Decisions where files leave the picture open:
// - Pixels that RLE data never reaches (delta jumps, early end-of-line or
//   end-of-bitmap) take colour table entry 0; RLE24 pictures have no table and
//   leave them black.
// - A palette index beyond the file's colour table shows entry 0.
// - A colour table shorter than the depth allows replaces only the first
//   entries of the depth's default table (TBitmap::SetColorTable).
// - Bit-field channels of up to 8 bits widen to 8 bits by repeating their bits
//   (so 5- and 6-bit values are exactly what 15- and 16-bit bitmaps keep);
//   wider channels are rounded to the nearest 8-bit value. Alpha is ignored.
// - Truncated pixel or RLE data is an error, not a partial picture.

#include "bmp_file.h"

#include "bitmap.h"
#include "bmp_layout.h"
#include "bmp_rle.h"
#include "little_endian.h"
#include "pixel_colors.h"
#include "pixel_memory.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <istream>
#include <limits>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace pixmerge {

namespace bmp {
namespace {

// The stream, with the position counted from the start of the file, and the
// file's size when the stream can tell it.
class Input {
public:
    explicit Input(std::istream& stream) : stream_(stream) {
        const std::istream::pos_type start = stream_.tellg();
        if (start == std::istream::pos_type(-1)) return;
        if (stream_.seekg(0, std::ios::end)) {
            const std::istream::pos_type end = stream_.tellg();
            if (end != std::istream::pos_type(-1) && end >= start) size_ = std::uint64_t(end - start);
        }
        stream_.clear();
        if (!stream_.seekg(start)) {
            stream_.clear();
            size_.reset();
        }
    }

    std::uint64_t Position() const { return position_; }
    std::optional<std::uint64_t> Size() const { return size_; }

    // Reads up to `bytes` and returns how many there were.
    std::size_t ReadSome(void* data, std::size_t bytes) {
        stream_.read(static_cast<char*>(data), std::streamsize(bytes));
        const auto got = std::size_t(stream_.gcount());
        position_ += got;
        return got;
    }

    void Read(void* data, std::size_t bytes, const char* what) {
        if (ReadSome(data, bytes) != bytes) Fail(std::string("The BMP file ends inside the ") + what + ".");
    }

    void SkipTo(std::uint64_t offset, const char* what) {
        while (position_ < offset) {
            const auto step = std::streamsize(std::min<std::uint64_t>(offset - position_, 1u << 30));
            stream_.ignore(step);
            position_ += std::uint64_t(stream_.gcount());
            if (stream_.gcount() != step) Fail(std::string("The BMP file ends before the ") + what + ".");
        }
    }

    // Everything from here to the end of the stream.
    std::vector<std::uint8_t> ReadRest() {
        std::vector<std::uint8_t> data;
        if (size_ && *size_ > position_) data.reserve(std::size_t(*size_ - position_));
        std::size_t got = 0;
        do {
            const std::size_t used = data.size();
            data.resize(used + (64u << 10));
            got = ReadSome(data.data() + used, 64u << 10);
            data.resize(used + got);
        } while (got != 0);
        return data;
    }

private:
    std::istream& stream_;
    std::uint64_t position_ = 0;
    std::optional<std::uint64_t> size_;
};

// ---- Headers ---------------------------------------------------------------

// What the headers say, before any check.
struct Header {
    std::uint32_t headerSize = 0;
    bool core = false;  // OS/2 1.x: 16-bit sizes, 3-byte colour table entries, no compression
    bool os2 = false;   // OS/2 2.x: compression 3 and 4 are Huffman 1-D and RLE24
    std::int64_t width = 0;
    std::int64_t height = 0;  // negative: rows top-down
    int planes = 0;
    int bitCount = 0;
    std::uint32_t compression = 0;
    std::uint32_t colorsUsed = 0;
    Masks masks{};  // red, green, blue
    bool hasMasks = false;
    std::uint64_t pixelOffset = 0;  // from the start of the file; 0 when not given
};

// The file header, or that of the first bitmap of an OS/2 bitmap array; returns the pixel data offset.
std::uint64_t ReadFileHeader(Input& in) {
    std::uint8_t fileHeader[kFileHeaderSize];
    const std::size_t got = in.ReadSome(fileHeader, 2);
    if (got == 0) Fail("The file is empty.");
    // An OS/2 bitmap array: the first bitmap's headers follow the array's own 14 bytes.
    if (got == 2 && fileHeader[0] == 'B' && fileHeader[1] == 'A') {
        in.Read(fileHeader, 12, "bitmap array header");
        in.Read(fileHeader, 2, "bitmap array header");
        if (fileHeader[0] != 'B' || fileHeader[1] != 'M')
            Fail("The OS/2 bitmap array does not start with a plain bitmap.");
    } else if (got != 2 || fileHeader[0] != 'B' || fileHeader[1] != 'M') {
        Fail("The file is not a BMP picture: it does not start with \"BM\".");
    }
    in.Read(fileHeader + 2, kFileHeaderSize - 2, "file header");
    return Get32LE(fileHeader + kPixelOffsetField);
}

Header ReadHeaders(Input& in) {
    Header header;
    header.pixelOffset = ReadFileHeader(in);

    std::uint8_t info[kMaxHeaderSize] = {};  // fields a short header lacks read as 0
    in.Read(info, 4, "info header");
    header.headerSize = Get32LE(info);
    const std::uint32_t size = header.headerSize;
    if (size != kCoreHeaderSize && (size < kOs2MinHeaderSize || size > kOs2MaxHeaderSize) &&
        size != kV4HeaderSize && size != kV5HeaderSize)
        Fail("The BMP info header size " + std::to_string(size) + " is not one of the known sizes.");
    in.Read(info + 4, size - 4, "info header");

    header.core = size == kCoreHeaderSize;
    header.os2 = !header.core && size <= kOs2MaxHeaderSize && size != kInfoHeaderSize &&
                 size != kV2HeaderSize && size != kV3HeaderSize;
    if (header.core) {
        header.width = Get16LE(info + kCoreWidthField);
        header.height = Get16LE(info + kCoreHeightField);
        header.planes = Get16LE(info + kCorePlanesField);
        header.bitCount = Get16LE(info + kCoreBitCountField);
        return header;
    }
    header.width = std::int32_t(Get32LE(info + kWidthField));
    header.height = std::int32_t(Get32LE(info + kHeightField));
    header.planes = Get16LE(info + kPlanesField);
    header.bitCount = Get16LE(info + kBitCountField);
    header.compression = Get32LE(info + kCompressionField);
    header.colorsUsed = Get32LE(info + kColorsUsedField);
    const bool bitFields =
        !header.os2 && (header.compression == kBiBitFields || header.compression == kBiAlphaBitFields);
    // A BITMAPINFOHEADER (the only one of these below kV2HeaderSize) is followed by the masks, with
    // alpha for the ALPHABITFIELDS code: they are read to where the later headers hold them.
    if (bitFields && size < kV2HeaderSize)
        in.Read(info + kMasksField, header.compression == kBiAlphaBitFields ? 16 : 12, "bit-field masks");
    if (bitFields) {
        const std::uint8_t* masks = info + kMasksField;
        header.masks = {Get32LE(masks), Get32LE(masks + 4), Get32LE(masks + 8)};
        header.hasMasks = true;
    }
    return header;
}

// ---- Checks of the headers -------------------------------------------------

enum class Coding { kPlain, kBitFields, kRle4, kRle8, kRle24 };

Coding CodingOf(const Header& header) {
    const std::uint32_t c = header.compression;
    if (header.os2) {
        if (c == kOs2Huffman1D) Fail("BMP files with OS/2 Huffman 1-D compression are not supported.");
        if (c == kOs2Rle24) return Coding::kRle24;
    } else {
        if (c == kBiBitFields || c == kBiAlphaBitFields) return Coding::kBitFields;
        if (c == kBiJpeg) Fail("BMP files with an embedded JPEG picture are not supported.");
        if (c == kBiPng) Fail("BMP files with an embedded PNG picture are not supported.");
    }
    if (c == kBiRgb) return Coding::kPlain;
    if (c == kBiRle8) return Coding::kRle8;
    if (c == kBiRle4) return Coding::kRle4;
    Fail("The BMP compression type " + std::to_string(c) + " is not known.");
}

void CheckDepth(const Header& header, Coding coding) {
    const int bits = header.bitCount;
    const auto need = [&](int wanted, const char* name) {
        if (bits != wanted)
            Fail(std::string(name) + " compression needs " + std::to_string(wanted) +
                 " bits per pixel, but the BMP header gives " + std::to_string(bits) + ".");
    };
    switch (coding) {
        case Coding::kRle4: need(4, "RLE4"); return;
        case Coding::kRle8: need(8, "RLE8"); return;
        case Coding::kRle24: need(24, "RLE24"); return;
        case Coding::kBitFields:
            if (bits != 16 && bits != 32)
                Fail("Bit-field BMP pictures have 16 or 32 bits per pixel, but the header gives " +
                     std::to_string(bits) + ".");
            return;
        case Coding::kPlain:
            if (bits != 1 && bits != 2 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32)
                Fail("BMP pictures with " + std::to_string(bits) + " bits per pixel are not supported.");
            return;
    }
}

// The picture the headers describe, checked: how its pixels are stored, its size, its row order.
struct Shape {
    Coding coding = Coding::kPlain;
    int bits = 0;
    std::int64_t width = 0;
    std::int64_t height = 0;
    bool topDown = false;

    bool Rle() const {
        return coding == Coding::kRle4 || coding == Coding::kRle8 || coding == Coding::kRle24;
    }
};

Shape CheckShape(const Header& header) {
    Shape shape;
    shape.coding = CodingOf(header);
    if (header.planes != 1)
        Fail("The BMP header gives " + std::to_string(header.planes) +
             " colour planes; a BMP picture has 1.");
    CheckDepth(header, shape.coding);
    shape.bits = header.bitCount;
    if (header.width <= 0)
        Fail("The BMP header gives a width of " + std::to_string(header.width) + " pixels.");
    if (header.height == 0 || header.height == std::numeric_limits<std::int32_t>::min())
        Fail("The BMP header gives a height of " + std::to_string(header.height) + " pixels.");
    shape.topDown = header.height < 0;
    shape.width = header.width;
    shape.height = shape.topDown ? -header.height : header.height;
    if (shape.Rle() && shape.topDown) Fail("An RLE-compressed BMP picture cannot be stored top-down.");
    return shape;
}

// ---- Bit fields ------------------------------------------------------------

// One colour channel of a 16- or 32-bit pixel: its mask and how its value widens to 8 bits.
class Channel {
public:
    Channel() = default;
    Channel(std::uint32_t mask, int bitCount, const char* name) : mask_(mask) {
        if (mask == 0) Fail(std::string("The BMP bit-field mask for ") + name + " is empty.");
        if (bitCount < 32 && (mask >> bitCount) != 0)
            Fail(std::string("The BMP bit-field mask for ") + name + " has bits beyond the " +
                 std::to_string(bitCount) + " bits of a pixel.");
        shift_ = std::countr_zero(mask);
        bits_ = std::popcount(mask);
        if (std::countr_one(mask >> shift_) != bits_)
            Fail(std::string("The BMP bit-field mask for ") + name + " is not one run of bits.");
        if (bits_ <= 16) {
            table_.resize(std::size_t(1) << bits_);
            for (std::uint32_t v = 0; v < table_.size(); ++v)
                table_[v] = Widen(v);
        }
    }

    std::uint8_t operator()(std::uint32_t pixel) const {
        const std::uint32_t value = (pixel & mask_) >> shift_;
        return bits_ <= 16 ? table_[value] : Widen(value);
    }

private:
    std::uint8_t Widen(std::uint32_t value) const {
        if (bits_ > 8) {
            const std::uint64_t max = (std::uint64_t(1) << bits_) - 1;
            return std::uint8_t((value * std::uint64_t(255) + max / 2) / max);
        }
        int repeated = 0, filled = 0;
        for (; filled < 8; filled += bits_)
            repeated = repeated << bits_ | int(value);
        return std::uint8_t(repeated >> (filled - 8));
    }

    std::uint32_t mask_ = 0;
    int shift_ = 0;
    int bits_ = 0;
    std::vector<std::uint8_t> table_;
};

using Channels = std::array<Channel, 3>;  // red, green, blue

// The masks of 16- and 32-bit pixels: the header's, else the usual ones.
Masks MasksOf(const Header& header) {
    if (!header.hasMasks && header.bitCount == 16) return k555Masks;
    if (!header.hasMasks && header.bitCount == 32) return k888Masks;
    return header.masks;
}

// The channels of 16- and 32-bit pixels; none for other depths.
Channels ChannelsOf(const Masks& masks, int bits) {
    if (bits != 16 && bits != 32) return {};
    Channels channels{Channel(masks[0], bits, "red"), Channel(masks[1], bits, "green"),
                      Channel(masks[2], bits, "blue")};
    if ((masks[0] & masks[1]) | (masks[0] & masks[2]) | (masks[1] & masks[2]))
        Fail("The BMP bit-field masks of red, green and blue overlap.");
    return channels;
}

// ---- Colour table ----------------------------------------------------------

// The colour table of a palette picture (empty for other depths), and where the pixels start.
struct ColorTable {
    std::vector<TRGBQuad> entries;
    std::uint64_t pixelOffset = 0;
};

// Reads the colour table that follows the headers. A file that gives no pixel offset has
// its pixels right after the table; one that does may leave room for fewer entries than
// the depth allows, which makes the table short unless the header states its length.
ColorTable ReadColorTable(Input& in, const Header& header, int bits) {
    const std::uint64_t headerEnd = in.Position();
    const std::optional<std::uint64_t> fileSize = in.Size();
    std::uint64_t offset = header.pixelOffset;
    if (offset != 0 && offset < headerEnd)
        Fail("The BMP pixel data offset " + std::to_string(offset) + " points into the header.");
    std::vector<TRGBQuad> entries;
    if (bits <= 8) {
        const std::uint64_t entrySize = header.core ? 3 : 4;
        const bool stated = !header.core && header.colorsUsed != 0;
        std::uint64_t count = stated ? header.colorsUsed : 1u << bits;
        if (offset != 0 && count * entrySize > offset - headerEnd) {
            if (stated)
                Fail("The BMP colour table of " + std::to_string(count) +
                     " entries does not fit before the pixel data at offset " + std::to_string(offset) + ".");
            count = (offset - headerEnd) / entrySize;  // a short table, as some OS/2 files have
        }
        if (count == 0) Fail("The BMP file has no colour table.");
        if (offset == 0) offset = headerEnd + count * entrySize;
        if (fileSize && headerEnd + count * entrySize > *fileSize)
            Fail("The BMP file ends inside its colour table of " + std::to_string(count) + " entries.");
        entries.resize(std::size_t(std::min<std::uint64_t>(count, 1u << bits)));
        for (TRGBQuad& entry : entries) {
            std::uint8_t bgr[4];
            in.Read(bgr, std::size_t(entrySize), "colour table");
            entry = {bgr[0], bgr[1], bgr[2], 0};
        }
    } else if (offset == 0) {
        offset = headerEnd + std::uint64_t(header.colorsUsed) * 4;
    }
    if (fileSize && offset > *fileSize)
        Fail("The BMP pixel data offset " + std::to_string(offset) + " lies past the end of the " +
             std::to_string(*fileSize) + "-byte file.");
    return {std::move(entries), offset};
}

// ---- Sizes -----------------------------------------------------------------
// Checked before anything is allocated.

// Plain pixel data must fit in the file. The fields are 32-bit, so the row size
// (below 2^34) times the height (below 2^31) cannot overflow 64 bits.
void CheckPixelDataFits(const Shape& shape, std::uint64_t offset, std::optional<std::uint64_t> fileSize) {
    const std::uint64_t dataBytes =
        RowBytes(shape.bits, std::uint64_t(shape.width)) * std::uint64_t(shape.height);
    if (!shape.Rle() && fileSize && dataBytes > *fileSize - offset)
        Fail("The BMP header claims a " + SizeText(shape.width, shape.height) + " picture at " +
             std::to_string(shape.bits) + " bits per pixel, which needs " + std::to_string(dataBytes) +
             " bytes of pixel data, from a " + std::to_string(*fileSize) + "-byte file.");
}

// RLE data, from here to the end of the file.
std::vector<std::uint8_t> ReadRleData(Input& in, const Shape& shape) {
    std::vector<std::uint8_t> data = in.ReadRest();
    CheckRleDataSize(shape.width, shape.height, data.size());
    return data;
}

// ---- Pixels ----------------------------------------------------------------

struct Format {
    TPixelFormat format = TPixelFormat::pf24bit;
    int customBits = 0;  // for pfCustom
};

Format FormatOf(int bitCount, const Masks& masks) {
    switch (bitCount) {
        case 1: return {TPixelFormat::pf1bit};
        case 4: return {TPixelFormat::pf4bit};
        case 8: return {TPixelFormat::pf8bit};
        case 16:
            if (masks == k555Masks) return {TPixelFormat::pf15bit};
            if (masks == k565Masks) return {TPixelFormat::pf16bit};
            return {TPixelFormat::pfCustom, 16};
        case 24: return {TPixelFormat::pf24bit};
        case 32:
            if (masks == k888Masks) return {TPixelFormat::pf32bit};
            return {TPixelFormat::pfCustom, 32};
        default: return {TPixelFormat::pfCustom, bitCount};
    }
}

// Gives the bitmap the format, the colour table and the size of the picture. It starts
// afresh, as a new bitmap would (the format setters keep a table when the bit count
// stays), and keeps only its transparency settings, which a file does not hold.
void PrepareBitmap(TBitmap& bitmap, Format format, const std::vector<TRGBQuad>& table, int width,
                   int height) {
    const bool transparent = bitmap.Transparent();
    const TColor transparentColor = bitmap.TransparentColor();
    const TBitmap blank;
    bitmap.Assign(&blank);
    bitmap.SetTransparent(transparent);
    bitmap.SetTransparentColor(transparentColor);
    if (format.format == TPixelFormat::pfCustom)
        bitmap.SetCustomFormat(format.customBits);
    else
        bitmap.SetPixelFormat(format.format);
    if (!table.empty()) bitmap.SetColorTable(table.data(), int(table.size()));
    bitmap.SetSize(width, height);
}

// Palette indices through the bitmap's table, so that every pixel is one of its colours;
// indices beyond the file's table of fileEntries show entry 0.
Palette PaletteOf(const TBitmap& bitmap, std::size_t fileEntries) {
    Palette palette{};
    const std::vector<TRGBQuad>& colors = bitmap.ColorTable();
    for (std::size_t i = 0; i < palette.size() && !colors.empty(); ++i)
        palette[i] = colors[i < fileEntries ? i : 0];
    return palette;
}

// Expands a row of 1-, 2-, 4- or 8-bit palette indices.
void ExpandIndices(const std::uint8_t* in, int width, int bits, const Palette& palette, std::uint8_t* out) {
    if (bits == 8) {
        for (int x = 0; x < width; ++x)
            PutColor(out + 3 * x, palette[in[x]]);
        return;
    }
    const int perByte = 8 / bits;
    const unsigned mask = (1u << bits) - 1;
    for (int x = 0; x < width; ++x) {
        const int shift = 8 - bits * (x % perByte + 1);
        PutColor(out + 3 * x, palette[(in[x / perByte] >> shift) & mask]);
    }
}

void ExpandFields(const std::uint8_t* in, int width, int bits, const Channels& rgb, std::uint8_t* out) {
    for (int x = 0; x < width; ++x, out += 3) {
        const std::uint32_t v = bits == 16 ? Get16LE(in + 2 * x) : Get32LE(in + 4 * x);
        out[0] = rgb[2](v);
        out[1] = rgb[1](v);
        out[2] = rgb[0](v);
    }
}

// Rows of palette indices or bit fields, expanded one by one.
void ReadPackedRows(Input& in, const Shape& shape, const Palette& palette, const Channels& channels,
                    TBitmap& bitmap, const BmpRowsDone& rowsDone) {
    const int w = bitmap.Width(), h = bitmap.Height();
    std::vector<std::uint8_t> buffer(static_cast<std::size_t>(RowBytes(shape.bits, std::uint64_t(w))));
    for (int i = 0; i < h; ++i) {
        std::uint8_t* row = bitmap.ScanLine(shape.topDown ? i : h - 1 - i);
        in.Read(buffer.data(), buffer.size(), "pixel data");
        if (shape.bits <= 8)
            ExpandIndices(buffer.data(), w, shape.bits, palette, row);
        else
            ExpandFields(buffer.data(), w, shape.bits, channels, row);
        ReportRows(rowsDone, i + 1, h);
    }
}

// A 24-bit file row is a surface row, padding included. The rows are read in chunks
// of about kChunkBytes (a read per row costs twice as much): top-down files straight
// into place, bottom-up ones through a buffer small enough to stay in the cache.
void Read24BitRows(Input& in, TBitmap& bitmap, bool topDown, const BmpRowsDone& rowsDone) {
    const int height = bitmap.Height();
    const std::size_t stride = std::size_t(bitmap.Stride());
    const std::size_t pixelBytes = 3 * std::size_t(bitmap.Width());
    const int chunkRows = int(std::clamp<std::size_t>(kChunkBytes / stride, 1, std::size_t(height)));
    std::vector<std::uint8_t> buffer(topDown ? 0 : std::size_t(chunkRows) * stride);
    for (int first = 0; first < height; first += chunkRows) {
        const int rows = std::min(chunkRows, height - first);
        if (topDown)
            in.Read(bitmap.ScanLine(first), std::size_t(rows) * stride, "pixel data");
        else
            in.Read(buffer.data(), std::size_t(rows) * stride, "pixel data");
        for (int i = 0; i < rows; ++i) {
            std::uint8_t* row = bitmap.ScanLine(topDown ? first + i : height - 1 - first - i);
            if (!topDown) std::memcpy(row, buffer.data() + std::size_t(i) * stride, stride);
            std::memset(row + pixelBytes, 0, stride - pixelBytes);  // the file's padding may be anything
            ReportRows(rowsDone, first + i + 1, height);
        }
    }
}

// Fills the prepared bitmap; bad pixel data leaves it empty.
void ReadPixels(Input& in, const Shape& shape, const Channels& channels,
                const std::vector<std::uint8_t>& rleData, std::size_t fileEntries, TBitmap& bitmap,
                const BmpRowsDone& rowsDone) {
    const Palette palette = PaletteOf(bitmap, fileEntries);
    try {
        if (shape.Rle())
            ReadRlePixels(rleData, shape.bits, palette, bitmap, rowsDone);
        else if (shape.bits == 24)
            Read24BitRows(in, bitmap, shape.topDown, rowsDone);
        else
            ReadPackedRows(in, shape, palette, channels, bitmap, rowsDone);
    } catch (...) {
        bitmap.SetSize(0, 0);
        throw;
    }
}

void ReadBmpChecked(std::istream& stream, TBitmap& bitmap, const BmpRowsDone& rowsDone) {
    Input in(stream);
    const Header header = ReadHeaders(in);
    const Shape shape = CheckShape(header);
    const Masks masks = MasksOf(header);
    const Channels channels = ChannelsOf(masks, shape.bits);
    const ColorTable table = ReadColorTable(in, header, shape.bits);
    CheckPixelDataFits(shape, table.pixelOffset, in.Size());
    in.SkipTo(table.pixelOffset, "pixel data");
    const std::vector<std::uint8_t> rleData =
        shape.Rle() ? ReadRleData(in, shape) : std::vector<std::uint8_t>{};
    CheckedPictureBytes(shape.width, shape.height);  // beyond this machine's memory: EOutOfResources
    PrepareBitmap(bitmap, FormatOf(shape.bits, masks), table.entries, int(shape.width), int(shape.height));
    ReadPixels(in, shape, channels, rleData, table.entries.size(), bitmap, rowsDone);
}

}  // namespace
}  // namespace bmp

void ReadBmp(std::istream& stream, TBitmap& bitmap, const BmpRowsDone& rowsDone) {
    // The reader checks every count itself; a stream that throws on failure would
    // stop it at the first probe (seeking a pipe, reading RLE data up to the end).
    class QuietStream {
    public:
        explicit QuietStream(std::istream& s) : stream_(s), mask_(s.exceptions()) {
            stream_.exceptions(std::ios::goodbit);
        }
        ~QuietStream() {
            try {
                stream_.exceptions(mask_);
            } catch (const std::ios_base::failure&) {
                // The mask is back; the state says what happened.
            }
        }

    private:
        std::istream& stream_;
        std::ios::iostate mask_;
    } quiet(stream);
    bmp::ReadBmpChecked(stream, bitmap, rowsDone);
}

}  // namespace pixmerge
