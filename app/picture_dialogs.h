#pragma once
// What the main window's picture dialogs offer, from the codecs' table of formats: the filters, the open
// dialog's preview, and saving in the format a file's extension names.

#include "engine/fc_bitmap.h"
#include "platform/dialogs.h"

#include <QString>

namespace pixmerge {

// Every format the codecs read: all of them in one entry first, then each format, then all files.
QString OpenPictureFilter();
// Every format the codecs write, BMP first.
QString SavePictureFilter();

// The picture of the file shrunk into bounds, with its size and depth ("4000 x 3000, 24 bits"); an empty
// preview for a file that is no readable picture.
TFilePreview PicturePreview(const QString& file, QSize bounds);

// The bitmap into the file as SavePicture writes it: in the format its extension names, at 24 bits (JPEG at
// quality 90); as a BMP file of the bitmap's own depth when the extension is ".bmp" or names no format.
void SavePictureFile(const QString& file, const TfcBitmap& bitmap);

}  // namespace pixmerge
