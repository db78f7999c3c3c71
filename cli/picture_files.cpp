#include "picture_files.h"

#include "codecs/image_file.h"

namespace pixmerge::cli {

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

}  // namespace pixmerge::cli
