#pragma once

#include "engine/fc_bitmap.h"

namespace pixmerge::cli {

// Fills the buffer with a generated picture of the given size: a colour sweep
// with soft rings, so that every operation shows a visible change.
void DrawSamplePicture(TfcBitmap& bitmap, int width, int height);

}  // namespace pixmerge::cli
