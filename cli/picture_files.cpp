#include "picture_files.h"

#include "codecs/image_file.h"
#include "engine/bitmap.h"

#include <memory>
#include <optional>
#include <utility>

namespace pixmerge::cli {

namespace {

// The codec's format of the path, unless it is BMP or unknown (the engine's own files).
std::optional<TImageFileFormat> CodecFormat(const std::string& path) {
    const std::optional<TImageFileFormat> format = FormatForExtension(FileExtension(path));
    if (format == TImageFileFormat::Bmp) return std::nullopt;
    return format;
}

std::unique_ptr<TBitmap> Decode(const std::string& path) {
    TLoadOptions options;
    options.readRes = TLoadResolution::lColorTrue;
    return LoadImageFile(path, options);
}

}  // namespace

void LoadPicture(const std::string& path, TfcBitmap& bitmap) {
    if (CodecFormat(path))
        bitmap.Assign(Decode(path).get());
    else
        bitmap.LoadFromFile(path);
}

void LoadPicture(const std::string& path, TPicture& picture) {
    if (CodecFormat(path))
        picture.SetGraphic(Decode(path).get());
    else
        picture.LoadFromFile(path);
}

void SavePicture(const std::string& path, const TfcBitmap& bitmap) {
    const std::optional<TImageFileFormat> format = CodecFormat(path);
    if (!format) {
        bitmap.SaveToFile(path);
        return;
    }
    TBitmap picture;
    picture.Assign(&bitmap);
    SaveImageFile(path, *format, picture, {});
}

void SavePicture(const std::string& path, TfcBitmap&& bitmap) {
    const std::optional<TImageFileFormat> format = CodecFormat(path);
    const bool plain =
        bitmap.PixelFormat() == TPixelFormat::pf24bit || bitmap.PixelFormat() == TPixelFormat::pfDevice;
    if (!format || !plain) {
        SavePicture(path, std::as_const(bitmap));
        return;
    }
    // What Assign would make, without copying the pixels.
    TBitmap picture;
    picture.SetPixelFormat(bitmap.PixelFormat());
    const int width = bitmap.Width(), height = bitmap.Height();
    picture.TakePixels(bitmap.TakePixels(), width, height);
    SaveImageFile(path, *format, picture, {});
}

}  // namespace pixmerge::cli
