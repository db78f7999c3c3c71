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

}  // namespace pixmerge::cli
