// JPEG through libjpeg-turbo.
//
// Reading takes baseline, progressive and arithmetic-coded files in grey, colour,
// CMYK and YCCK, decoded straight into the picture's rows as B, G, R, and turned
// as the EXIF Orientation says. Damage that libjpeg works around (corrupt
// entropy data, a stream that ends early, stray bytes) only warns: the picture is
// what libjpeg makes of the file, the missing part of a cut-off file filled in.
// A file that reports corrupt data more than kCorruptDataAllowed times is
// damaged throughout and refused. A fatal error gives EInvalidGraphic with libjpeg's
// message.
//
// Writing makes a 3-component YCbCr file, or a one-component grey file for the
// grey save depth, with the options' quality and smoothing factor, into the
// stream a buffer at a time.
//
// libjpeg reports a fatal error by a longjmp back into the small functions that
// call it, which hold nothing with a destructor; the exception is thrown after
// they return.

#include "image_codec.h"
#include "orientation.h"

#include "engine/errors.h"

#include <algorithm>
#include <climits>
#include <csetjmp>
#include <cstdio>  // jpeglib.h uses FILE
#include <cstdlib>
#include <cstring>

#include <jpeglib.h>
// After jpeglib.h, whose configuration it reads.
#include <jerror.h>

namespace pixmerge::codecs {

namespace {

constexpr int kRowsPerCall = 16;
// A damaged real file reports corrupt data a few times (a cut-off stream, a bad
// restart interval); a file that does so for block after block is noise.
constexpr long kCorruptDataAllowed = 100;

// Each scan of a progressive file passes over every block again; real files
// have about ten.
constexpr int kScansAllowed = 500;

// libjpeg's error manager, where a fatal error jumps back to, and its message.
struct JpegErrorTrap {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX] = "";
    long corruptData = 0;
};

[[noreturn]] void OnJpegError(j_common_ptr cinfo) {
    JpegErrorTrap* trap = reinterpret_cast<JpegErrorTrap*>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, trap->message);
    std::longjmp(trap->jump, 1);
}

bool IsCorruptDataWarning(int code) {
    return code == JWRN_HUFF_BAD_CODE || code == JWRN_ARITH_BAD_CODE || code == JWRN_HIT_MARKER ||
           code == JWRN_EXTRANEOUS_DATA || code == JWRN_MUST_RESYNC || code == JWRN_NOT_SEQUENTIAL;
}

// Warnings are not printed; corrupt data is counted. Traces are ignored.
void OnJpegMessage(j_common_ptr cinfo, int level) {
    JpegErrorTrap* trap = reinterpret_cast<JpegErrorTrap*>(cinfo->err);
    if (level >= 0 || !IsCorruptDataWarning(cinfo->err->msg_code) ||
        ++trap->corruptData <= kCorruptDataAllowed)
        return;
    std::snprintf(trap->message, sizeof trap->message,
                  "The data is damaged throughout (more than %ld faults).", kCorruptDataAllowed);
    std::longjmp(trap->jump, 1);
}

jpeg_error_mgr* SetUpErrorTrap(JpegErrorTrap& trap) {
    jpeg_std_error(&trap.manager);
    trap.manager.error_exit = OnJpegError;
    trap.manager.emit_message = OnJpegMessage;
    return &trap.manager;
}

// libjpeg's progress monitor, with the span its passes are reported to.
struct JpegProgress {
    jpeg_progress_mgr manager{};
    ProgressSpan span;
};

// Passes done, and the part of the current one, of the passes libjpeg expects (which
// it may raise as a file turns out to have more scans).
void ReportJpegProgress(j_common_ptr cinfo) {
    const jpeg_progress_mgr& passes = *cinfo->progress;
    const std::int64_t passSteps = std::max(1L, passes.pass_limit);
    reinterpret_cast<JpegProgress*>(cinfo->progress)  // the manager is its first member
        ->span.Step(passes.completed_passes * passSteps + passes.pass_counter,
                    passes.total_passes * passSteps);
}

// Called as libjpeg takes in the file, row by row of blocks, and as it gives out rows.
void OnJpegReadProgress(j_common_ptr cinfo) {
    ReportJpegProgress(cinfo);
    if (reinterpret_cast<j_decompress_ptr>(cinfo)->input_scan_number <= kScansAllowed) return;
    JpegErrorTrap* trap = reinterpret_cast<JpegErrorTrap*>(cinfo->err);
    std::snprintf(trap->message, sizeof trap->message, "The file has more than %d scans.", kScansAllowed);
    std::longjmp(trap->jump, 1);
}

struct JpegReading {
    JpegErrorTrap trap;
    JpegProgress progress;
    jpeg_decompress_struct cinfo{};
    explicit JpegReading(const ProgressSpan& span) {
        cinfo.err = SetUpErrorTrap(trap);
        progress.manager.progress_monitor = OnJpegReadProgress;
        progress.span = span;
    }
    ~JpegReading() { jpeg_destroy_decompress(&cinfo); }
    JpegReading(const JpegReading&) = delete;
    JpegReading& operator=(const JpegReading&) = delete;
};

// libjpeg's destination: a buffer written to the stream each time it fills, and at the end.
struct StreamDestination {
    jpeg_destination_mgr manager{};
    std::ostream* out = nullptr;
    JOCTET buffer[64 << 10];
};

struct JpegWriting {
    JpegErrorTrap trap;
    JpegProgress progress;
    jpeg_compress_struct cinfo{};
    StreamDestination destination;
    JpegWriting(std::ostream& out, const ProgressSpan& span) {
        cinfo.err = SetUpErrorTrap(trap);
        progress.manager.progress_monitor = ReportJpegProgress;
        progress.span = span;
        destination.out = &out;
    }
    ~JpegWriting() { jpeg_destroy_compress(&cinfo); }
    JpegWriting(const JpegWriting&) = delete;
    JpegWriting& operator=(const JpegWriting&) = delete;
};

bool IsJpeg(Bytes head) {
    return head.size() >= 3 && head[0] == 0xFF && head[1] == 0xD8 && head[2] == 0xFF;
}

// ---- EXIF Orientation ----------------------------------------------------------

// The Orientation (tag 0x0112) in the first IFD of an EXIF TIFF structure; 1 when
// the structure is damaged or has none.
int ExifOrientation(Bytes tiff) {
    if (tiff.size() < 8) return 1;
    const bool bigEndian = tiff[0] == 'M' && tiff[1] == 'M';
    if (!bigEndian && !(tiff[0] == 'I' && tiff[1] == 'I')) return 1;
    // Offsets passed in are checked to leave 2 (or 4) bytes within the structure.
    const auto read16 = [&](std::size_t offset) {
        return bigEndian ? std::uint32_t(tiff[offset]) << 8 | tiff[offset + 1]
                         : std::uint32_t(tiff[offset + 1]) << 8 | tiff[offset];
    };
    const auto read32 = [&](std::size_t offset) {
        return bigEndian ? read16(offset) << 16 | read16(offset + 2)
                         : read16(offset + 2) << 16 | read16(offset);
    };
    if (read16(2) != 42) return 1;
    const std::size_t ifd = read32(4);
    if (ifd > tiff.size() - 2) return 1;
    const std::size_t entries = read16(ifd);
    for (std::size_t i = 0; i < entries; ++i) {
        const std::size_t entry = ifd + 2 + 12 * i;
        if (entry + 12 > tiff.size()) return 1;
        constexpr std::uint32_t kOrientationTag = 0x0112, kShortType = 3;
        if (read16(entry) != kOrientationTag) continue;
        const std::uint32_t value = read16(entry + 8);
        return read16(entry + 2) == kShortType && value >= 1 && value <= 8 ? int(value) : 1;
    }
    return 1;
}

// The Orientation of the first EXIF segment among the saved APP1 markers.
int OrientationOf(const jpeg_decompress_struct& cinfo) {
    static constexpr std::uint8_t kExif[] = {'E', 'x', 'i', 'f', 0, 0};
    for (jpeg_saved_marker_ptr marker = cinfo.marker_list; marker; marker = marker->next) {
        const Bytes data(marker->data, marker->data_length);
        if (marker->marker == JPEG_APP0 + 1 && data.size() >= sizeof kExif &&
            std::memcmp(data.data(), kExif, sizeof kExif) == 0)
            return ExifOrientation(data.subspan(sizeof kExif));
    }
    return 1;
}

// ---- Reading ------------------------------------------------------------------------

// Every 8x8 block of every component costs at least one bit in a complete file
// (a Huffman code; in a progressive file, its DC scan's code), so a file holds at
// most 8 blocks per byte: a header that claims more is refused before anything
// is allocated (real files hold fewer than 2 per byte). Arithmetic coding could
// describe a plain picture in less, but real arithmetic-coded pictures are far
// from that, and without the bound a file of a few hundred bytes can ask for
// gigabytes; they are held to it too. Returns the number of blocks.
std::uint64_t CheckFileCanHoldPicture(const jpeg_decompress_struct& cinfo, std::size_t fileBytes) {
    std::uint64_t blocks = 0;
    for (int i = 0; i < cinfo.num_components; ++i)
        blocks += std::uint64_t(cinfo.comp_info[i].width_in_blocks) * cinfo.comp_info[i].height_in_blocks;
    if (blocks > 8 * std::uint64_t(fileBytes))
        throw EInvalidGraphic("The header claims " + std::to_string(cinfo.image_width) + " x " +
                              std::to_string(cinfo.image_height) + " pixels, more than the file's " +
                              std::to_string(fileBytes) + " bytes can hold.");
    return blocks;
}

// libjpeg's own memory is held to what the picture's blocks need: whole-picture
// coefficient buffers (progressive and multi-scan files, 128 bytes a block, padded
// to whole MCUs) and its tables and row buffers. Beyond it libjpeg fails instead of
// allocating.
void LimitLibjpegMemory(jpeg_decompress_struct& cinfo, std::uint64_t blocks) {
    constexpr std::uint64_t kTablesAndRows = 64ull << 20;
    cinfo.mem->max_memory_to_use = long(std::min<std::uint64_t>(2 * 128 * blocks + kTablesAndRows, LONG_MAX));
}

// libjpeg's steps that may fail; each returns false when libjpeg gave up.
bool ReadJpegHeader(JpegReading& reading, Bytes file) {
    if (setjmp(reading.trap.jump)) return false;
    jpeg_create_decompress(&reading.cinfo);
    reading.cinfo.progress = &reading.progress.manager;
    jpeg_mem_src(&reading.cinfo, file.data(), static_cast<unsigned long>(file.size()));
    jpeg_save_markers(&reading.cinfo, JPEG_APP0 + 1, 0xFFFF);
    jpeg_read_header(&reading.cinfo, TRUE);
    return true;
}

// CMYK as B, G, R. Adobe's files store the inks inverted (255 is no ink); each
// channel is the paper's white left by its ink and the black: (255-C)(255-K)/255.
void CmykToBgr(const std::uint8_t* cmyk, std::uint8_t* bgr, int width, bool inverted) {
    const int flip = inverted ? 0 : 255;
    for (int x = 0; x < width; ++x, cmyk += 4, bgr += 3) {
        const int k = cmyk[3] ^ flip;
        bgr[0] = std::uint8_t(((cmyk[2] ^ flip) * k + 127) / 255);
        bgr[1] = std::uint8_t(((cmyk[1] ^ flip) * k + 127) / 255);
        bgr[2] = std::uint8_t(((cmyk[0] ^ flip) * k + 127) / 255);
    }
}

// Decodes into the picture's rows; cmykRow (4 bytes a pixel) is given for CMYK output.
bool DecodeJpegRows(JpegReading& reading, TBitmap& picture, std::uint8_t* cmykRow) {
    if (setjmp(reading.trap.jump)) return false;
    jpeg_decompress_struct& cinfo = reading.cinfo;
    jpeg_start_decompress(&cinfo);
    const int height = int(cinfo.output_height);
    while (int(cinfo.output_scanline) < height) {
        const int y = int(cinfo.output_scanline);
        JSAMPROW rows[kRowsPerCall];
        const int count = cmykRow ? 1 : std::min(kRowsPerCall, height - y);
        for (int i = 0; i < count; ++i)
            rows[i] = cmykRow ? cmykRow : picture.ScanLine(y + i);
        if (jpeg_read_scanlines(&cinfo, rows, JDIMENSION(count)) == 0) break;
        if (cmykRow) CmykToBgr(cmykRow, picture.ScanLine(y), picture.Width(), cinfo.saw_Adobe_marker != 0);
    }
    // What follows the last row (the end marker) is not needed: the decoder is dropped here.
    return true;
}

void ReadJpegFile(Bytes file, const ReadRequest& request, TBitmap& picture) {
    JpegReading reading(request.progress);
    if (!ReadJpegHeader(reading, file)) throw EInvalidGraphic(reading.trap.message);
    jpeg_decompress_struct& cinfo = reading.cinfo;
    LimitLibjpegMemory(cinfo, CheckFileCanHoldPicture(cinfo, file.size()));
    // libjpeg turns YCCK into CMYK, but CMYK into nothing else.
    const bool cmyk = cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK;
    cinfo.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_BGR;
    std::vector<std::uint8_t> cmykRow(cmyk ? 4 * std::size_t(cinfo.image_width) : 0);
    const int orientation = OrientationOf(cinfo);
    TBitmap stored;
    TBitmap& decoded = orientation == 1 ? picture : stored;
    StartTrueColorPicture(decoded, cinfo.image_width, cinfo.image_height);
    if (!DecodeJpegRows(reading, decoded, cmyk ? cmykRow.data() : nullptr))
        throw EInvalidGraphic(reading.trap.message);
    if (orientation != 1) OrientPicture(stored, orientation, picture);
}

// ---- Writing ------------------------------------------------------------------------

// A setting of 1 to 100, or the default for any other value.
int PercentOr(int value, int fallback) {
    return value >= 1 && value <= 100 ? value : fallback;
}

StreamDestination& DestinationOf(j_compress_ptr cinfo) {
    return *reinterpret_cast<StreamDestination*>(cinfo->dest);  // the manager is its first member
}

void StartDestination(j_compress_ptr cinfo) {
    StreamDestination& destination = DestinationOf(cinfo);
    destination.manager.next_output_byte = destination.buffer;
    destination.manager.free_in_buffer = sizeof destination.buffer;
}

// A stream that fails keeps its failure (the caller sees it); nothing is thrown through libjpeg.
boolean WriteFullBuffer(j_compress_ptr cinfo) {
    StreamDestination& destination = DestinationOf(cinfo);
    destination.out->write(reinterpret_cast<const char*>(destination.buffer), sizeof destination.buffer);
    StartDestination(cinfo);
    return TRUE;
}

void WriteLastBuffer(j_compress_ptr cinfo) {
    StreamDestination& destination = DestinationOf(cinfo);
    destination.out->write(reinterpret_cast<const char*>(destination.buffer),
                           std::streamsize(sizeof destination.buffer - destination.manager.free_in_buffer));
}

bool EncodeJpeg(JpegWriting& writing, const TBitmap& picture, bool gray, int quality, int smoothing) {
    if (setjmp(writing.trap.jump)) return false;
    jpeg_compress_struct& cinfo = writing.cinfo;
    jpeg_create_compress(&cinfo);
    cinfo.progress = &writing.progress.manager;
    writing.destination.manager.init_destination = StartDestination;
    writing.destination.manager.empty_output_buffer = WriteFullBuffer;
    writing.destination.manager.term_destination = WriteLastBuffer;
    cinfo.dest = &writing.destination.manager;
    cinfo.image_width = JDIMENSION(picture.Width());
    cinfo.image_height = JDIMENSION(picture.Height());
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_EXT_BGR;
    jpeg_set_defaults(&cinfo);
    // A grey picture's rows have B = G = R, which libjpeg's conversion keeps exactly.
    if (gray) jpeg_set_colorspace(&cinfo, JCS_GRAYSCALE);
    jpeg_set_quality(&cinfo, quality, TRUE);
    cinfo.smoothing_factor = smoothing;
    jpeg_start_compress(&cinfo, TRUE);
    const int height = picture.Height();
    while (int(cinfo.next_scanline) < height) {
        const int y = int(cinfo.next_scanline);
        JSAMPROW rows[kRowsPerCall];
        const int count = std::min(kRowsPerCall, height - y);
        for (int i = 0; i < count; ++i)
            rows[i] = picture.ScanLine(y + i);
        if (jpeg_write_scanlines(&cinfo, rows, JDIMENSION(count)) == 0) break;
    }
    jpeg_finish_compress(&cinfo);
    return true;
}

void WriteJpegFile(const TBitmap& picture, const WriteRequest& request, std::iostream& out) {
    JpegWriting writing(out, request.progress);
    if (!EncodeJpeg(writing, picture, request.depth.gray, PercentOr(request.options.jpegQuality, 25),
                    PercentOr(request.options.jpegSmooth, 5)))
        throw EInvalidGraphic(writing.trap.message);
}

}  // namespace

const ImageCodec& JpegCodec() {
    static const ImageCodec codec{
        {TImageFileFormat::Jpeg, "JPEG", {".jpg", ".jpeg"}}, IsJpeg, ReadJpegFile, WriteJpegFile};
    return codec;
}

}  // namespace pixmerge::codecs
