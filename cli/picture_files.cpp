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

}  // namespace

void LoadPicture(const std::string& path, TPicture& picture) {
    picture.LoadFromFile(path);
}

void LoadPicture(const std::string& path, TfcBitmap& bitmap) {
    // The engine's reader, straight into the buffer: no second copy of the pixels.
    if (FormatForExtension(FileExtension(path)) == TImageFileFormat::Bmp) {
        bitmap.LoadFromFile(path);
        return;
    }
    TPicture picture;
    LoadPicture(path, picture);
    bitmap.Assign(picture.Graphic());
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
