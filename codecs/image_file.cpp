#include "image_file.h"

#include "image_codec.h"

#include "engine/errors.h"
#include "engine/graphic.h"
#include "engine/pixel_memory.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>

namespace pixmerge {

namespace codecs {

void CheckPictureSize(std::int64_t width, std::int64_t height) {
    if (width < 1 || height < 1)
        throw EInvalidGraphic("The picture's size " + std::to_string(width) + " x " + std::to_string(height) +
                              " is not valid.");
    CheckedPictureBytes(width, height);
}

void StartTrueColorPicture(TBitmap& picture, std::int64_t width, std::int64_t height) {
    CheckPictureSize(width, height);
    picture.SetSize(0, 0);
    picture.SetPixelFormat(TPixelFormat::pf24bit);
    picture.SetSize(int(width), int(height));
}

}  // namespace codecs

namespace {

using codecs::ImageCodec;

// Strong magic first; TGA, which has none, last.
const std::array<const ImageCodec*, 7>& Codecs() {
    static const std::array<const ImageCodec*, 7> codecs = {
        &codecs::JpegCodec(), &codecs::PngCodec(), &codecs::TiffCodec(), &codecs::BmpCodec(),
        &codecs::EpsCodec(),  &codecs::PcxCodec(), &codecs::TgaCodec()};
    return codecs;
}

const ImageCodec& CodecOf(TImageFileFormat format) {
    for (const ImageCodec* codec : Codecs())
        if (codec->format == format) return *codec;
    throw EInvalidOperation("Unknown picture file format");
}

std::string Quoted(const std::string& path) {
    return "\"" + path + "\"";
}

std::vector<std::uint8_t> ReadWholeFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary | std::ios::ate);
    if (!file) throw EInvalidGraphic("Cannot open file " + Quoted(path) + ": " + std::strerror(errno));
    const std::streamoff size = file.tellg();
    if (size < 0) throw EInvalidGraphic("Cannot read file " + Quoted(path) + ": " + std::strerror(errno));
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
    file.seekg(0);
    if (!file.read(reinterpret_cast<char*>(bytes.data()), size))
        throw EInvalidGraphic("Cannot read file " + Quoted(path) + ": " + std::strerror(errno));
    return bytes;
}

// The codec the extension names, unless the first bytes belong to another format.
const ImageCodec& CodecForFile(const std::string& path, codecs::Bytes head) {
    const std::optional<TImageFileFormat> named = FormatForExtension(FileExtension(path));
    if (named && CodecOf(*named).matches(head)) return CodecOf(*named);
    for (const ImageCodec* codec : Codecs())
        if (codec->matches(head)) return *codec;
    if (named) return CodecOf(*named);  // its reader names the fault
    throw EInvalidGraphic(Quoted(path) + ": not a picture file of a known format.");
}

}  // namespace

std::optional<TImageFileFormat> FormatForExtension(std::string_view extension) {
    const std::string lower = LowerCase(extension);
    for (const ImageCodec* codec : Codecs())
        if (std::find(codec->extensions.begin(), codec->extensions.end(), lower) != codec->extensions.end())
            return codec->format;
    return std::nullopt;
}

std::string_view ExtensionOf(TImageFileFormat format) {
    static constexpr std::array<std::string_view, 7> kExtensions = {".JPG", ".BMP", ".PCX", ".PNG",
                                                                    ".TGA", ".TIF", ".EPS"};
    return kExtensions[std::size_t(format)];
}

std::string_view NameOf(TImageFileFormat format) {
    return CodecOf(format).name;
}

std::unique_ptr<TBitmap> LoadImageFile(const std::string& path, const TLoadOptions& options) {
    const std::vector<std::uint8_t> bytes = ReadWholeFile(path);
    const ImageCodec& codec = CodecForFile(path, bytes);
    auto decoded = std::make_unique<TBitmap>();
    try {
        codec.read(bytes, {options.tiffPage}, *decoded);
    } catch (const EInvalidGraphic& error) {
        throw EInvalidGraphic(Quoted(path) + " (" + std::string(codec.name) + "): " + error.what());
    } catch (const EOutOfResources& error) {
        throw EOutOfResources(Quoted(path) + ": " + error.what());
    }
    const codecs::ColorReduction reduction = codecs::LoadReduction(options.readRes);
    if (reduction == codecs::ColorReduction::TrueColor) {
        decoded->SetPixelFormat(TPixelFormat::pf24bit);
        return decoded;
    }
    auto reduced = std::make_unique<TBitmap>();
    codecs::ReduceColors(*decoded, reduction, options.dither, *reduced);
    return reduced;
}

void SaveImageFile(const std::string& path, TImageFileFormat format, const TBitmap& picture,
                   const TSaveOptions& options) {
    if (picture.Empty()) throw EInvalidGraphic("Cannot write " + Quoted(path) + ": the picture is empty.");
    const ImageCodec& codec = CodecOf(format);
    const codecs::SaveDepth depth = codecs::SaveDepthFor(format, options.writeRes);
    std::vector<std::uint8_t> existing;
    if (format == TImageFileFormat::Tiff && options.tiffAppend) {
        if (std::filesystem::exists(path)) existing = ReadWholeFile(path);
    }
    std::vector<std::uint8_t> out;
    try {
        const codecs::WriteRequest request{options, depth, existing};
        if (depth.colors == codecs::ColorReduction::TrueColor && picture.BitCount() == 24) {
            codec.write(picture, request, out);
        } else {
            TBitmap reduced;
            codecs::ReduceColors(picture, depth.colors, options.dither, reduced);
            codec.write(reduced, request, out);
        }
    } catch (const EPixmergeError& error) {
        throw EInvalidGraphic("Cannot write " + Quoted(path) + " as " + std::string(codec.name) + ": " +
                              error.what());
    }
    WriteFileReplacing(path, [&out](std::ostream& stream) {
        stream.write(reinterpret_cast<const char*>(out.data()), std::streamsize(out.size()));
    });
}

}  // namespace pixmerge
