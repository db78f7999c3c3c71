#pragma once
// Saving a whole picture in the format its file's extension names: the one road the main window's Save,
// `pixmerge apply`, `blend` and `sample` and the icon tool take, and the options `pixmerge convert`
// starts from. (The command line refuses an extension that names no format before it gets here.)
//
// The extension (letter case ignored) names the format; one that names none gives BMP. A BMP file is
// written by the bitmap's own writer at the bitmap's own depth, every other format by SaveImageFile at
// 24 bits with the format's default options. Failures raise what those writers raise.

#include "image_file.h"

#include "engine/fc_bitmap.h"

#include <iostream>
#include <string>

namespace pixmerge {

struct TPictureSave {
    TImageFileFormat format;
    TSaveOptions options;
};

// What a format is written with unless the user asks otherwise: 24 bits, and JPEG at quality 90. (The
// codecs' own default of 25, which the converter window keeps, makes small files for a slide show; a
// picture saved here is kept.)
TSaveOptions DefaultSaveOptions(TImageFileFormat format);

// The format the path's extension names (BMP for none) with its default options.
TPictureSave PictureSaveFor(const std::string& path);

void SavePicture(const std::string& path, const TfcBitmap& bitmap);
// The same for a bitmap that is not needed afterwards: a 24-bit picture in a format other than BMP is
// written from its own pixels instead of a copy (a 20000 x 20000 picture holds 1.2 GB), which leaves the
// bitmap empty.
void SavePicture(const std::string& path, TfcBitmap&& bitmap);
// The same in the format given, whatever the extension.
void SavePicture(const std::string& path, TImageFileFormat format, TfcBitmap&& bitmap);
// The same into a stream that reads, writes and seeks (a memory buffer bound for a pipe), from its position;
// name stands for the file in messages.
void WritePicture(std::iostream& out, const std::string& name, TImageFileFormat format, TfcBitmap&& bitmap);

}  // namespace pixmerge
