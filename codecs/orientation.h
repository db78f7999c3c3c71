#pragma once
// Pictures stored turned or mirrored. EXIF and TIFF record how with an
// Orientation value: 1 as stored, 2 mirrored left to right, 3 turned half way,
// 4 mirrored top to bottom, 5 mirrored along the main diagonal, 6 to be turned a
// quarter clockwise, 7 mirrored along the other diagonal, 8 to be turned a quarter
// anticlockwise. 5 to 8 swap width and height.

#include "engine/bitmap.h"

namespace pixmerge::codecs {

// shown := the 24-bit picture stored as it is meant to be seen (a copy for 1 and
// for values outside 1..8).
void OrientPicture(const TBitmap& stored, int orientation, TBitmap& shown);

}  // namespace pixmerge::codecs
