#include "bmp_file.h"

#include "bitmap.h"
#include "canvas.h"
#include "errors.h"
#include "pixel_memory.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <istream>
#include <limits>
#include <optional>
#include <ostream>
#include <string>
#include <unordered_map>
#include <vector>

namespace pixmerge {

namespace {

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

constexpr std::uint64_t kFileHeaderSize = 14;
constexpr std::uint32_t kInfoHeaderSize = 40;
constexpr std::uint32_t kCoreHeaderSize = 12;
constexpr std::uint32_t kMaxHeaderSize = 124;
constexpr std::uint32_t kPixelsPerMetre = 2835;  // 72 dpi
constexpr std::size_t kChunkBytes = 256 << 10;

// RLE data can leave any part of a picture to its default colour, so its size
// does not bound the picture's. A picture of up to kRleFreePixels is always
// accepted; a larger one needs at least one byte of data per kRlePixelsPerByte
// pixels (plain runs make at most 127.5 pixels per byte).
constexpr std::uint64_t kRleFreePixels = 1u << 22;
constexpr std::uint64_t kRlePixelsPerByte = 1024;

enum class Coding { kPlain, kBitFields, kRle4, kRle8, kRle24 };

[[noreturn]] void Fail(const std::string& message) {
    throw EInvalidGraphic(message);
}

std::string SizeText(std::int64_t width, std::int64_t height) {
    return std::to_string(width) + " x " + std::to_string(height);
}

std::uint16_t U16(const std::uint8_t* p) {
    return std::uint16_t(p[0] | p[1] << 8);
}
std::uint32_t U32(const std::uint8_t* p) {
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
           std::uint32_t(p[3]) << 24;
}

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
    std::array<std::uint32_t, 3> masks{};  // red, green, blue
    bool hasMasks = false;
    std::uint64_t pixelOffset = 0;  // from the start of the file; 0 when not given
};

Header ReadHeaders(Input& in) {
    Header header;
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
    header.pixelOffset = U32(fileHeader + 10);

    std::uint8_t info[kMaxHeaderSize] = {};  // fields a short header lacks read as 0
    in.Read(info, 4, "info header");
    header.headerSize = U32(info);
    const std::uint32_t size = header.headerSize;
    if (size != kCoreHeaderSize && (size < 16 || size > 64) && size != 108 && size != 124)
        Fail("The BMP info header size " + std::to_string(size) + " is not one of the known sizes.");
    in.Read(info + 4, size - 4, "info header");

    header.core = size == kCoreHeaderSize;
    header.os2 = !header.core && size <= 64 && size != kInfoHeaderSize && size != 52 && size != 56;
    if (header.core) {
        header.width = U16(info + 4);
        header.height = U16(info + 6);
        header.planes = U16(info + 8);
        header.bitCount = U16(info + 10);
        return header;
    }
    header.width = std::int32_t(U32(info + 4));
    header.height = std::int32_t(U32(info + 8));
    header.planes = U16(info + 12);
    header.bitCount = U16(info + 14);
    header.compression = U32(info + 16);
    header.colorsUsed = U32(info + 32);
    const bool bitFields = !header.os2 && (header.compression == 3 || header.compression == 6);
    if (bitFields && size >= 52) {
        header.masks = {U32(info + 40), U32(info + 44), U32(info + 48)};
        header.hasMasks = true;
    } else if (bitFields) {
        // BITMAPINFOHEADER: the masks follow it (with alpha for the ALPHABITFIELDS code).
        std::uint8_t masks[16];
        in.Read(masks, header.compression == 6 ? 16 : 12, "bit-field masks");
        header.masks = {U32(masks), U32(masks + 4), U32(masks + 8)};
        header.hasMasks = true;
    }
    return header;
}

Coding CodingOf(const Header& header) {
    const std::uint32_t c = header.compression;
    if (header.os2) {
        if (c == 3) Fail("BMP files with OS/2 Huffman 1-D compression are not supported.");
        if (c == 4) return Coding::kRle24;
    } else {
        if (c == 3 || c == 6) return Coding::kBitFields;
        if (c == 4) Fail("BMP files with an embedded JPEG picture are not supported.");
        if (c == 5) Fail("BMP files with an embedded PNG picture are not supported.");
    }
    if (c == 0) return Coding::kPlain;
    if (c == 1) return Coding::kRle8;
    if (c == 2) return Coding::kRle4;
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

struct Format {
    TPixelFormat format = TPixelFormat::pf24bit;
    int customBits = 0;  // for pfCustom
};

Format FormatOf(int bitCount, const std::array<std::uint32_t, 3>& masks) {
    using M = std::array<std::uint32_t, 3>;
    switch (bitCount) {
        case 1: return {TPixelFormat::pf1bit};
        case 4: return {TPixelFormat::pf4bit};
        case 8: return {TPixelFormat::pf8bit};
        case 16:
            if (masks == M{0x7C00, 0x3E0, 0x1F}) return {TPixelFormat::pf15bit};
            if (masks == M{0xF800, 0x7E0, 0x1F}) return {TPixelFormat::pf16bit};
            return {TPixelFormat::pfCustom, 16};
        case 24: return {TPixelFormat::pf24bit};
        case 32:
            if (masks == M{0xFF0000, 0xFF00, 0xFF}) return {TPixelFormat::pf32bit};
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

void PutPixel(std::uint8_t* p, const TfcPixel& pixel) {
    std::memcpy(p, &pixel, 3);
}

// Expands a row of 1-, 2-, 4- or 8-bit palette indices.
void ExpandIndices(const std::uint8_t* in, int width, int bits, const TfcPixel* lut, std::uint8_t* out) {
    if (bits == 8) {
        for (int x = 0; x < width; ++x)
            PutPixel(out + 3 * x, lut[in[x]]);
        return;
    }
    const int perByte = 8 / bits;
    const unsigned mask = (1u << bits) - 1;
    for (int x = 0; x < width; ++x) {
        const int shift = 8 - bits * (x % perByte + 1);
        PutPixel(out + 3 * x, lut[(in[x / perByte] >> shift) & mask]);
    }
}

void ExpandFields(const std::uint8_t* in, int width, int bits, const std::array<Channel, 3>& rgb,
                  std::uint8_t* out) {
    for (int x = 0; x < width; ++x, out += 3) {
        const std::uint32_t v = bits == 16 ? U16(in + 2 * x) : U32(in + 4 * x);
        out[0] = rgb[2](v);
        out[1] = rgb[1](v);
        out[2] = rgb[0](v);
    }
}

// A 24-bit file row is a surface row, padding included. The rows are read in chunks
// of about kChunkBytes (a read per row costs twice as much): top-down files straight
// into place, bottom-up ones through a buffer small enough to stay in the cache.
void Read24BitRows(Input& in, TBitmap& bitmap, bool topDown) {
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
        }
    }
}

// Decodes RLE4, RLE8 or RLE24 data into a bottom-up picture filled beforehand with the skip colour.
void DecodeRle(const std::vector<std::uint8_t>& data, Coding coding, const TfcPixel* lut, TBitmap& bitmap) {
    const int width = bitmap.Width(), height = bitmap.Height();
    const std::size_t size = data.size();
    std::size_t pos = 0;
    int x = 0, y = 0;
    const auto need = [&](std::size_t bytes) {
        if (size - pos < bytes) Fail("The BMP RLE data ends before its end-of-bitmap code.");
    };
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
            if (coding == Coding::kRle24) {
                need(2);
                const TfcPixel pixel{std::uint8_t(code), data[pos], data[pos + 1]};
                pos += 2;
                std::uint8_t* p = target(count);
                for (int i = 0; i < count; ++i)
                    PutPixel(p + 3 * i, pixel);
            } else if (coding == Coding::kRle8) {
                std::uint8_t* p = target(count);
                for (int i = 0; i < count; ++i)
                    PutPixel(p + 3 * i, lut[code]);
            } else {
                std::uint8_t* p = target(count);
                for (int i = 0; i < count; ++i)
                    PutPixel(p + 3 * i, lut[i % 2 == 0 ? code >> 4 : code & 15]);
            }
        } else if (code == 0) {  // end of line
            x = 0;
            if (++y > height)
                Fail("The BMP RLE data has more rows than the picture's " + std::to_string(height) + ".");
        } else if (code == 1) {  // end of bitmap
            return;
        } else if (code == 2) {  // move right and up
            need(2);
            x += data[pos];
            y += data[pos + 1];
            pos += 2;
            if (x > width || y > height)
                Fail("The BMP RLE data moves outside the " + SizeText(width, height) + " picture.");
        } else {  // `code` pixels given one by one, padded to an even number of bytes
            const std::size_t bytes = coding == Coding::kRle4   ? std::size_t(code + 1) / 2
                                      : coding == Coding::kRle8 ? std::size_t(code)
                                                                : std::size_t(code) * 3;
            need(bytes + bytes % 2);
            const std::uint8_t* in = data.data() + pos;
            std::uint8_t* p = target(code);
            for (int i = 0; i < code; ++i) {
                if (coding == Coding::kRle24)
                    PutPixel(p + 3 * i, TfcPixel{in[3 * i], in[3 * i + 1], in[3 * i + 2]});
                else if (coding == Coding::kRle8)
                    PutPixel(p + 3 * i, lut[in[i]]);
                else
                    PutPixel(p + 3 * i, lut[i % 2 == 0 ? in[i / 2] >> 4 : in[i / 2] & 15]);
            }
            pos += bytes + bytes % 2;
        }
    }
}

void ReadBmpChecked(std::istream& stream, TBitmap& bitmap) {
    Input in(stream);
    const Header header = ReadHeaders(in);
    const Coding coding = CodingOf(header);
    if (header.planes != 1)
        Fail("The BMP header gives " + std::to_string(header.planes) +
             " colour planes; a BMP picture has 1.");
    CheckDepth(header, coding);
    if (header.width <= 0)
        Fail("The BMP header gives a width of " + std::to_string(header.width) + " pixels.");
    if (header.height == 0 || header.height == std::numeric_limits<std::int32_t>::min())
        Fail("The BMP header gives a height of " + std::to_string(header.height) + " pixels.");
    const bool topDown = header.height < 0;
    const std::int64_t width = header.width, height = topDown ? -header.height : header.height;
    const bool rle = coding == Coding::kRle4 || coding == Coding::kRle8 || coding == Coding::kRle24;
    if (rle && topDown) Fail("An RLE-compressed BMP picture cannot be stored top-down.");

    const int bits = header.bitCount;
    std::array<std::uint32_t, 3> masks = header.masks;
    if (!header.hasMasks && bits == 16) masks = {0x7C00, 0x3E0, 0x1F};
    if (!header.hasMasks && bits == 32) masks = {0xFF0000, 0xFF00, 0xFF};
    std::array<Channel, 3> channels;
    if (bits == 16 || bits == 32) {
        channels = {Channel(masks[0], bits, "red"), Channel(masks[1], bits, "green"),
                    Channel(masks[2], bits, "blue")};
        if ((masks[0] & masks[1]) | (masks[0] & masks[2]) | (masks[1] & masks[2]))
            Fail("The BMP bit-field masks of red, green and blue overlap.");
    }

    // The colour table, and where the pixels start.
    const std::uint64_t headerEnd = in.Position();
    const std::optional<std::uint64_t> fileSize = in.Size();
    std::uint64_t offset = header.pixelOffset;
    if (offset != 0 && offset < headerEnd)
        Fail("The BMP pixel data offset " + std::to_string(offset) + " points into the header.");
    std::vector<TRGBQuad> table;
    if (bits <= 8) {
        const std::uint64_t entrySize = header.core ? 3 : 4;
        const bool stated = !header.core && header.colorsUsed != 0;
        std::uint64_t entries = stated ? header.colorsUsed : 1u << bits;
        if (offset != 0 && entries * entrySize > offset - headerEnd) {
            if (stated)
                Fail("The BMP colour table of " + std::to_string(entries) +
                     " entries does not fit before the pixel data at offset " + std::to_string(offset) + ".");
            entries = (offset - headerEnd) / entrySize;  // a short table, as some OS/2 files have
        }
        if (entries == 0) Fail("The BMP file has no colour table.");
        if (offset == 0) offset = headerEnd + entries * entrySize;
        if (fileSize && headerEnd + entries * entrySize > *fileSize)
            Fail("The BMP file ends inside its colour table of " + std::to_string(entries) + " entries.");
        table.resize(std::size_t(std::min<std::uint64_t>(entries, 1u << bits)));
        for (TRGBQuad& entry : table) {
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

    // Sizes, checked before anything is allocated. The fields are 32-bit, so the row size
    // (below 2^34) times the height (below 2^31) cannot overflow 64 bits.
    const std::uint64_t stride = (std::uint64_t(bits) * std::uint64_t(width) + 31) / 32 * 4;
    const std::uint64_t dataBytes = stride * std::uint64_t(height);
    if (!rle && fileSize && dataBytes > *fileSize - offset)
        Fail("The BMP header claims a " + SizeText(width, height) + " picture at " + std::to_string(bits) +
             " bits per pixel, which needs " + std::to_string(dataBytes) + " bytes of pixel data, from a " +
             std::to_string(*fileSize) + "-byte file.");
    in.SkipTo(offset, "pixel data");
    std::vector<std::uint8_t> rleData;
    if (rle) {
        rleData = in.ReadRest();
        const std::uint64_t pixels = std::uint64_t(width) * std::uint64_t(height);
        if (pixels > std::max(kRleFreePixels, kRlePixelsPerByte * rleData.size()))
            Fail("The BMP header claims a " + SizeText(width, height) + " picture from only " +
                 std::to_string(rleData.size()) + " bytes of RLE data.");
    }
    CheckedPictureBytes(width, height);  // beyond this machine's memory: EOutOfResources

    PrepareBitmap(bitmap, FormatOf(bits, masks), table, int(width), int(height));
    // Palette indices through the bitmap's table, so that every pixel is one of its colours.
    std::array<TfcPixel, 256> lut{};
    const std::vector<TRGBQuad>& colors = bitmap.ColorTable();
    for (std::size_t i = 0; i < lut.size() && !colors.empty(); ++i) {
        const TRGBQuad& q = colors[i < table.size() ? i : 0];
        lut[i] = {q.Blue, q.Green, q.Red};
    }
    try {
        const int w = int(width), h = int(height);
        if (rle) {
            for (int y = 0; y < h; ++y) {
                std::uint8_t* row = bitmap.ScanLine(y);
                for (int x = 0; x < w; ++x)
                    PutPixel(row + 3 * x, lut[0]);
            }
            DecodeRle(rleData, coding, lut.data(), bitmap);
            return;
        }
        if (bits == 24) {
            Read24BitRows(in, bitmap, topDown);
            return;
        }
        std::vector<std::uint8_t> buffer(static_cast<std::size_t>(stride));
        for (int i = 0; i < h; ++i) {
            std::uint8_t* row = bitmap.ScanLine(topDown ? i : h - 1 - i);
            in.Read(buffer.data(), buffer.size(), "pixel data");
            if (bits <= 8)
                ExpandIndices(buffer.data(), w, bits, lut.data(), row);
            else
                ExpandFields(buffer.data(), w, bits, channels, row);
        }
    } catch (...) {
        bitmap.SetSize(0, 0);
        throw;
    }
}

// ---- Writing ---------------------------------------------------------------

struct Layout {
    int bitCount = 24;
    bool fiveSixFive = false;  // 16 bits as 5-6-5 bit fields, else 5-5-5
    std::vector<TRGBQuad> table;
};

Layout LayoutOf(const BmpPicture& picture) {
    Layout layout;
    switch (picture.format) {
        case TPixelFormat::pf1bit: layout.bitCount = 1; break;
        case TPixelFormat::pf4bit: layout.bitCount = 4; break;
        case TPixelFormat::pf8bit: layout.bitCount = 8; break;
        case TPixelFormat::pf15bit: layout.bitCount = 16; break;
        case TPixelFormat::pf16bit:
            layout.bitCount = 16;
            layout.fiveSixFive = true;
            break;
        case TPixelFormat::pfDevice:
        case TPixelFormat::pf24bit: layout.bitCount = 24; break;
        case TPixelFormat::pf32bit: layout.bitCount = 32; break;
        case TPixelFormat::pfCustom: {
            // The nearest depth that other programs read: 2 bits as 4 with the 4-entry table,
            // other 16-bit layouts as 5-5-5 (what the bitmap keeps of them).
            const int bits = picture.bitCount;
            layout.bitCount = bits <= 0    ? 24
                              : bits <= 1  ? 1
                              : bits <= 4  ? 4
                              : bits <= 8  ? 8
                              : bits <= 16 ? 16
                              : bits <= 24 ? 24
                                           : 32;
            break;
        }
    }
    if (layout.bitCount <= 8) {
        if (picture.colorTable) layout.table = *picture.colorTable;
        if (layout.table.empty() || layout.table.size() > (1u << layout.bitCount))
            layout.table = DefaultColorTable(layout.bitCount);
    }
    return layout;
}

// Palette index of a pixel: the first exact match in the table, else the nearest colour.
class PaletteIndex {
public:
    explicit PaletteIndex(const std::vector<TRGBQuad>& table) {
        for (const TRGBQuad& q : table)
            colors_.push_back(RGB(q.Red, q.Green, q.Blue));
        for (std::size_t i = colors_.size(); i-- > 0;)
            known_[Key(table[i].Blue, table[i].Green, table[i].Red)] = std::uint8_t(i);
    }

    std::uint8_t operator()(const std::uint8_t* bgr) {
        const std::uint32_t key = Key(bgr[0], bgr[1], bgr[2]);
        if (key == lastKey_) return lastIndex_;
        auto found = known_.find(key);
        if (found == known_.end())
            found =
                known_.emplace(key, std::uint8_t(NearestColorIndex(colors_, bgr[2], bgr[1], bgr[0]))).first;
        lastKey_ = key;
        lastIndex_ = found->second;
        return lastIndex_;
    }

private:
    static std::uint32_t Key(std::uint8_t b, std::uint8_t g, std::uint8_t r) {
        return b | g << 8 | std::uint32_t(r) << 16;
    }

    std::vector<TColor> colors_;
    std::unordered_map<std::uint32_t, std::uint8_t> known_;
    std::uint32_t lastKey_ = 0xFFFFFFFFu;
    std::uint8_t lastIndex_ = 0;
};

void Put16(std::vector<std::uint8_t>& out, std::uint32_t value) {
    out.push_back(std::uint8_t(value));
    out.push_back(std::uint8_t(value >> 8));
}

void Put32(std::vector<std::uint8_t>& out, std::uint32_t value) {
    Put16(out, value & 0xFFFF);
    Put16(out, value >> 16);
}

void Write(std::ostream& stream, const void* data, std::size_t bytes) {
    if (!stream.write(static_cast<const char*>(data), std::streamsize(bytes)))
        Fail("The BMP file could not be written.");
}

void WriteBmpChecked(std::ostream& stream, const BmpPicture& picture) {
    if (picture.pixels.empty()) Fail("An empty picture cannot be stored as a BMP file.");
    const Layout layout = LayoutOf(picture);
    const int width = picture.pixels.width, height = picture.pixels.height;
    const std::uint64_t stride = (std::uint64_t(layout.bitCount) * std::uint64_t(width) + 31) / 32 * 4;
    const std::uint64_t imageBytes = stride * std::uint64_t(height);
    const std::uint64_t maskBytes = layout.fiveSixFive ? 12 : 0;
    const std::uint64_t offset = kFileHeaderSize + kInfoHeaderSize + maskBytes + 4 * layout.table.size();
    if (offset + imageBytes > std::numeric_limits<std::uint32_t>::max())
        Fail("A " + SizeText(width, height) + " picture is too large for a BMP file.");

    std::vector<std::uint8_t> head;
    head.reserve(std::size_t(offset));
    head.push_back('B');
    head.push_back('M');
    Put32(head, std::uint32_t(offset + imageBytes));
    Put32(head, 0);  // reserved
    Put32(head, std::uint32_t(offset));
    Put32(head, kInfoHeaderSize);
    Put32(head, std::uint32_t(width));
    Put32(head, std::uint32_t(height));  // positive: rows bottom-up
    Put16(head, 1);                      // planes
    Put16(head, std::uint32_t(layout.bitCount));
    Put32(head, layout.fiveSixFive ? 3 : 0);  // BI_BITFIELDS or BI_RGB
    Put32(head, std::uint32_t(imageBytes));
    Put32(head, kPixelsPerMetre);
    Put32(head, kPixelsPerMetre);
    Put32(head, std::uint32_t(layout.table.size()));  // colours used
    Put32(head, 0);                                   // colours important: all
    if (layout.fiveSixFive) {
        Put32(head, 0xF800);
        Put32(head, 0x07E0);
        Put32(head, 0x001F);
    }
    for (const TRGBQuad& q : layout.table) {
        head.insert(head.end(), {q.Blue, q.Green, q.Red, 0});
    }
    Write(stream, head.data(), head.size());

    const std::size_t rowBytes = std::size_t(stride);
    if (layout.bitCount == 24) {
        // A surface row has the file's stride and zero padding: rows go out as they are,
        // gathered bottom-up into chunks (a write per row costs more than the copy).
        const int chunkRows = int(std::clamp<std::size_t>(kChunkBytes / rowBytes, 1, std::size_t(height)));
        std::vector<std::uint8_t> chunk(std::size_t(chunkRows) * rowBytes);
        for (int first = height - 1; first >= 0; first -= chunkRows) {
            const int rows = std::min(chunkRows, first + 1);
            for (int i = 0; i < rows; ++i)
                std::memcpy(chunk.data() + std::size_t(i) * rowBytes, picture.pixels.row(first - i),
                            rowBytes);
            Write(stream, chunk.data(), std::size_t(rows) * rowBytes);
        }
        return;
    }
    std::vector<std::uint8_t> row(rowBytes);
    std::optional<PaletteIndex> index;
    if (layout.bitCount <= 8) index.emplace(layout.table);
    for (int y = height - 1; y >= 0; --y) {
        const std::uint8_t* p = picture.pixels.row(y);
        std::fill(row.begin(), row.end(), 0);
        std::uint8_t* out = row.data();
        switch (layout.bitCount) {
            case 1:
            case 4:
            case 8: {
                const int bits = layout.bitCount, perByte = 8 / bits;
                for (int x = 0; x < width; ++x, p += 3)
                    out[x / perByte] |= std::uint8_t((*index)(p) << (8 - bits * (x % perByte + 1)));
                break;
            }
            case 16:
                for (int x = 0; x < width; ++x, p += 3) {
                    const std::uint32_t v = layout.fiveSixFive
                                                ? (p[2] >> 3) << 11 | (p[1] >> 2) << 5 | p[0] >> 3
                                                : (p[2] >> 3) << 10 | (p[1] >> 3) << 5 | p[0] >> 3;
                    out[2 * x] = std::uint8_t(v);
                    out[2 * x + 1] = std::uint8_t(v >> 8);
                }
                break;
            case 32:
                for (int x = 0; x < width; ++x, p += 3)
                    std::memcpy(out + 4 * x, p, 3);
                break;
        }
        Write(stream, row.data(), rowBytes);
    }
}

}  // namespace

void ReadBmp(std::istream& stream, TBitmap& bitmap) {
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
    ReadBmpChecked(stream, bitmap);
}

void WriteBmp(std::ostream& stream, const TBitmap& bitmap) {
    WriteBmp(stream,
             BmpPicture{bitmap.Surface(), bitmap.PixelFormat(), bitmap.BitCount(), &bitmap.ColorTable()});
}

void WriteBmp(std::ostream& stream, const BmpPicture& picture) {
    try {
        WriteBmpChecked(stream, picture);
    } catch (const std::ios_base::failure& error) {
        Fail(std::string("The BMP file could not be written: ") + error.what());
    }
}

}  // namespace pixmerge
