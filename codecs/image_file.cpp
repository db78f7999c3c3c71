/*
 * Keeps the one list of format codecs and turns it into the public calls for naming formats,
 * recognising files, loading and saving. A load reads the whole file into memory, picks a codec by
 * extension and first bytes, decodes, then reduces colours to the load depth. A save reduces the
 * picture to the codec's save depth before the codec writes it, into a stream that replaces the
 * target file; a TIFF append first copies the old file into that stream. Each load or save reports
 * progress from 0 to 100, split between the codec and the colour reduction. The lists built from
 * the codecs are function-local statics, made once on first use.
 */
#include "image_file.h"

#include "image_codec.h"

#include "engine/errors.h"
#include "engine/file_io.h"
#include "engine/graphic.h"
#include "engine/pixel_memory.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <new>
#include <system_error>

#include <unistd.h>

namespace pixmerge {

namespace codecs {

// A side of 0 or less is refused here with both sides in the message, so "0 x 5" fails before any
// byte count is worked out; the byte count itself is left to CheckedPictureBytes.
void CheckPictureSize(std::int64_t width, std::int64_t height) {
    if (width < 1 || height < 1)
        throw EInvalidGraphic("The picture's size " + std::to_string(width) + " x " + std::to_string(height) +
                              " is not valid.");
    CheckedPictureBytes(width, height);
}

void StartTrueColorPicture(TBitmap& picture, std::int64_t width, std::int64_t height) {
    CheckPictureSize(width, height);
    // The picture is emptied first so the format change has no old pixels to carry over.
    picture.SetSize(0, 0);
    picture.SetPixelFormat(TPixelFormat::pf24bit);
    picture.SetSize(int(width), int(height));
}

}  // namespace codecs

namespace {

using codecs::ImageCodec;

// The one list of formats, in the order files are recognised by their first bytes:
// strong magic first; TGA, which has none, last.
const std::array<const ImageCodec*, 7>& Codecs() {
    // FormatOfBytes returns the first codec that matches, so this order decides between formats
    // whose marks could both fit.
    static const std::array<const ImageCodec*, 7> codecs = {
        &codecs::JpegCodec(), &codecs::PngCodec(), &codecs::TiffCodec(), &codecs::BmpCodec(),
        &codecs::EpsCodec(),  &codecs::PcxCodec(), &codecs::TgaCodec()};
    return codecs;
}

const ImageCodec& CodecOf(TImageFileFormat format) {
    for (const ImageCodec* codec : Codecs())
        if (codec->format == format) return *codec;
    // Reached only for a format value that no codec in the list carries.
    throw EInvalidOperation("Unknown picture file format");
}

std::string Quoted(const std::string& path) {
    return "\"" + path + "\"";
}

// Reads what is left of an open file into bytes (up to its size when opened).
void ReadFileBytes(const std::string& path, int fd, std::uint8_t* bytes, std::size_t& size) {
    std::size_t done = 0;
    while (done < size) {
        const ssize_t count = ::read(fd, bytes + done, size - done);
        // A read cut short by a signal is simply retried.
        if (count < 0 && errno == EINTR) continue;
        if (count < 0)
            throw EInvalidGraphic("Cannot read file " + Quoted(path) + ": " + std::strerror(errno));
        if (count == 0) break;  // the file has shrunk since
        done += std::size_t(count);
    }
    // The caller learns how much was really read; asked for 1000 bytes from a file now 600 long,
    // size ends as 600.
    size = done;
}

std::vector<std::uint8_t> ReadWholeFile(const std::string& path) {
    const TInputFile file = OpenInputFile(path);
    std::vector<std::uint8_t> bytes;
    try {
        // A file too large to hold in memory becomes EOutOfResources naming its size, not a bare
        // bad_alloc.
        bytes.resize(std::size_t(file.size));
    } catch (const std::bad_alloc&) {
        throw EOutOfResources("Not enough memory to read the " + std::to_string(file.size) + " bytes of " +
                              Quoted(path) + ".");
    }
    std::size_t size = bytes.size();
    ReadFileBytes(path, file.descriptor.Get(), bytes.data(), size);
    // This trims the vector to what was read if the file shrank after it was opened.
    bytes.resize(size);
    return bytes;
}

// Copies the file at path into out, a buffer at a time.
void CopyFileInto(const std::string& path, std::ostream& out) {
    const TInputFile file = OpenInputFile(path);
    // One 1 MiB buffer is used: a 2.5 MiB file is copied as 1 MiB, 1 MiB, then 0.5 MiB.
    std::vector<std::uint8_t> buffer(std::size_t(1) << 20);
    for (std::uint64_t left = file.size; left > 0;) {
        std::size_t count = std::size_t(std::min<std::uint64_t>(left, buffer.size()));
        ReadFileBytes(path, file.descriptor.Get(), buffer.data(), count);
        // A file that shrank since it was opened ends the copy here instead of looping with
        // nothing read.
        if (count == 0) break;
        out.write(reinterpret_cast<const char*>(buffer.data()), std::streamsize(count));
        left -= count;
    }
}

// The codec the extension names, unless the first bytes belong to another format.
const ImageCodec& CodecForFile(const std::string& path, codecs::Bytes head) {
    const std::optional<TImageFileFormat> named = FormatForExtension(FileExtension(path));
    // The extension wins only when its codec accepts the bytes; a ".jpg" that holds PNG bytes
    // falls through to the PNG codec.
    if (named && CodecOf(*named).matches(head)) return CodecOf(*named);
    if (const std::optional<TImageFileFormat> marked = FormatOfBytes(head)) return CodecOf(*marked);
    if (named) return CodecOf(*named);  // its reader names the fault
    throw EInvalidGraphic(Quoted(path) + ": not a picture file of a known format.");
}

}  // namespace

std::span<const TImageFileFormatInfo> ImageFileFormats() {
    // The codecs' descriptions, ordered by format.
    static const std::vector<TImageFileFormatInfo> formats = [] {
        std::vector<TImageFileFormatInfo> descriptions;
        for (const ImageCodec* codec : Codecs())
            descriptions.push_back(*codec);
        // The sort puts each description at the index of its enum value, which ExtensionOf relies
        // on when it indexes by format.
        std::ranges::sort(descriptions, {}, &TImageFileFormatInfo::format);
        return descriptions;
    }();
    return formats;
}

std::optional<TImageFileFormat> FormatForExtension(std::string_view extension) {
    const std::string lower = LowerCase(extension);
    for (const ImageCodec* codec : Codecs())
        if (std::ranges::find(codec->extensions, lower) != codec->extensions.end()) return codec->format;
    return std::nullopt;
}

std::string_view ExtensionOf(TImageFileFormat format) {
    static const std::vector<std::string> upperCase = [] {
        std::vector<std::string> extensions;
        for (const TImageFileFormatInfo& info : ImageFileFormats()) {
            // Only the first listed extension is used, the one written files are given.
            std::string extension(info.extensions.front());
            std::ranges::transform(extension, extension.begin(),
                                   [](unsigned char c) { return char(std::toupper(c)); });
            extensions.push_back(std::move(extension));
        }
        return extensions;
    }();
    // at throws std::out_of_range for a value outside the enum's range.
    return upperCase.at(std::size_t(format));
}

std::string_view NameOf(TImageFileFormat format) {
    return CodecOf(format).name;
}

namespace {

// The percentage a load's decoding or a save's writing ends at, or starts from, when the
// colours are reduced as well; the reduction takes the rest.
constexpr int kReducedShare = 10;

}  // namespace

namespace {

// Decodes a whole file's bytes with the codec and brings the picture to the load depth; name stands for the
// file in messages.
std::unique_ptr<TBitmap> DecodeImage(const ImageCodec& codec, codecs::Bytes bytes, const std::string& name,
                                     const TLoadOptions& options, codecs::ProgressMeter& meter) {
    const codecs::ColorReduction reduction = codecs::LoadReduction(options.readRes);
    // The codecs stop short of 100, which is said once the picture is ready.
    const int decodedAt = reduction == codecs::ColorReduction::TrueColor ? 99 : 100 - kReducedShare;
    auto decoded = std::make_unique<TBitmap>();
    try {
        codec.read(bytes, {options.tiffPage, {&meter, 0, decodedAt}, options.stop}, *decoded);
    } catch (const EInvalidGraphic& error) {
        // The codec's message gains the file's name and the format's name; any other exception,
        // such as EStopped, passes through unchanged.
        throw EInvalidGraphic(Quoted(name) + " (" + std::string(codec.name) + "): " + error.what());
    } catch (const EOutOfResources& error) {
        throw EOutOfResources(Quoted(name) + ": " + error.what());
    } catch (const std::bad_alloc&) {
        throw EOutOfResources(Quoted(name) + ": there is not enough memory to read the picture.");
    }
    if (reduction == codecs::ColorReduction::TrueColor) {
        // The BMP reader may return the file's own depth, so a true-colour load still brings the
        // result to 24 bits.
        decoded->SetPixelFormat(TPixelFormat::pf24bit);
        meter.Report(100);
        return decoded;
    }
    auto reduced = std::make_unique<TBitmap>();
    codecs::ReduceColors(*decoded, reduction, options.dither, *reduced, {&meter, decodedAt, 99});
    meter.Report(100);
    return reduced;
}

// Writes the picture at the save depth into out, from its position; a TIFF page is added to what out holds
// when addPage.
void WriteImageInto(std::iostream& out, const ImageCodec& codec, const TBitmap& picture,
                    const TSaveOptions& options, bool addPage, codecs::ProgressMeter& meter) {
    const codecs::SaveDepth depth = codecs::SaveDepthFor(codec.format, options.writeRes);
    // A picture that is not 24-bit is reduced even when the save depth is true colour.
    const bool reduce = depth.colors != codecs::ColorReduction::TrueColor || picture.BitCount() != 24;
    // The codec's span starts after the reduction's share when there is a reduction, so the writer
    // reports from 10 to 99 and otherwise from 0 to 99.
    const codecs::WriteRequest request{options, depth, addPage, {&meter, reduce ? kReducedShare : 0, 99}};
    if (!reduce) {
        codec.write(picture, request, out);
        return;
    }
    TBitmap reduced;
    codecs::ReduceColors(picture, depth.colors, options.dither, reduced, {&meter, 0, kReducedShare});
    codec.write(reduced, request, out);
}

}  // namespace

std::optional<TImageFileFormat> FormatOfBytes(std::span<const std::uint8_t> head) {
    // The whole head is offered to each codec in list order; TGA, last, is tried only after every
    // format with a mark has refused.
    for (const ImageCodec* codec : Codecs())
        if (codec->matches(head)) return codec->format;
    return std::nullopt;
}

std::unique_ptr<TBitmap> LoadImageFile(const std::string& path, const TLoadOptions& options) {
    codecs::ProgressMeter meter(options.progress);
    meter.Report(0);
    // The whole file also serves as the head that CodecForFile tests.
    const std::vector<std::uint8_t> bytes = ReadWholeFile(path);
    return DecodeImage(CodecForFile(path, bytes), bytes, path, options, meter);
}

std::unique_ptr<TBitmap> LoadImageBytes(std::span<const std::uint8_t> bytes, const std::string& name,
                                        const TLoadOptions& options) {
    // Without a path there is no extension, so only the bytes choose the format.
    const std::optional<TImageFileFormat> format = FormatOfBytes(bytes);
    if (!format) throw EInvalidGraphic(Quoted(name) + ": not a picture file of a known format.");
    codecs::ProgressMeter meter(options.progress);
    meter.Report(0);
    return DecodeImage(CodecOf(*format), bytes, name, options, meter);
}

void SaveImageFile(const std::string& path, TImageFileFormat format, const TBitmap& picture,
                   const TSaveOptions& options) {
    if (picture.Empty()) throw EInvalidGraphic("Cannot write " + Quoted(path) + ": the picture is empty.");
    const ImageCodec& codec = CodecOf(format);
    codecs::ProgressMeter meter(options.progress);
    meter.Report(0);
    std::error_code unknown;
    const bool addPage =
        format == TImageFileFormat::Tiff && options.tiffAppend && std::filesystem::exists(path, unknown);
    // The file is written straight into the new file that replaces the old one.
    WriteFileReplacing(
        path,
        [&](std::iostream& out) {
            // The new file must hold the old one's bytes before the TIFF writer adds its page,
            // because the target is only replaced after the writer returns.
            if (addPage) {
                CopyFileInto(path, out);
                // The writer treats out's position as the file's start, so the put position goes
                // back to 0 after the copy.
                out.seekp(0);
            }
            WriteImageInto(out, codec, picture, options, addPage, meter);
        },
        codec.name);
    meter.Report(100);
}

void WriteImage(std::iostream& out, const std::string& name, TImageFileFormat format, const TBitmap& picture,
                const TSaveOptions& options) {
    if (picture.Empty()) throw EInvalidGraphic("Cannot write " + Quoted(name) + ": the picture is empty.");
    const ImageCodec& codec = CodecOf(format);
    codecs::ProgressMeter meter(options.progress);
    meter.Report(0);
    // Only EInvalidGraphic gains the name and format; out-of-memory and other failures pass
    // unchanged, and nothing undoes what was already written to out.
    try {
        WriteImageInto(out, codec, picture, options, false, meter);
    } catch (const EInvalidGraphic& error) {
        throw EInvalidGraphic("Cannot write " + Quoted(name) + " as " + std::string(codec.name) + ": " +
                              error.what());
    }
    meter.Report(100);
}

void RegisterPictureFileFormats() {
    const auto readAtTrueColor = [](const std::string& path) -> std::unique_ptr<TGraphic> {
        TLoadOptions options;
        // Pictures loaded through TPicture always come in at 24 bits, whatever depth the file
        // holds.
        options.readRes = TLoadResolution::lColorTrue;
        return LoadImageFile(path, options);
    };
    for (const TImageFileFormatInfo& info : ImageFileFormats()) {
        // BMP extensions are left unregistered, so TPicture keeps its own BMP reading.
        if (info.format == TImageFileFormat::Bmp) continue;
        for (const std::string_view extension : info.extensions)
            TPicture::RegisterFileFormat(extension, readAtTrueColor);
    }
}

}  // namespace pixmerge
