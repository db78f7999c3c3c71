#pragma once
// Picture files for the commands: every format the codecs read, BMP through the
// buffer's own loader and writer (so BMP files keep their depth as before), the
// other formats at 24 bits with the converter's default save settings.

#include "engine/fc_bitmap.h"
#include "engine/graphic.h"

#include <string>

namespace pixmerge::cli {

void LoadPicture(const std::string& path, TfcBitmap& bitmap);
void LoadPicture(const std::string& path, TPicture& picture);
// The format by OUTPUT's extension; BMP for an extension no codec knows.
void SavePicture(const std::string& path, const TfcBitmap& bitmap);
// The same for a bitmap that is not needed afterwards: it is left empty, and a
// 24-bit picture is written from its own pixels instead of a copy (a 20000 x 20000
// picture holds 1.2 GB).
void SavePicture(const std::string& path, TfcBitmap&& bitmap);

}  // namespace pixmerge::cli
