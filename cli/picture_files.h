#pragma once
// Picture files for the commands, all read one way: through TPicture's readers,
// BMP by the engine at the file's depth and the codecs' other formats at 24 bits
// (the program registers them with RegisterPictureFileFormats at its start); an
// unknown extension is refused. Files are written in the format the extension
// names: BMP by the buffer's own writer (at its depth), the other formats with
// the converter's default save settings.

#include "engine/fc_bitmap.h"
#include "engine/graphic.h"

#include <string>

namespace pixmerge::cli {

void LoadPicture(const std::string& path, TPicture& picture);
void LoadPicture(const std::string& path, TfcBitmap& bitmap);
// The format by OUTPUT's extension; BMP for an extension no codec knows.
void SavePicture(const std::string& path, const TfcBitmap& bitmap);
// The same for a bitmap that is not needed afterwards: it is left empty, and a
// 24-bit picture is written from its own pixels instead of a copy (a 20000 x 20000
// picture holds 1.2 GB).
void SavePicture(const std::string& path, TfcBitmap&& bitmap);

}  // namespace pixmerge::cli
