// TIFF through libtiff: reading over the file's bytes in memory, writing
// straight into the stream of the file being written.
//
// Reading: any page, strips or tiles, every compression and colour model libtiff
// decodes. Most pages go through libtiff's RGBA conversion a band of rows at a
// time (grey, palette, CMYK, YCbCr, separate planes, 16 bits; alpha is flattened
// onto white). Plain 8-bit RGB, and grey or RGB at the bit depths that conversion
// lacks (3, 5, 6, 7, 9 to 15), are read scanline by scanline instead. Pages not
// stored upright (Orientation 2 to 8) are decoded as stored and then turned.
//
// Writing: one page. Black and white at 1 bit as min-is-white (the fax
// convention), any other two colours as a 1-bit palette, 4 and 8 bits with a
// palette, 24 bits as RGB (LZW with the horizontal predictor). The fax
// compressions take black and white only, so other pictures are first dithered
// to it. With tiffAppend the page goes after the pages of the existing file.

#include "image_codec.h"
#include "orientation.h"

#include "engine/color_index.h"
#include "engine/errors.h"
#include "engine/pixel_memory.h"

#include <tiffio.h>

#include <algorithm>
#include <array>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <memory>
#include <new>
#include <string>
#include <utility>
#include <vector>

namespace pixmerge::codecs {

namespace {

bool IsTiff(Bytes head) {
    // "II" with 42 little-endian or "MM" with 42 big-endian; 43 is BigTIFF.
    if (head.size() < 4) return false;
    const bool little = head[0] == 'I' && head[1] == 'I' && (head[2] == 42 || head[2] == 43) && head[3] == 0;
    const bool big = head[0] == 'M' && head[1] == 'M' && head[2] == 0 && (head[3] == 42 || head[3] == 43);
    return little || big;
}

// ---- libtiff over memory and over a stream ----------------------------------

// A file being read: its bytes in memory.
struct MemoryFile {
    Bytes bytes;
    std::uint64_t position = 0;
};

MemoryFile& MemoryOf(thandle_t handle) {
    return *static_cast<MemoryFile*>(handle);
}

tmsize_t ReadMemory(thandle_t handle, void* buffer, tmsize_t size) {
    MemoryFile& file = MemoryOf(handle);
    if (size <= 0 || file.position >= file.bytes.size()) return 0;
    const std::size_t count =
        std::size_t(std::min<std::uint64_t>(std::uint64_t(size), file.bytes.size() - file.position));
    std::memcpy(buffer, file.bytes.data() + file.position, count);
    file.position += count;
    return tmsize_t(count);
}

tmsize_t WriteNothing(thandle_t, void*, tmsize_t) {
    return -1;
}

toff_t SeekMemory(thandle_t handle, toff_t offset, int whence) {
    MemoryFile& file = MemoryOf(handle);
    const std::uint64_t base = whence == SEEK_CUR   ? file.position
                               : whence == SEEK_END ? file.bytes.size()
                                                    : 0;
    file.position = base + offset;
    return file.position;
}

int CloseNothing(thandle_t) {
    return 0;
}

toff_t SizeOfMemory(thandle_t handle) {
    return MemoryOf(handle).bytes.size();
}

// A file being read is "mapped", so that libtiff decodes straight from its bytes.
int MapMemory(thandle_t handle, void** base, toff_t* size) {
    const MemoryFile& file = MemoryOf(handle);
    *base = const_cast<std::uint8_t*>(file.bytes.data());
    *size = file.bytes.size();
    return 1;
}

int MapNothing(thandle_t, void**, toff_t*) {
    return 0;
}

void UnmapNothing(thandle_t, void*, toff_t) {}

// A file being written: the part of a stream from where the file starts to its
// end, which libtiff may read back (the chain of pages it adds a page to). Each
// read and write goes to its own position, so any iostream serves (a
// stringstream keeps its reading and writing positions apart).
struct StreamFile {
    explicit StreamFile(std::iostream& out) : stream(out), start(out.tellp()) {
        stream.seekp(0, std::ios::end);
        size = std::uint64_t(std::streamoff(stream.tellp()) - start);
    }
    std::iostream& stream;
    std::streamoff start;
    std::uint64_t size = 0;
    std::uint64_t position = 0;
};

StreamFile& StreamOf(thandle_t handle) {
    return *static_cast<StreamFile*>(handle);
}

// Nothing may be thrown through libtiff: the stream keeps its failures (badbit).
tmsize_t ReadStream(thandle_t handle, void* buffer, tmsize_t size) {
    StreamFile& file = StreamOf(handle);
    if (size <= 0 || file.position >= file.size) return 0;
    const std::uint64_t count = std::min<std::uint64_t>(std::uint64_t(size), file.size - file.position);
    if (!file.stream.seekg(file.start + std::streamoff(file.position))) return -1;
    file.stream.read(static_cast<char*>(buffer), std::streamsize(count));
    const std::streamsize read = file.stream.gcount();
    if (!file.stream.bad()) file.stream.clear();  // a short read is not the stream's failure
    file.position += std::uint64_t(read);
    return tmsize_t(read);
}

tmsize_t WriteStream(thandle_t handle, void* buffer, tmsize_t size) {
    StreamFile& file = StreamOf(handle);
    if (size < 0) return -1;
    // Past the end: a gap of zeros, as a file that is seeked beyond its end gets.
    if (!file.stream.seekp(file.start + std::streamoff(std::min(file.position, file.size)))) return -1;
    for (std::uint64_t gap = file.position > file.size ? file.position - file.size : 0; gap > 0; --gap)
        file.stream.put('\0');
    file.stream.write(static_cast<const char*>(buffer), std::streamsize(size));
    if (!file.stream) return -1;
    file.position += std::uint64_t(size);
    file.size = std::max(file.size, file.position);
    return size;
}

toff_t SeekStream(thandle_t handle, toff_t offset, int whence) {
    StreamFile& file = StreamOf(handle);
    const std::uint64_t base = whence == SEEK_CUR ? file.position : whence == SEEK_END ? file.size : 0;
    file.position = base + offset;
    return file.position;
}

toff_t SizeOfStream(thandle_t handle) {
    return StreamOf(handle).size;
}

// What libtiff reported about one open file. Our handlers replace libtiff's
// process-wide ones, which print to standard error.
struct Diagnostics {
    std::array<char, 512> error{};  // the first error; empty when none
    std::array<char, 512> warning{};
};

void KeepFirst(std::array<char, 512>& message, const char* format, va_list arguments) {
    if (message[0] == '\0') std::vsnprintf(message.data(), message.size(), format, arguments);
}

int RecordError(TIFF*, void* diagnostics, const char*, const char* format, va_list arguments) {
    KeepFirst(static_cast<Diagnostics*>(diagnostics)->error, format, arguments);
    return 1;  // handled: libtiff's own handler stays quiet
}

int RecordWarning(TIFF*, void* diagnostics, const char*, const char* format, va_list arguments) {
    KeepFirst(static_cast<Diagnostics*>(diagnostics)->warning, format, arguments);
    return 1;
}

// libtiff's messages mostly lack the final full stop.
std::string Sentence(const char* text) {
    const std::size_t length = std::strlen(text);
    return length > 0 && text[length - 1] == '.' ? text : std::string(text) + ".";
}

// Raises libtiff's error, or else the failure with libtiff's first warning as the reason.
[[noreturn]] void Fail(const Diagnostics& diagnostics, const std::string& failure) {
    if (diagnostics.error[0]) throw EInvalidGraphic(Sentence(diagnostics.error.data()));
    if (diagnostics.warning[0]) throw EInvalidGraphic(failure + ": " + Sentence(diagnostics.warning.data()));
    throw EInvalidGraphic(failure + ".");
}

struct TiffCloser {
    void operator()(TIFF* tif) const { TIFFClose(tif); }
};
using TiffFile = std::unique_ptr<TIFF, TiffCloser>;

struct OpenOptionsFree {
    void operator()(TIFFOpenOptions* options) const { TIFFOpenOptionsFree(options); }
};

// The largest single block libtiff may allocate for a file (strip buffers, tag arrays).
constexpr tmsize_t kLibtiffAllocationLimit = tmsize_t(512) << 20;

// libtiff's functions for one kind of file.
struct FileFunctions {
    TIFFReadWriteProc read, write;
    TIFFSeekProc seek;
    TIFFSizeProc size;
    TIFFMapFileProc map;
};

constexpr FileFunctions kMemoryFunctions{ReadMemory, WriteNothing, SeekMemory, SizeOfMemory, MapMemory};
constexpr FileFunctions kStreamFunctions{ReadStream, WriteStream, SeekStream, SizeOfStream, MapNothing};

// mode: "r", "w" or "a" (add a page after the file's last one).
TiffFile OpenTiff(void* file, const FileFunctions& functions, const char* mode, Diagnostics& diagnostics) {
    const std::unique_ptr<TIFFOpenOptions, OpenOptionsFree> options(TIFFOpenOptionsAlloc());
    if (!options) throw std::bad_alloc();
    TIFFOpenOptionsSetMaxSingleMemAlloc(options.get(), kLibtiffAllocationLimit);
    TIFFOpenOptionsSetErrorHandlerExtR(options.get(), RecordError, &diagnostics);
    TIFFOpenOptionsSetWarningHandlerExtR(options.get(), RecordWarning, &diagnostics);
    TIFF* tif = TIFFClientOpenExt("TIFF", mode, file, functions.read, functions.write, functions.seek,
                                  CloseNothing, functions.size, functions.map, UnmapNothing, options.get());
    if (!tif) Fail(diagnostics, "The file cannot be opened as a TIFF file");
    return TiffFile(tif);
}

TiffFile OpenTiff(MemoryFile& file, Diagnostics& diagnostics) {
    return OpenTiff(&file, kMemoryFunctions, "r", diagnostics);
}

TiffFile OpenTiff(StreamFile& file, const char* mode, Diagnostics& diagnostics) {
    file.position = 0;
    return OpenTiff(&file, kStreamFunctions, mode, diagnostics);
}

// The number of pages. A chain of pages that loops, or leads to something that is
// not a page, makes the file broken (libtiff reports the first as a warning).
tdir_t CountPages(TIFF* tif, Diagnostics& diagnostics) {
    diagnostics = {};
    const tdir_t pages = TIFFNumberOfDirectories(tif);
    const char* fault = diagnostics.error[0] ? diagnostics.error.data() : diagnostics.warning.data();
    if (fault[0]) throw EInvalidGraphic("The file's chain of pages is broken: " + Sentence(fault));
    return pages;
}

// ---- Reading ---------------------------------------------------------------

void GoToPage(TIFF* tif, int page, Diagnostics& diagnostics) {
    const tdir_t pages = CountPages(tif, diagnostics);
    if (page < 0 || std::uint64_t(page) >= pages)
        throw EInvalidGraphic("There is no page " + std::to_string(page) + ": the file has " +
                              std::to_string(pages) + (pages == 1 ? " page" : " pages") +
                              ", counted from 0.");
    if (page > 0 && !TIFFSetDirectory(tif, tdir_t(page))) Fail(diagnostics, "The page cannot be read");
}

struct PageLayout {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint16_t bitsPerSample = 1;
    std::uint16_t samplesPerPixel = 1;
    std::uint16_t photometric = 0xFFFF;  // none given
    std::uint16_t planarConfig = PLANARCONFIG_CONTIG;
    std::uint16_t sampleFormat = SAMPLEFORMAT_UINT;
    std::uint16_t orientation = ORIENTATION_TOPLEFT;
    bool tiled = false;
};

PageLayout LayoutOf(TIFF* tif) {
    PageLayout page;
    TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &page.width);
    TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &page.height);
    TIFFGetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &page.bitsPerSample);
    TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &page.samplesPerPixel);
    TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &page.photometric);
    TIFFGetFieldDefaulted(tif, TIFFTAG_PLANARCONFIG, &page.planarConfig);
    TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLEFORMAT, &page.sampleFormat);
    TIFFGetFieldDefaulted(tif, TIFFTAG_ORIENTATION, &page.orientation);
    page.tiled = TIFFIsTiled(tif) != 0;
    return page;
}

bool IsFax(std::uint16_t compression) {
    return compression == COMPRESSION_CCITTRLE || compression == COMPRESSION_CCITTFAX3 ||
           compression == COMPRESSION_CCITTFAX4;
}

// Whether `data` bytes can decode to the whole page: each compression expands its
// data by a bounded factor (packed bits 64, Deflate 1032, LZW 4096 at the most; a
// fax row takes a bit at least, a JPEG block of 8 x 8 too; the rarer compressions
// are held to LZW's bound). A header that claims more is refused before the
// picture is allocated.
bool CanHold(TIFF* tif, const PageLayout& page, std::uint16_t compression, std::uint64_t data) {
    const std::uint64_t planes = page.planarConfig == PLANARCONFIG_SEPARATE ? page.samplesPerPixel : 1;
    const std::uint64_t raw = TIFFScanlineSize64(tif) * page.height * planes;
    constexpr std::uint64_t kSlack = 64 << 10;
    if (IsFax(compression)) return page.height <= 8 * data + kSlack;
    switch (compression) {
        case COMPRESSION_NONE: return raw <= data + kSlack;
        case COMPRESSION_PACKBITS: return raw <= 64 * data + kSlack;
        case COMPRESSION_ADOBE_DEFLATE:
        case COMPRESSION_DEFLATE: return raw <= 1032 * data + kSlack;

        case COMPRESSION_JPEG:
        case COMPRESSION_OJPEG: return std::uint64_t(page.width) * page.height / 64 <= 8 * data + kSlack;
        default: return raw <= 4096 * data + kSlack;  // LZW, and the rarer ones alike
    }
}

// Every strip or tile must lie in the file and decode within libtiff's
// allocation limit, and there must be some data, before a picture of the size
// the header claims is allocated.
void CheckStripsOrTiles(TIFF* tif, const PageLayout& page, std::uint64_t fileSize) {
    const std::uint64_t decodedSize = page.tiled ? TIFFTileSize64(tif) : TIFFStripSize64(tif);
    if (decodedSize == 0 || decodedSize > std::uint64_t(kLibtiffAllocationLimit))
        throw EInvalidGraphic("The picture's strips or tiles are too large to decode.");
    const std::uint32_t parts = page.tiled ? TIFFNumberOfTiles(tif) : TIFFNumberOfStrips(tif);
    std::uint64_t total = 0;
    for (std::uint32_t part = 0; part < parts; ++part) {
        const std::uint64_t offset = TIFFGetStrileOffset(tif, part), size = TIFFGetStrileByteCount(tif, part);
        if (size > fileSize || offset > fileSize - size)
            throw EInvalidGraphic("The picture's data reach beyond the end of the file.");
        total += size;
    }
    if (total == 0) throw EInvalidGraphic("The file holds no picture data.");
    std::uint16_t compression = COMPRESSION_NONE;
    TIFFGetFieldDefaulted(tif, TIFFTAG_COMPRESSION, &compression);
    if (!TIFFIsCODECConfigured(compression))
        throw EInvalidGraphic("The picture's compression (" + std::to_string(compression) +
                              ") cannot be decoded.");
    if (!CanHold(tif, page, compression, total))
        throw EInvalidGraphic("The file's " + std::to_string(total) +
                              " bytes of data are too few for a picture of " + std::to_string(page.width) +
                              " x " + std::to_string(page.height) + ".");
}

// Grey or RGB in one plane of strips: 8-bit RGB (the common case, read straight
// into the picture's rows), and bit depths libtiff's RGBA conversion lacks.
bool ReadsByScanline(const PageLayout& page) {
    if (page.tiled || page.sampleFormat != SAMPLEFORMAT_UINT || page.bitsPerSample > 16) return false;
    const bool rgb = page.photometric == PHOTOMETRIC_RGB && page.samplesPerPixel == 3 &&
                     page.planarConfig == PLANARCONFIG_CONTIG;
    const bool grey =
        (page.photometric == PHOTOMETRIC_MINISBLACK || page.photometric == PHOTOMETRIC_MINISWHITE) &&
        page.samplesPerPixel == 1;
    const int bits = page.bitsPerSample;
    const bool converted = bits == 1 || bits == 2 || bits == 4 || bits == 8 || bits == 16;
    return (rgb && bits == 8) || ((rgb || grey) && !converted);
}

void SwapRedBlue(std::uint8_t* row, std::uint32_t width) {
    for (std::uint32_t x = 0; x < width; ++x, row += 3)
        std::swap(row[0], row[2]);
}

// Samples of any width up to 16 bits, packed from the most significant bit,
// scaled to 8 bits, into B,G,R pixels.
void UnpackSamples(const std::uint8_t* in, const PageLayout& page, std::uint8_t* out) {
    const std::uint32_t largest = (1u << page.bitsPerSample) - 1;
    std::uint64_t bit = 0;
    const auto next = [&] {
        std::uint32_t value = 0;
        for (int i = 0; i < page.bitsPerSample; ++i, ++bit)
            value = value << 1 | (in[bit >> 3] >> (7 - (bit & 7)) & 1);
        const std::uint32_t scaled = (value * 255 + largest / 2) / largest;
        return std::uint8_t(page.photometric == PHOTOMETRIC_MINISWHITE ? 255 - scaled : scaled);
    };
    for (std::uint32_t x = 0; x < page.width; ++x, out += 3) {
        if (page.samplesPerPixel == 1) {
            out[0] = out[1] = out[2] = next();
        } else {
            out[2] = next();
            out[1] = next();
            out[0] = next();
        }
    }
}

void ReadScanlines(TIFF* tif, const PageLayout& page, TBitmap& picture, Diagnostics& diagnostics,
                   const ProgressSpan& progress) {
    // 8-bit RGB rows are the picture's rows with red and blue swapped.
    const bool straight = page.bitsPerSample == 8;
    std::vector<std::uint8_t> samples(straight ? 0 : std::size_t(TIFFScanlineSize64(tif)));
    StartTrueColorPicture(picture, page.width, page.height);
    diagnostics = {};  // a failed decode names the decode's own warnings
    for (std::uint32_t y = 0; y < page.height; ++y) {
        std::uint8_t* row = picture.ScanLine(int(y));
        if (TIFFReadScanline(tif, straight ? row : samples.data(), y, 0) < 0)
            Fail(diagnostics, "The picture's data cannot be decoded");
        if (straight)
            SwapRedBlue(row, page.width);
        else
            UnpackSamples(samples.data(), page, row);
        progress.Step(y + 1, page.height);
    }
}

// Pixels of libtiff's RGBA raster (A,B,G,R from the high byte; colours already
// multiplied by alpha, alpha 255 where the page has none) over white, as B,G,R.
void FlattenOntoWhite(const std::uint32_t* in, std::uint8_t* out, std::uint32_t width) {
    for (std::uint32_t x = 0; x < width; ++x, out += 3) {
        const std::uint32_t pixel = in[x], white = 255 - (pixel >> 24);
        out[0] = std::uint8_t(std::min<std::uint32_t>(255, (pixel >> 16 & 0xFF) + white));
        out[1] = std::uint8_t(std::min<std::uint32_t>(255, (pixel >> 8 & 0xFF) + white));
        out[2] = std::uint8_t(std::min<std::uint32_t>(255, (pixel & 0xFF) + white));
    }
}

// The RGBA raster of one band, a few MB at most unless one strip needs more.
constexpr std::uint64_t kBandBytes = 4u << 20;

// Rows decoded at a time: whole strips (or rows of tiles), as many as fit in
// kBandBytes, and at least one, so that libtiff decodes each strip once.
std::uint32_t BandRows(TIFF* tif, const PageLayout& page) {
    std::uint32_t unit = page.height;
    if (page.tiled)
        TIFFGetField(tif, TIFFTAG_TILELENGTH, &unit);
    else
        TIFFGetFieldDefaulted(tif, TIFFTAG_ROWSPERSTRIP, &unit);
    unit = std::clamp<std::uint32_t>(unit, 1, page.height);
    const std::uint64_t fitting = kBandBytes / (4 * std::uint64_t(page.width));
    return std::uint32_t(
        std::min<std::uint64_t>(page.height, std::max<std::uint64_t>(1, fitting / unit) * unit));
}

struct RgbaImageEnd {
    void operator()(TIFFRGBAImage* image) const { TIFFRGBAImageEnd(image); }
};

void ReadRgbaBands(TIFF* tif, const PageLayout& page, TBitmap& picture, Diagnostics& diagnostics,
                   const ProgressSpan& progress) {
    char message[1024] = "";
    TIFFRGBAImage image{};
    if (!TIFFRGBAImageOK(tif, message) || !TIFFRGBAImageBegin(&image, tif, /*stoponerr=*/1, message))
        throw EInvalidGraphic(message[0] ? Sentence(message) : "The page's kind of picture cannot be read.");
    const std::unique_ptr<TIFFRGBAImage, RgbaImageEnd> end(&image);
    StartTrueColorPicture(picture, page.width, page.height);
    // Asking for the page's own orientation keeps the rows as stored: the caller turns them.
    image.req_orientation = page.orientation;
    const std::uint32_t bandRows = BandRows(tif, page);
    const PixelMemory band(4 * std::size_t(page.width) * bandRows);  // huge pages for the one-strip giants
    std::uint32_t* raster = reinterpret_cast<std::uint32_t*>(band.data());
    diagnostics = {};
    for (std::uint32_t first = 0; first < page.height; first += bandRows) {
        const std::uint32_t rows = std::min(bandRows, page.height - first);
        image.row_offset = int(first);
        if (!TIFFRGBAImageGet(&image, raster, page.width, rows))
            Fail(diagnostics, "The picture's data cannot be decoded");
        for (std::uint32_t i = 0; i < rows; ++i) {
            FlattenOntoWhite(raster + std::size_t(i) * page.width, picture.ScanLine(int(first + i)),
                             page.width);
            progress.Step(first + i + 1, page.height);
        }
    }
}

void ReadTiffFile(Bytes file, const ReadRequest& request, TBitmap& picture) {
    Diagnostics diagnostics;
    MemoryFile memory{file};
    const TiffFile tif = OpenTiff(memory, diagnostics);
    GoToPage(tif.get(), request.tiffPage, diagnostics);
    const PageLayout page = LayoutOf(tif.get());
    CheckPictureSize(page.width, page.height);
    CheckStripsOrTiles(tif.get(), page, file.size());
    // Pages are decoded as stored; those not stored upright are turned afterwards.
    const bool upright = page.orientation == ORIENTATION_TOPLEFT;
    TBitmap stored;
    TBitmap& decoded = upright ? picture : stored;
    if (ReadsByScanline(page))
        ReadScanlines(tif.get(), page, decoded, diagnostics, request.progress);
    else
        ReadRgbaBands(tif.get(), page, decoded, diagnostics, request.progress);
    if (!upright) OrientPicture(stored, page.orientation, picture);
}

// ---- Writing ---------------------------------------------------------------

std::uint16_t CompressionTag(TTiffCompression compression) {
    switch (compression) {
        case TTiffCompression::sNONE: return COMPRESSION_NONE;
        case TTiffCompression::sCCITT: return COMPRESSION_CCITTRLE;
        case TTiffCompression::sFAXCCITT3: return COMPRESSION_CCITTFAX3;
        case TTiffCompression::sFAXCCITT4: return COMPRESSION_CCITTFAX4;
        case TTiffCompression::sLZW: return COMPRESSION_LZW;
        case TTiffCompression::sPACKBITS: return COMPRESSION_PACKBITS;
    }
    return COMPRESSION_NONE;
}

constexpr TRGBQuad kBlack{0, 0, 0, 0};
constexpr TRGBQuad kWhite{255, 255, 255, 0};

bool IsBlackWhite(const TBitmap& picture) {
    const std::vector<TRGBQuad>& table = picture.ColorTable();
    return picture.BitCount() == 1 && table.size() == 2 &&
           ((table[0] == kBlack && table[1] == kWhite) || (table[0] == kWhite && table[1] == kBlack));
}

struct PageFormat {
    std::uint16_t photometric = PHOTOMETRIC_RGB;
    std::uint16_t bitsPerSample = 8;
    std::uint16_t samplesPerPixel = 3;
    std::vector<TRGBQuad> palette;  // for PHOTOMETRIC_PALETTE, 2^bits entries
    bool inverted = false;          // min-is-white from a table that starts with black: each index flipped
};

PageFormat FormatOf(const TBitmap& picture) {
    PageFormat format;
    const int bits = picture.BitCount();
    if (bits > 8) return format;
    format.bitsPerSample = std::uint16_t(bits);
    format.samplesPerPixel = 1;
    const std::vector<TRGBQuad>& table = picture.ColorTable();
    if (IsBlackWhite(picture)) {
        format.photometric = PHOTOMETRIC_MINISWHITE;
        format.inverted = table[0] == kBlack;
    } else {
        format.photometric = PHOTOMETRIC_PALETTE;
        format.palette.assign(std::size_t(1) << bits, TRGBQuad{});
        std::copy_n(table.begin(), std::min(table.size(), format.palette.size()), format.palette.begin());
    }
    return format;
}

// A picture row as the file stores it: R,G,B, or table indices packed from the most significant bit.
void PackRow(const std::uint8_t* in, int width, const PageFormat& format, ColorIndex& index,
             std::uint8_t* out) {
    if (format.samplesPerPixel == 3) {
        for (int x = 0; x < width; ++x, in += 3, out += 3) {
            out[0] = in[2];
            out[1] = in[1];
            out[2] = in[0];
        }
        return;
    }
    const int bits = format.bitsPerSample;
    const std::uint8_t flip = format.inverted ? 1 : 0;
    std::fill_n(out, (std::size_t(width) * std::size_t(bits) + 7) / 8, 0);
    for (int x = 0; x < width; ++x, in += 3) {
        const std::size_t bit = std::size_t(x) * std::size_t(bits);
        out[bit / 8] |= std::uint8_t((index(in) ^ flip) << (8 - bits - int(bit % 8)));
    }
}

// Tags of the page; false when libtiff refuses one.
bool SetPageTags(TIFF* tif, const TBitmap& picture, const PageFormat& format, std::uint16_t compression,
                 std::uint32_t rowsPerStrip) {
    bool set = TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, std::uint32_t(picture.Width())) &&
               TIFFSetField(tif, TIFFTAG_IMAGELENGTH, std::uint32_t(picture.Height())) &&
               TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, format.bitsPerSample) &&
               TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, format.samplesPerPixel) &&
               TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, format.photometric) &&
               TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG) &&
               TIFFSetField(tif, TIFFTAG_COMPRESSION, compression) &&
               TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, rowsPerStrip);
    if (set && !format.palette.empty()) {
        // 16-bit colour map entries: 8-bit x 257 maps 255 to 65535.
        std::vector<std::uint16_t> red, green, blue;
        for (const TRGBQuad& entry : format.palette) {
            red.push_back(std::uint16_t(entry.Red * 257));
            green.push_back(std::uint16_t(entry.Green * 257));
            blue.push_back(std::uint16_t(entry.Blue * 257));
        }
        set = TIFFSetField(tif, TIFFTAG_COLORMAP, red.data(), green.data(), blue.data());
    }
    // LZW packs photos far better with the horizontal difference predictor; it suits
    // 8-bit samples only, not table indices.
    if (set && compression == COMPRESSION_LZW && format.palette.empty() && format.bitsPerSample == 8)
        set = TIFFSetField(tif, TIFFTAG_PREDICTOR, PREDICTOR_HORIZONTAL);
    return set;
}

// Strips of about 64 KB.
std::uint32_t RowsPerStrip(std::size_t rowBytes) {
    return std::uint32_t(std::max<std::size_t>(1, (std::size_t(64) << 10) / rowBytes));
}

// A page is added only to a readable TIFF file: anything else would be lost,
// since the file written replaces it. The failed save leaves it as it was.
void CheckPageCanBeAdded(StreamFile& file) {
    std::uint8_t head[4] = {};
    const tmsize_t read = ReadStream(&file, head, sizeof head);
    if (!IsTiff(Bytes(head, std::size_t(std::max<tmsize_t>(read, 0)))))
        throw EInvalidGraphic("The existing file is not a TIFF file, so no page can be added to it.");
    try {
        Diagnostics diagnostics;
        const TiffFile tif = OpenTiff(file, "r", diagnostics);
        CountPages(tif.get(), diagnostics);
    } catch (const EInvalidGraphic& error) {
        throw EInvalidGraphic(std::string("No page can be added to the existing file: ") + error.what());
    }
}

void WritePage(const TBitmap& picture, std::uint16_t compression, const WriteRequest& request,
               std::iostream& out) {
    StreamFile file(out);
    if (request.addPage) CheckPageCanBeAdded(file);
    const int width = picture.Width();
    const PageFormat format = FormatOf(picture);
    ColorIndex index(picture.ColorTable());
    const std::size_t rowBytes = (std::size_t(width) * format.bitsPerSample * format.samplesPerPixel + 7) / 8;
    Diagnostics diagnostics;
    const TiffFile tif = OpenTiff(file, request.addPage ? "a" : "w", diagnostics);
    const std::uint32_t rowsPerStrip = RowsPerStrip(rowBytes);
    if (!SetPageTags(tif.get(), picture, format, compression, rowsPerStrip))
        Fail(diagnostics, "The page's tags cannot be set");
    // Rows are packed straight into a strip, which is then handed over whole.
    std::vector<std::uint8_t> strip(rowBytes * rowsPerStrip);
    for (int first = 0; first < picture.Height(); first += int(rowsPerStrip)) {
        const int last = std::min(picture.Height(), first + int(rowsPerStrip));
        for (int y = first; y < last; ++y) {
            PackRow(picture.ScanLine(y), width, format, index,
                    strip.data() + std::size_t(y - first) * rowBytes);
            request.progress.Step(y + 1, picture.Height());
        }
        if (TIFFWriteEncodedStrip(tif.get(), std::uint32_t(first) / rowsPerStrip, strip.data(),
                                  tmsize_t(std::size_t(last - first) * rowBytes)) < 0)
            Fail(diagnostics, "The picture's data cannot be written");
    }
    if (!TIFFWriteDirectory(tif.get())) Fail(diagnostics, "The page cannot be written");
}

void WriteTiffFile(const TBitmap& picture, const WriteRequest& request, std::iostream& out) {
    const std::uint16_t compression = CompressionTag(request.options.tiffCompression);
    if (IsFax(compression) && !IsBlackWhite(picture)) {
        TBitmap blackWhite;
        ReduceColors(picture, ColorReduction::BlackWhite, /*dither=*/true, blackWhite);
        WritePage(blackWhite, compression, request, out);
    } else {
        WritePage(picture, compression, request, out);
    }
}

}  // namespace

const ImageCodec& TiffCodec() {
    static const ImageCodec codec{
        {TImageFileFormat::Tiff, "TIFF", {".tif", ".tiff"}}, IsTiff, ReadTiffFile, WriteTiffFile};
    return codec;
}

}  // namespace pixmerge::codecs
