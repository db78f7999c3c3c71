// PNG through libpng.
//
// Reading takes every colour type and bit depth (1 to 16), palettes, tRNS and
// alpha, and Adam7 interlacing. 16-bit samples are scaled to 8 bits with
// rounding; transparent and translucent pixels are laid over white. A damaged
// file (bad CRC, bad header, missing or short image data) gives EInvalidGraphic
// with libpng's message.
//
// Writing stores palette pictures (1, 4, 8 bits) as colour type 3 with the
// picture's colour table, 24-bit pictures as 8-bit RGB, Adam7-interlaced when the
// options ask.
//
// libpng reports a fatal error by a longjmp back into the small functions that
// call it, which hold nothing with a destructor; the exception is thrown after
// they return.

#include "image_codec.h"

#include "engine/color_index.h"
#include "engine/errors.h"
#include "engine/pixel_colors.h"
#include "engine/pixel_memory.h"

#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>

namespace pixmerge::codecs {

namespace {

constexpr std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
constexpr char kEndsEarly[] = "The file ends before the picture does.";

// Where libpng's error handler leaves the message of a fatal error.
struct PngFailure {
    char message[256] = "";
};

[[noreturn]] void OnPngError(png_structp png, png_const_charp message) {
    PngFailure* failure = static_cast<PngFailure*>(png_get_error_ptr(png));
    std::snprintf(failure->message, sizeof failure->message, "%s", message);
    png_longjmp(png, 1);
}

// Warnings (a bad ancillary chunk, which libpng skips) are not printed.
void IgnorePngWarning(png_structp, png_const_charp) {}

// The rows of every pass (one, or Adam7's seven) done so far, as libpng reports each.
struct PngRowProgress {
    ProgressSpan span;
    int passes = 1;
    png_uint_32 height = 0;

    void Row(png_uint_32 row, int pass) const {
        span.Step(std::int64_t(pass) * height + row, std::int64_t(passes) * height);
    }
};

struct PngReading {
    PngFailure failure;
    Bytes file;
    std::size_t position = 0;
    png_structp png = nullptr;
    png_infop info = nullptr;
    std::uint64_t storedBitsPerPixel = 0;  // before any transformation
    PngRowProgress progress;

    PngReading(Bytes bytes, const ProgressSpan& span) : file(bytes), progress{span} {
        png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &failure, OnPngError, IgnorePngWarning);
        if (png) info = png_create_info_struct(png);
        if (!info) throw EOutOfResources("Not enough memory to read a PNG file.");
    }
    ~PngReading() { png_destroy_read_struct(&png, &info, nullptr); }
    PngReading(const PngReading&) = delete;
    PngReading& operator=(const PngReading&) = delete;
};

struct PngWriting {
    PngFailure failure;
    std::ostream& out;
    png_structp png = nullptr;
    png_infop info = nullptr;
    PngRowProgress progress;

    PngWriting(std::ostream& target, const ProgressSpan& span) : out(target), progress{span} {
        png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &failure, OnPngError, IgnorePngWarning);
        if (png) info = png_create_info_struct(png);
        if (!info) throw EOutOfResources("Not enough memory to write a PNG file.");
    }
    ~PngWriting() { png_destroy_write_struct(&png, &info); }
    PngWriting(const PngWriting&) = delete;
    PngWriting& operator=(const PngWriting&) = delete;
};

bool IsPng(Bytes head) {
    return head.size() >= sizeof kSignature && std::memcmp(head.data(), kSignature, sizeof kSignature) == 0;
}

// ---- Reading ------------------------------------------------------------------------

void ReadFromFile(png_structp png, png_bytep data, png_size_t length) {
    PngReading* reading = static_cast<PngReading*>(png_get_io_ptr(png));
    if (length > reading->file.size() - reading->position) png_error(png, kEndsEarly);
    std::memcpy(data, reading->file.data() + reading->position, length);
    reading->position += length;
}

void OnPngRowRead(png_structp png, png_uint_32 row, int pass) {
    static_cast<PngReading*>(png_get_io_ptr(png))->progress.Row(row, pass);
}

// libpng's steps that may fail; each returns false when libpng gave up.
bool ReadPngHeader(PngReading& reading) {
    if (setjmp(png_jmpbuf(reading.png))) return false;
    png_structp png = reading.png;
    png_infop info = reading.info;
    png_set_read_fn(png, &reading, ReadFromFile);
    // Bounds for hostile files: the size libpng accepts at all, and the memory ancillary chunks may take.
    png_set_user_limits(png, 1000000, 1000000);
    png_set_chunk_cache_max(png, 500);
    png_set_chunk_malloc_max(png, 8000000);
    png_read_info(png, info);
    reading.storedBitsPerPixel = std::uint64_t(png_get_bit_depth(png, info)) * png_get_channels(png, info);
    // Rows arrive as 8-bit B, G, R, with alpha after them when the file has transparency.
    png_set_expand(png);
    png_set_scale_16(png);
    png_set_gray_to_rgb(png);
    png_set_bgr(png);
    reading.progress.passes = png_set_interlace_handling(png);
    reading.progress.height = png_get_image_height(png, info);
    png_set_read_status_fn(png, OnPngRowRead);
    png_read_update_info(png, info);
    return true;
}

bool ReadPngRows(PngReading& reading, png_bytepp rows) {
    if (setjmp(png_jmpbuf(reading.png))) return false;
    png_read_image(reading.png, rows);
    // What follows the image data (text, the end chunk) is not needed.
    return true;
}

// The bytes of the image data chunks (IDAT). A chunk up to the end of the image
// data that runs past the end of the file is refused here, as libpng would refuse
// it once it had allocated the length its header claims.
std::uint64_t ImageDataBytes(Bytes file) {
    std::uint64_t total = 0;
    bool seenImageData = false;
    for (std::size_t at = sizeof kSignature; file.size() - at >= 8;) {
        const std::uint64_t length =
            std::uint64_t(file[at]) << 24 | file[at + 1] << 16 | file[at + 2] << 8 | file[at + 3];
        const bool imageData = std::memcmp(&file[at + 4], "IDAT", 4) == 0;
        if (seenImageData && !imageData) break;
        if (length + 12 > file.size() - at) throw EInvalidGraphic(kEndsEarly);
        if (imageData) total += length;
        seenImageData = imageData;
        at += 12 + length;
    }
    return total;
}

// Deflate turns one byte into at most 1032, so the image data can hold at most
// that many times its size of pixel data: a header that claims more is refused
// before anything is allocated.
void CheckFileCanHoldPicture(std::uint64_t width, std::uint64_t height, std::uint64_t bitsPerPixel,
                             std::uint64_t imageDataBytes) {
    if (width * height * bitsPerPixel / 8 > 1032 * imageDataBytes)
        throw EInvalidGraphic("The header claims " + std::to_string(width) + " x " + std::to_string(height) +
                              " pixels, more than the file's " + std::to_string(imageDataBytes) +
                              " bytes of image data can hold.");
}

// B, G, R, A rows laid over white: each channel c*a/255 + 255*(255-a)/255, rounded.
void FlattenOntoWhite(const std::vector<std::uint8_t>& bgra, TBitmap& picture) {
    const int width = picture.Width();
    const std::uint8_t* in = bgra.data();
    for (int y = 0; y < picture.Height(); ++y) {
        std::uint8_t* out = picture.ScanLine(y);
        for (int x = 0; x < width; ++x, in += 4, out += 3) {
            out[0] = OnWhite(in[0], in[3]);
            out[1] = OnWhite(in[1], in[3]);
            out[2] = OnWhite(in[2], in[3]);
        }
    }
}

void ReadPngFile(Bytes file, const ReadRequest& request, TBitmap& picture) {
    // Walked before libpng sees a chunk's length (a file of another kind gets libpng's message).
    const std::uint64_t imageDataBytes = IsPng(file) ? ImageDataBytes(file) : 0;
    PngReading reading(file, request.progress);
    if (!ReadPngHeader(reading)) throw EInvalidGraphic(reading.failure.message);
    const png_uint_32 width = png_get_image_width(reading.png, reading.info);
    const png_uint_32 height = png_get_image_height(reading.png, reading.info);
    CheckFileCanHoldPicture(width, height, reading.storedBitsPerPixel, imageDataBytes);
    const bool alpha = png_get_channels(reading.png, reading.info) == 4;
    // Opaque rows land in the picture; translucent ones are flattened from a buffer of their own,
    // which is held to the pictures' bound as well.
    if (alpha && 4 * std::int64_t(width) * height > MaxPictureBytes()) throw PictureTooLarge(width, height);
    StartTrueColorPicture(picture, width, height);
    std::vector<std::uint8_t> bgra(alpha ? 4 * std::size_t(width) * height : 0);
    std::vector<png_bytep> rows(height);
    for (png_uint_32 y = 0; y < height; ++y)
        rows[y] = alpha ? bgra.data() + 4 * std::size_t(width) * y : picture.ScanLine(int(y));
    if (!ReadPngRows(reading, rows.data())) throw EInvalidGraphic(reading.failure.message);
    if (alpha) FlattenOntoWhite(bgra, picture);
}

// ---- Writing ------------------------------------------------------------------------

// libpng's chunks go straight to the stream (which catches what its buffer throws).
void WriteToOut(png_structp png, png_bytep data, png_size_t length) {
    PngWriting* writing = static_cast<PngWriting*>(png_get_io_ptr(png));
    if (!writing->out.write(reinterpret_cast<const char*>(data), std::streamsize(length)))
        png_error(png, "The file could not be written.");
}

void FlushNothing(png_structp) {}

void OnPngRowWritten(png_structp png, png_uint_32 row, int pass) {
    static_cast<PngWriting*>(png_get_io_ptr(png))->progress.Row(row, pass);
}

// What the file stores: the rows, and for a palette picture its table.
struct PngImage {
    int width = 0, height = 0;
    int bitDepth = 8;
    int colorType = PNG_COLOR_TYPE_RGB;  // rows of B, G, R; or of palette indices, one a byte
    bool interlaced = false;
    std::vector<png_color> palette;
    std::vector<png_bytep> rows;
};

bool EncodePng(PngWriting& writing, PngImage& image) {
    if (setjmp(png_jmpbuf(writing.png))) return false;
    png_structp png = writing.png;
    png_infop info = writing.info;
    png_set_write_fn(png, &writing, WriteToOut, FlushNothing);
    png_set_write_status_fn(png, OnPngRowWritten);
    writing.progress.passes = image.interlaced ? 7 : 1;
    writing.progress.height = png_uint_32(image.height);
    png_set_IHDR(png, info, png_uint_32(image.width), png_uint_32(image.height), image.bitDepth,
                 image.colorType, image.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (!image.palette.empty()) png_set_PLTE(png, info, image.palette.data(), int(image.palette.size()));
    // Measured on 4000 x 3000 photographs (smooth to grainy): zlib level 3 with the
    // Up filter writes in about a quarter of the time of libpng's defaults (level 6,
    // a filter chosen per row), for files 3 to 5% larger over a set of photos (up to
    // 19% on a smooth one, smaller on grainy ones). Level 2 was a third faster again
    // but 12% larger; Paeth, Sub, Average or the per-row choice cost more time for
    // no smaller file; RLE and Huffman-only strategies gave far larger files. Palette
    // rows stay unfiltered, as libpng would have them.
    png_set_compression_level(png, 3);
    png_set_filter(png, PNG_FILTER_TYPE_BASE,
                   image.colorType == PNG_COLOR_TYPE_PALETTE ? PNG_FILTER_NONE : PNG_FILTER_UP);
    png_write_info(png, info);
    if (image.colorType == PNG_COLOR_TYPE_RGB) png_set_bgr(png);
    if (image.bitDepth < 8) png_set_packing(png);
    png_write_image(png, image.rows.data());
    png_write_end(png, info);
    return true;
}

// Each pixel's colour-table index, one a byte, rows one after another.
std::vector<std::uint8_t> PaletteIndices(const TBitmap& picture) {
    ColorIndex indexOf(picture.ColorTable());
    const int width = picture.Width();
    std::vector<std::uint8_t> indices(std::size_t(width) * std::size_t(picture.Height()));
    std::uint8_t* index = indices.data();
    for (int y = 0; y < picture.Height(); ++y) {
        const std::uint8_t* p = picture.ScanLine(y);
        for (int x = 0; x < width; ++x, p += 3)
            *index++ = indexOf(p);
    }
    return indices;
}

void WritePngFile(const TBitmap& picture, const WriteRequest& request, std::iostream& out) {
    PngImage image;
    image.width = picture.Width();
    image.height = picture.Height();
    image.interlaced = request.options.pngInterlaced;
    image.rows.resize(std::size_t(image.height));
    std::vector<std::uint8_t> indices;
    if (request.depth.storedBits <= 8) {
        image.bitDepth = request.depth.storedBits;
        image.colorType = PNG_COLOR_TYPE_PALETTE;
        const std::vector<TRGBQuad>& table = picture.ColorTable();
        const std::size_t entries = std::min(table.size(), std::size_t(1) << image.bitDepth);
        for (std::size_t i = 0; i < entries; ++i)
            image.palette.push_back({table[i].Red, table[i].Green, table[i].Blue});
        indices = PaletteIndices(picture);
        for (int y = 0; y < image.height; ++y)
            image.rows[std::size_t(y)] = indices.data() + std::size_t(y) * std::size_t(image.width);
    } else {
        for (int y = 0; y < image.height; ++y)
            image.rows[std::size_t(y)] = picture.ScanLine(y);
    }
    PngWriting writing(out, request.progress);
    if (!EncodePng(writing, image)) throw EInvalidGraphic(writing.failure.message);
}

}  // namespace

const ImageCodec& PngCodec() {
    static const ImageCodec codec{{TImageFileFormat::Png, "PNG", {".png"}}, IsPng, ReadPngFile, WritePngFile};
    return codec;
}

}  // namespace pixmerge::codecs
