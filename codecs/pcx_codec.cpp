// PCX (ZSoft Paintbrush) pictures, read and written by hand.
//
// A 128-byte header, then run-length encoded lines; each line holds every
// plane's BytesPerLine bytes, plane after plane. Read: versions 0 to 5 at 1 bit
// x 1 plane (black and white), 1 bit x 2 to 4 planes and 4 bits x 1 plane (the
// header's 16-colour palette), 8 bits x 1 plane (the 256-colour palette after
// the data, grey without one), and 8 bits x 3 or 4 planes (red, green, blue; a
// fourth plane is ignored). Written: version 5 at 1 bit, 1 bit x 4 planes, 8 bits
// with the palette at the end, and 8 bits x 3 planes.

#include "byte_streams.h"
#include "image_codec.h"

#include "engine/color_index.h"
#include "engine/errors.h"
#include "engine/little_endian.h"
#include "engine/pixel_colors.h"

#include <algorithm>
#include <cstring>

namespace pixmerge::codecs {

namespace {

constexpr std::size_t kHeaderSize = 128;
constexpr std::size_t kHeaderPaletteOffset = 16;
constexpr std::uint8_t kManufacturer = 0x0A;
constexpr std::uint8_t kRunLengthEncoding = 1;
// The 256-colour palette at the end: a 0x0C marker and 256 x red, green, blue.
constexpr std::uint8_t kEndPaletteMarker = 0x0C;
constexpr std::size_t kEndPaletteSize = 1 + 3 * 256;
// A byte with both top bits set starts a run; its low six bits count the run.
constexpr std::uint8_t kRunFlag = 0xC0;
constexpr int kLongestRun = 0x3F;

struct PcxLayout {
    int bitsPerPixel = 0;  // per plane
    int planes = 0;
    int bytesPerLine = 0;  // per plane
    std::int64_t width = 0;
    std::int64_t height = 0;
};

bool IsPcx(Bytes head) {
    return head.size() >= kHeaderSize && head[0] == kManufacturer && head[1] <= 5 &&
           head[2] == kRunLengthEncoding;
}

bool IsSupported(int bitsPerPixel, int planes) {
    return (bitsPerPixel == 1 && planes >= 1 && planes <= 4) || (bitsPerPixel == 4 && planes == 1) ||
           (bitsPerPixel == 8 && (planes == 1 || planes == 3 || planes == 4));
}

PcxLayout ReadLayout(Bytes file) {
    if (file.size() < kHeaderSize) throw EInvalidGraphic("The file is shorter than a PCX header.");
    if (file[0] != kManufacturer) throw EInvalidGraphic("The file does not start with the PCX mark 0x0A.");
    if (file[1] > 5) throw EInvalidGraphic("PCX version " + std::to_string(file[1]) + " is not known.");
    if (file[2] != kRunLengthEncoding)
        throw EInvalidGraphic("PCX encoding " + std::to_string(file[2]) +
                              " is not supported (only run-length encoding, 1).");
    PcxLayout layout;
    layout.bitsPerPixel = file[3];
    layout.planes = file[65];
    layout.bytesPerLine = Get16LE(file.data() + 66);
    // Xmin, Ymin, Xmax, Ymax, the last pixel included.
    layout.width = std::int64_t(Get16LE(file.data() + 8)) - Get16LE(file.data() + 4) + 1;
    layout.height = std::int64_t(Get16LE(file.data() + 10)) - Get16LE(file.data() + 6) + 1;
    if (!IsSupported(layout.bitsPerPixel, layout.planes))
        throw EInvalidGraphic("PCX pictures of " + std::to_string(layout.bitsPerPixel) + " bits x " +
                              std::to_string(layout.planes) + " planes are not supported.");
    if (std::int64_t(layout.bytesPerLine) * 8 < layout.width * layout.bitsPerPixel)
        throw EInvalidGraphic("Lines of " + std::to_string(layout.bytesPerLine) + " bytes cannot hold " +
                              std::to_string(layout.width) + " pixels.");
    return layout;
}

bool HasEndPalette(Bytes file) {
    return file.size() >= kHeaderSize + kEndPaletteSize &&
           file[file.size() - kEndPaletteSize] == kEndPaletteMarker;
}

TRGBQuad ColorAt(Bytes file, std::size_t offset) {
    return {file[offset + 2], file[offset + 1], file[offset], 0};
}

// The colours the pixel values stand for.
std::vector<TRGBQuad> PaletteOf(Bytes file, const PcxLayout& layout) {
    std::vector<TRGBQuad> palette;
    if (layout.bitsPerPixel == 8) {
        const bool atEnd = HasEndPalette(file);
        for (int i = 0; i < 256; ++i) {
            const std::uint8_t gray = std::uint8_t(i);
            palette.push_back(atEnd ? ColorAt(file, file.size() - kEndPaletteSize + 1 + 3 * std::size_t(i))
                                    : TRGBQuad{gray, gray, gray, 0});
        }
        return palette;
    }
    for (std::size_t i = 0; i < 16; ++i)
        palette.push_back(ColorAt(file, kHeaderPaletteOffset + 3 * i));
    if (layout.bitsPerPixel == 1 && layout.planes == 1) {
        // Writers put black and white in the header (a few white first); other
        // entries there are left-overs, and the picture is black and white.
        const TRGBQuad black{0, 0, 0, 0}, white{255, 255, 255, 0};
        if (palette[0] == white && palette[1] == black) return {white, black};
        return {black, white};
    }
    return palette;
}

// Run-length decoding: a byte with both top bits set repeats the next byte as
// often as its low six bits say; any other byte stands for itself. A run may go
// on from one line into the next.
class RunDecoder {
public:
    explicit RunDecoder(Bytes data) : data_(data) {}

    void Decode(std::uint8_t* out, std::size_t count) {
        for (std::size_t done = 0; done < count;) {
            if (runLeft_ == 0) {
                StartRun();
                continue;
            }
            const std::size_t n = std::min(runLeft_, count - done);
            std::memset(out + done, value_, n);
            done += n;
            runLeft_ -= n;
        }
    }

private:
    void StartRun() {
        const std::uint8_t byte = Next();
        if ((byte & kRunFlag) != kRunFlag) {
            value_ = byte;
            runLeft_ = 1;
            return;
        }
        runLeft_ = byte & kLongestRun;
        value_ = Next();
    }

    std::uint8_t Next() {
        if (position_ >= data_.size()) throw EInvalidGraphic("The picture data ends before the last line.");
        return data_[position_++];
    }

    Bytes data_;
    std::size_t position_ = 0;
    std::size_t runLeft_ = 0;
    std::uint8_t value_ = 0;
};

// One decoded line (all planes) as B, G, R pixels.
void PutLine(const PcxLayout& layout, const std::uint8_t* line, const std::vector<TRGBQuad>& palette,
             std::uint8_t* out) {
    const std::size_t planeBytes = std::size_t(layout.bytesPerLine);
    for (std::size_t x = 0; x < std::size_t(layout.width); ++x, out += 3) {
        if (layout.bitsPerPixel == 8 && layout.planes >= 3) {
            out[0] = line[2 * planeBytes + x];
            out[1] = line[planeBytes + x];
            out[2] = line[x];
        } else if (layout.bitsPerPixel == 8) {
            PutColor(out, palette[line[x]]);
        } else if (layout.bitsPerPixel == 4) {
            PutColor(out, palette[(line[x / 2] >> (x % 2 == 0 ? 4 : 0)) & 0x0F]);
        } else {
            // One bit of the index in each plane, the first plane's the lowest.
            std::size_t index = 0;
            for (int plane = 0; plane < layout.planes; ++plane)
                index |= std::size_t((line[std::size_t(plane) * planeBytes + x / 8] >> (7 - x % 8)) & 1)
                         << plane;
            PutColor(out, palette[index]);
        }
    }
}

void ReadPcxFile(Bytes file, const ReadRequest& request, TBitmap& picture) {
    const PcxLayout layout = ReadLayout(file);
    const std::vector<TRGBQuad> palette = PaletteOf(file, layout);
    const bool paletteAtEnd = layout.bitsPerPixel == 8 && layout.planes == 1 && HasEndPalette(file);
    const Bytes data =
        file.subspan(kHeaderSize, file.size() - kHeaderSize - (paletteAtEnd ? kEndPaletteSize : 0));
    const std::int64_t lineBytes = std::int64_t(layout.bytesPerLine) * layout.planes;
    // Two bytes of data give at most 63 bytes of picture: a lying size is refused before allocating.
    if (lineBytes * layout.height > (std::int64_t(data.size()) + 1) / 2 * kLongestRun)
        throw EInvalidGraphic("The file is too short for a picture of " + std::to_string(layout.width) +
                              " x " + std::to_string(layout.height) + " pixels.");
    StartTrueColorPicture(picture, layout.width, layout.height);
    std::vector<std::uint8_t> line(static_cast<std::size_t>(lineBytes));
    RunDecoder decoder(data);
    for (int y = 0; y < picture.Height(); ++y) {
        decoder.Decode(line.data(), line.size());
        PutLine(layout, line.data(), palette, picture.ScanLine(y));
        request.progress.Step(y + 1, picture.Height());
    }
}

// Appends bytes run-length encoded: runs of up to 63 equal bytes; a single byte
// without both top bits set stands for itself.
void EncodeRuns(const std::uint8_t* bytes, std::size_t count, std::vector<std::uint8_t>& out) {
    for (std::size_t i = 0; i < count;) {
        std::size_t run = 1;
        while (i + run < count && run < kLongestRun && bytes[i + run] == bytes[i])
            ++run;
        if (run > 1 || (bytes[i] & kRunFlag) == kRunFlag) out.push_back(std::uint8_t(kRunFlag | run));
        out.push_back(bytes[i]);
        i += run;
    }
}

// count palette entries (red, green, blue); those past the table's end are black.
void PutPalette(const std::vector<TRGBQuad>& table, std::size_t count, std::vector<std::uint8_t>& out) {
    for (std::size_t i = 0; i < count; ++i) {
        const TRGBQuad color = i < table.size() ? table[i] : TRGBQuad{};
        out.insert(out.end(), {color.Red, color.Green, color.Blue});
    }
}

void PutHeader(const TBitmap& picture, int bitsPerPixel, int planes, int bytesPerLine,
               std::vector<std::uint8_t>& out) {
    const std::size_t start = out.size();
    out.insert(out.end(), {kManufacturer, 5, kRunLengthEncoding, std::uint8_t(bitsPerPixel)});
    for (const unsigned value : {0u, 0u, unsigned(picture.Width() - 1), unsigned(picture.Height() - 1)})
        Put16LE(out, value);
    Put16LE(out, 72);  // dots per inch
    Put16LE(out, 72);
    // Pictures of up to 16 colours keep their palette in the header.
    PutPalette(bitsPerPixel == 1 ? picture.ColorTable() : std::vector<TRGBQuad>{}, 16, out);
    out.insert(out.end(), {0, std::uint8_t(planes)});
    Put16LE(out, unsigned(bytesPerLine));
    Put16LE(out, 1);  // colour or black and white
    out.resize(start + kHeaderSize, 0);
}

void WritePcxFile(const TBitmap& picture, const WriteRequest& request, std::iostream& out) {
    const int width = picture.Width(), height = picture.Height();
    if (width > 65536 || height > 65536)
        throw EInvalidGraphic("PCX pictures are at most 65536 pixels wide and high.");
    const int storedBits = request.depth.storedBits;
    // 1 bit: 1 plane; 4 bits: 1 bit x 4 planes; 8 bits: 1 plane; 24 bits: 8 bits x 3 planes.
    const int bitsPerPixel = storedBits == 1 || storedBits == 4 ? 1 : 8;
    const int planes = storedBits == 4 ? 4 : storedBits == 24 ? 3 : 1;
    const int bytesPerLine = ((width * bitsPerPixel + 7) / 8 + 1) / 2 * 2;
    // The header, then each line's runs, each written to the file once made.
    std::vector<std::uint8_t> bytes;
    PutHeader(picture, bitsPerPixel, planes, bytesPerLine, bytes);
    PutBytes(out, bytes);

    const std::size_t planeBytes = std::size_t(bytesPerLine);
    std::vector<std::uint8_t> line(planeBytes * std::size_t(planes));
    ColorIndex index(picture.ColorTable());
    for (int y = 0; y < height; ++y) {
        std::fill(line.begin(), line.end(), 0);
        const std::uint8_t* in = picture.ScanLine(y);
        for (std::size_t x = 0; x < std::size_t(width); ++x, in += 3) {
            if (storedBits == 24) {
                line[x] = in[2];
                line[planeBytes + x] = in[1];
                line[2 * planeBytes + x] = in[0];
            } else if (storedBits == 8) {
                line[x] = index(in);
            } else {
                const unsigned value = index(in);
                for (int plane = 0; plane < planes; ++plane)
                    if (value >> plane & 1)
                        line[std::size_t(plane) * planeBytes + x / 8] |= std::uint8_t(0x80 >> (x % 8));
            }
        }
        // Each plane on its own: no run crosses a plane or a line.
        bytes.clear();
        for (int plane = 0; plane < planes; ++plane)
            EncodeRuns(line.data() + std::size_t(plane) * planeBytes, planeBytes, bytes);
        PutBytes(out, bytes);
        request.progress.Step(y + 1, height);
    }
    if (storedBits == 8) {
        bytes.assign(1, kEndPaletteMarker);
        PutPalette(picture.ColorTable(), 256, bytes);
        PutBytes(out, bytes);
    }
}

}  // namespace

const ImageCodec& PcxCodec() {
    static const ImageCodec codec{{TImageFileFormat::Pcx, "PCX", {".pcx"}}, IsPcx, ReadPcxFile, WritePcxFile};
    return codec;
}

}  // namespace pixmerge::codecs
