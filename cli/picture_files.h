#pragma once
// Picture files for the commands, all read one way: through TPicture's readers,
// BMP by the engine at the file's depth and the codecs' other formats at 24 bits
// (the program registers them with RegisterPictureFileFormats at its start); an
// unknown extension is refused. Files are written by SavePicture
// (codecs/picture_save.h).

#include "engine/fc_bitmap.h"
#include "engine/graphic.h"

#include <string>

namespace pixmerge::cli {

void LoadPicture(const std::string& path, TPicture& picture);
void LoadPicture(const std::string& path, TfcBitmap& bitmap);

}  // namespace pixmerge::cli
