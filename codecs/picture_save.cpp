/*
 * Chooses a save format from a path's extension, falling back to BMP, and pairs it with that
 * format's defaults from one static table. BMP goes to the bitmap's own writer; every other format
 * goes to SaveImageFile or WriteImage through a TBitmap. The const overload always copies the
 * bitmap into that TBitmap. The rvalue overloads go through WithCodecPicture, which moves the
 * pixels of a 24-bit or device-format bitmap instead of copying them.
 */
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
    // Built once on the first call and shared by every later lookup.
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

// Hands write the bitmap as the codecs' picture: a 24-bit bitmap's own pixels (which leaves it empty), a
// copy at any other depth.
template <typename Write>
void WithCodecPicture(TfcBitmap&& bitmap, const Write& write) {
    TBitmap picture;
    if (bitmap.PixelFormat() == TPixelFormat::pf24bit || bitmap.PixelFormat() == TPixelFormat::pfDevice) {
        // What Assign would make, without copying the pixels.
        picture.SetPixelFormat(bitmap.PixelFormat());
        // Width and height are read first because taking the pixels leaves the bitmap empty.
        const int width = bitmap.Width(), height = bitmap.Height();
        picture.TakePixels(bitmap.TakePixels(), width, height);
    } else {
        picture.Assign(&bitmap);
    }
    write(std::as_const(picture));
}

}  // namespace

TSaveOptions DefaultSaveOptions(TImageFileFormat format) {
    // Finds the table entry whose format member matches, by projection.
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
    // A const bitmap cannot give up its pixels, so this path always copies.
    picture.Assign(&bitmap);
    SaveImageFile(path, save.format, picture, save.options);
}

void SavePicture(const std::string& path, TfcBitmap&& bitmap) {
    // Only the format comes from the extension; the options come from that format's defaults.
    SavePicture(path, PictureSaveFor(path).format, std::move(bitmap));
}

void SavePicture(const std::string& path, TImageFileFormat format, TfcBitmap&& bitmap) {
    if (format == TImageFileFormat::Bmp) {
        bitmap.SaveToFile(path);
        return;
    }
    // The lambda runs once, while the borrowed picture still exists.
    WithCodecPicture(std::move(bitmap), [&](const TBitmap& picture) {
        SaveImageFile(path, format, picture, DefaultSaveOptions(format));
    });
}

void WritePicture(std::iostream& out, const std::string& name, TImageFileFormat format, TfcBitmap&& bitmap) {
    if (format == TImageFileFormat::Bmp) {
        bitmap.SaveToStream(out);
        return;
    }
    WithCodecPicture(std::move(bitmap), [&](const TBitmap& picture) {
        WriteImage(out, name, format, picture, DefaultSaveOptions(format));
    });
}

}  // namespace pixmerge
