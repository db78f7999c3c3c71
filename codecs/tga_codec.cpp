// TGA (Truevision Targa) pictures, read and written by hand.
//
// An 18-byte header, an image ID field, a colour map, then the pixels, raw or
// run-length encoded, from the corner the descriptor names. Read: colour-mapped
// (8-bit indices into a map of 15-, 16-, 24- or 32-bit entries), grey (8 bits,
// or 16 with alpha) and true colour (15, 16, 24, 32 bits); alpha is flattened
// onto white. Written: colour-mapped with a 24-bit map (8 bits) or true colour
// (24 bits), run-length encoded, from the bottom-left corner (the TGA default,
// which every reader honours).

#include "byte_streams.h"
#include "image_codec.h"

#include "engine/color_index.h"
#include "engine/errors.h"
#include "engine/little_endian.h"
#include "engine/pixel_colors.h"

#include <algorithm>
#include <cstring>
#include <string_view>

namespace pixmerge::codecs {

namespace {

constexpr std::size_t kHeaderSize = 18;

enum ImageType {
    kColorMapped = 1,
    kTrueColor = 2,
    kGray = 3,
    kRunLengthFlag = 8,  // 9, 10, 11: the same, run-length encoded
};

// A run-length packet: the top bit marks one pixel repeated, else pixels follow;
// the low seven bits count the pixels less one.
constexpr std::uint8_t kRepeatFlag = 0x80;
constexpr int kLongestPacket = 128;

struct TgaHeader {
    int idLength = 0;
    int colorMapType = 0;
    int imageType = 0;
    int mapFirst = 0;
    int mapLength = 0;
    int mapEntryBits = 0;
    std::int64_t width = 0;
    std::int64_t height = 0;
    int pixelBits = 0;
    int alphaBits = 0;
    bool rightToLeft = false;
    bool topToBottom = false;
    int interleave = 0;  // descriptor bits 6 and 7, zero in every TGA
};

TgaHeader ParseHeader(Bytes head) {
    TgaHeader header;
    header.idLength = head[0];
    header.colorMapType = head[1];
    header.imageType = head[2];
    header.mapFirst = Get16LE(head.data() + 3);
    header.mapLength = Get16LE(head.data() + 5);
    header.mapEntryBits = head[7];
    header.width = Get16LE(head.data() + 12);
    header.height = Get16LE(head.data() + 14);
    header.pixelBits = head[16];
    const std::uint8_t descriptor = head[17];
    header.alphaBits = descriptor & 0x0F;
    header.rightToLeft = descriptor & 0x10;
    header.topToBottom = descriptor & 0x20;
    header.interleave = descriptor >> 6;
    return header;
}

bool IsColorBits(int bits) {
    return bits == 15 || bits == 16 || bits == 24 || bits == 32;
}

// What makes the header's layout unreadable, or nothing.
std::string LayoutFault(const TgaHeader& header) {
    if (header.colorMapType > 1)
        return "The colour map type " + std::to_string(header.colorMapType) + " is not known.";
    if (header.colorMapType == 1 && !IsColorBits(header.mapEntryBits))
        return "Colour-map entries of " + std::to_string(header.mapEntryBits) + " bits are not supported.";
    const int kind = header.imageType & ~kRunLengthFlag;
    if (kind < kColorMapped || kind > kGray)
        return "TGA image type " + std::to_string(header.imageType) + " is not supported.";
    if (kind == kColorMapped && header.colorMapType != 1)
        return "The colour-mapped picture has no colour map.";
    if (kind == kColorMapped && header.mapLength == 0) return "The colour map is empty.";
    const bool pixelBitsFit = kind == kColorMapped ? header.pixelBits == 8
                              : kind == kTrueColor ? IsColorBits(header.pixelBits)
                                                   : header.pixelBits == 8 || header.pixelBits == 16;
    if (!pixelBitsFit)
        return "Pixels of " + std::to_string(header.pixelBits) + " bits do not fit TGA image type " +
               std::to_string(header.imageType) + ".";
    return {};
}

// TGA has no mark of its own: the header must describe a picture we can read.
bool IsTga(Bytes head) {
    if (head.size() < kHeaderSize) return false;
    const TgaHeader header = ParseHeader(head);
    return header.width > 0 && header.height > 0 && header.interleave == 0 && header.alphaBits <= 8 &&
           LayoutFault(header).empty();
}

// Whether the alpha (attribute) bits hold transparency: the descriptor counts
// them, and a TGA 2.0 extension area, where there is one, does not call them
// absent or undefined (attributes type 0, 1 or 2).
bool AlphaIsUsed(Bytes file, const TgaHeader& header) {
    if (header.alphaBits == 0) return false;
    constexpr std::size_t kFooterSize = 26;
    constexpr std::string_view kSignature("TRUEVISION-XFILE.\0", 18);
    constexpr std::size_t kExtensionSize = 495, kAttributesTypeOffset = 494;
    if (file.size() < kHeaderSize + kFooterSize ||
        std::memcmp(file.data() + file.size() - kSignature.size(), kSignature.data(), kSignature.size()) != 0)
        return true;
    const std::size_t footer = file.size() - kFooterSize;
    const std::size_t extension = Get32LE(file.data() + footer);
    if (extension < kHeaderSize || extension > footer || footer - extension < kExtensionSize) return true;
    return file[extension + kAttributesTypeOffset] >= 3;
}

// Turns stored pixels (or colour-map entries) into colours.
class ColorDecoder {
public:
    ColorDecoder(int bits, bool gray, bool useAlpha) : bits_(bits), gray_(gray), useAlpha_(useAlpha) {}

    TRGBQuad operator()(const std::uint8_t* p) const {
        if (gray_) {
            const std::uint8_t alpha = bits_ == 16 && useAlpha_ ? p[1] : 255;
            const std::uint8_t value = OnWhite(p[0], alpha);
            return {value, value, value, 0};
        }
        if (bits_ == 15 || bits_ == 16) {
            // 5-5-5 with the attribute bit on top.
            const unsigned v = Get16LE(p);
            const int alpha = bits_ == 16 && useAlpha_ && !(v & 0x8000) ? 0 : 255;
            return {OnWhite(Widen5(v), alpha), OnWhite(Widen5(v >> 5), alpha),
                    OnWhite(Widen5(v >> 10), alpha), 0};
        }
        const int alpha = bits_ == 32 && useAlpha_ ? p[3] : 255;
        return {OnWhite(p[0], alpha), OnWhite(p[1], alpha), OnWhite(p[2], alpha), 0};
    }

    int ByteCount() const { return (bits_ + 7) / 8; }

private:
    static int Widen5(unsigned v) { return int(((v & 31) * 255 + 15) / 31); }

    int bits_;
    bool gray_;
    bool useAlpha_;
};

// Puts pixels, given in the file's order, at their places in the picture, and reports each row done.
class PixelPlacer {
public:
    PixelPlacer(TBitmap& picture, const TgaHeader& header, const ProgressSpan& progress)
        : picture_(picture),
          rightToLeft_(header.rightToLeft),
          topToBottom_(header.topToBottom),
          progress_(progress) {
        StartRow();
    }

    void Put(const TRGBQuad& color) {
        PutColor(row_ + 3 * std::ptrdiff_t(rightToLeft_ ? picture_.Width() - 1 - x_ : x_), color);
        if (++x_ == picture_.Width()) {
            x_ = 0;
            ++rowsDone_;
            progress_.Step(rowsDone_, picture_.Height());
            if (rowsDone_ < picture_.Height()) StartRow();
        }
    }

private:
    void StartRow() {
        row_ = picture_.ScanLine(topToBottom_ ? rowsDone_ : picture_.Height() - 1 - rowsDone_);
    }

    TBitmap& picture_;
    bool rightToLeft_;
    bool topToBottom_;
    ProgressSpan progress_;
    int x_ = 0;
    int rowsDone_ = 0;
    std::uint8_t* row_ = nullptr;
};

EInvalidGraphic TooShort(const TgaHeader& header) {
    return EInvalidGraphic("The file is too short for a picture of " + std::to_string(header.width) + " x " +
                           std::to_string(header.height) + " pixels.");
}

void ReadTgaFile(Bytes file, const ReadRequest& request, TBitmap& picture) {
    if (file.size() < kHeaderSize) throw EInvalidGraphic("The file is shorter than a TGA header.");
    const TgaHeader header = ParseHeader(file);
    if (const std::string fault = LayoutFault(header); !fault.empty()) throw EInvalidGraphic(fault);

    const bool useAlpha = AlphaIsUsed(file, header);
    const int kind = header.imageType & ~kRunLengthFlag;
    const std::size_t mapStart = kHeaderSize + std::size_t(header.idLength);
    const ColorDecoder mapDecoder(header.mapEntryBits, false, useAlpha);
    const std::size_t mapBytes =
        header.colorMapType == 1 ? std::size_t(header.mapLength) * std::size_t(mapDecoder.ByteCount()) : 0;
    if (file.size() < mapStart + mapBytes) throw EInvalidGraphic("The file ends inside its colour map.");
    std::vector<TRGBQuad> map;
    if (kind == kColorMapped)
        for (std::size_t i = 0; i < std::size_t(header.mapLength); ++i)
            map.push_back(mapDecoder(file.data() + mapStart + i * std::size_t(mapDecoder.ByteCount())));
    const ColorDecoder pixelDecoder(header.pixelBits, kind == kGray, useAlpha);
    const auto colorAt = [&](const std::uint8_t* p) {
        if (kind != kColorMapped) return pixelDecoder(p);
        const int index = p[0] - header.mapFirst;
        if (index < 0 || index >= header.mapLength)
            throw EInvalidGraphic("A pixel's colour index " + std::to_string(p[0]) +
                                  " lies outside the colour map.");
        return map[std::size_t(index)];
    };

    const Bytes data = file.subspan(mapStart + mapBytes);
    const std::size_t pixelBytes = std::size_t(pixelDecoder.ByteCount());
    const std::int64_t pixels = header.width * header.height;
    const bool runLength = header.imageType & kRunLengthFlag;
    // Raw pixels take their bytes; a run-length packet of 1 + pixelBytes bytes gives at most 128 pixels.
    // (A lying size is refused here, before the picture is allocated.)
    const std::int64_t mostPixels = runLength ? (std::int64_t(data.size()) + std::int64_t(pixelBytes)) /
                                                    std::int64_t(1 + pixelBytes) * kLongestPacket
                                              : std::int64_t(data.size() / pixelBytes);
    if (pixels > mostPixels) throw TooShort(header);
    StartTrueColorPicture(picture, header.width, header.height);
    PixelPlacer placer(picture, header, request.progress);
    if (!runLength) {
        for (std::size_t i = 0; i < std::size_t(pixels); ++i)
            placer.Put(colorAt(data.data() + i * pixelBytes));
        return;
    }
    // Packets may run on from one line into the next; one that passes the picture's end is cut there.
    std::size_t position = 0;
    const auto take = [&](std::size_t bytes) {
        if (data.size() - position < bytes)
            throw EInvalidGraphic("The run-length data ends before the last pixel.");
        const std::uint8_t* start = data.data() + position;
        position += bytes;
        return start;
    };
    for (std::int64_t done = 0; done < pixels;) {
        const std::uint8_t packet = *take(1);
        const std::int64_t count = std::min<std::int64_t>((packet & ~kRepeatFlag) + 1, pixels - done);
        if (packet & kRepeatFlag) {
            const TRGBQuad color = colorAt(take(pixelBytes));
            for (std::int64_t i = 0; i < count; ++i)
                placer.Put(color);
        } else {
            for (std::int64_t i = 0; i < count; ++i)
                placer.Put(colorAt(take(pixelBytes)));
        }
        done += count;
    }
}

// Appends one row of pixels run-length encoded: packets of at most 128 pixels,
// a repeat packet for each run of two or more equal pixels, raw packets between.
void EncodeRow(const std::uint8_t* row, int width, std::size_t pixelBytes, std::vector<std::uint8_t>& out) {
    const auto same = [&](int a, int b) {
        return std::memcmp(row + std::size_t(a) * pixelBytes, row + std::size_t(b) * pixelBytes,
                           pixelBytes) == 0;
    };
    const auto append = [&](int from, int count) {
        out.insert(out.end(), row + std::size_t(from) * pixelBytes,
                   row + std::size_t(from + count) * pixelBytes);
    };
    for (int x = 0; x < width;) {
        int run = 1;
        while (x + run < width && run < kLongestPacket && same(x, x + run))
            ++run;
        if (run > 1) {
            out.push_back(std::uint8_t(kRepeatFlag | (run - 1)));
            append(x, 1);
            x += run;
            continue;
        }
        int count = 1;
        while (x + count < width && count < kLongestPacket &&
               !(x + count + 1 < width && same(x + count, x + count + 1)))
            ++count;
        out.push_back(std::uint8_t(count - 1));
        append(x, count);
        x += count;
    }
}

void WriteTgaFile(const TBitmap& picture, const WriteRequest& request, std::iostream& out) {
    const int width = picture.Width(), height = picture.Height();
    if (width > 65535 || height > 65535)
        throw EInvalidGraphic("TGA pictures are at most 65535 pixels wide and high.");
    const bool mapped = request.depth.storedBits == 8;
    const std::vector<TRGBQuad>& table = picture.ColorTable();
    if (mapped && (table.empty() || table.size() > 256))
        throw EInvalidGraphic("An 8-bit TGA picture needs a colour table of 1 to 256 colours.");
    // The header and colour map, then each row's packets, each written to the file once made.
    std::vector<std::uint8_t> bytes = {
        0, std::uint8_t(mapped ? 1 : 0),
        std::uint8_t(mapped ? kColorMapped | kRunLengthFlag : kTrueColor | kRunLengthFlag)};
    Put16LE(bytes, 0);  // first map entry
    Put16LE(bytes, mapped ? unsigned(table.size()) : 0);
    bytes.push_back(mapped ? 24 : 0);
    for (const unsigned value : {0u, 0u, unsigned(width), unsigned(height)})
        Put16LE(bytes, value);
    bytes.push_back(mapped ? 8 : 24);
    bytes.push_back(0);  // bottom-left origin, no alpha
    if (mapped)
        for (const TRGBQuad& color : table)
            bytes.insert(bytes.end(), {color.Blue, color.Green, color.Red});
    PutBytes(out, bytes);

    ColorIndex index(mapped ? table : std::vector<TRGBQuad>{});
    std::vector<std::uint8_t> indices(std::size_t(width), 0);
    for (int y = height - 1; y >= 0; --y) {
        const std::uint8_t* row = picture.ScanLine(y);
        bytes.clear();
        if (mapped) {
            for (std::size_t x = 0; x < std::size_t(width); ++x)
                indices[x] = index(row + 3 * x);
            EncodeRow(indices.data(), width, 1, bytes);
        } else {
            EncodeRow(row, width, 3, bytes);
        }
        PutBytes(out, bytes);
        request.progress.Step(height - y, height);
    }
}

}  // namespace

const ImageCodec& TgaCodec() {
    static const ImageCodec codec{{TImageFileFormat::Tga, "TGA", {".tga"}}, IsTga, ReadTgaFile, WriteTgaFile};
    return codec;
}

}  // namespace pixmerge::codecs
