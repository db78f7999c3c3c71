#include "picture_save.h"

#include "engine/bitmap.h"
#include "engine/graphic.h"

#include <algorithm>
#include <array>
#include <utility>

namespace pixmerge {

namespace {

constexpr TSaveResolution kTrueColor = TSaveResolution::sColorTrue;

// Every format once; the options not named are TSaveOptions' own.
const std::array<TPictureSave, 7>& SaveDefaults() {
    static const std::array<TPictureSave, 7> defaults{{
        {TImageFileFormat::Jpeg, {.writeRes = kTrueColor, .jpegQuality = 90}},
        {TImageFileFormat::Bmp, {.writeRes = kTrueColor}},
        {TImageFileFormat::Pcx, {.writeRes = kTrueColor}},
        {TImageFileFormat::Png, {.writeRes = kTrueColor}},
        {TImageFileFormat::Tga, {.writeRes = kTrueColor}},
        {TImageFileFormat::Tiff, {.writeRes = kTrueColor}},
        {TImageFileFormat::Eps, {.writeRes = kTrueColor}},
    }};
    return defaults;
}

}  // namespace

TSaveOptions DefaultSaveOptions(TImageFileFormat format) {
    return std::ranges::find(SaveDefaults(), format, &TPictureSave::format)->options;
}

TPictureSave PictureSaveFor(const std::string& path) {
    const TImageFileFormat format = FormatForExtension(FileExtension(path)).value_or(TImageFileFormat::Bmp);
    return {format, DefaultSaveOptions(format)};
}

void SavePicture(const std::string& path, const TfcBitmap& bitmap) {
    const TPictureSave save = PictureSaveFor(path);
    if (save.format == TImageFileFormat::Bmp) {
        bitmap.SaveToFile(path);
        return;
    }
    TBitmap picture;
    picture.Assign(&bitmap);
    SaveImageFile(path, save.format, picture, save.options);
}

void SavePicture(const std::string& path, TfcBitmap&& bitmap) {
    const TPictureSave save = PictureSaveFor(path);
    const bool plain =
        bitmap.PixelFormat() == TPixelFormat::pf24bit || bitmap.PixelFormat() == TPixelFormat::pfDevice;
    if (save.format == TImageFileFormat::Bmp || !plain) {
        SavePicture(path, std::as_const(bitmap));
        return;
    }
    // What Assign would make, without copying the pixels.
    TBitmap picture;
    picture.SetPixelFormat(bitmap.PixelFormat());
    const int width = bitmap.Width(), height = bitmap.Height();
    picture.TakePixels(bitmap.TakePixels(), width, height);
    SaveImageFile(path, save.format, picture, save.options);
}

}  // namespace pixmerge
