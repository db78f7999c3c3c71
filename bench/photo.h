#pragma once
// A photo-like test picture for benchmarks: smooth gradients with fine detail,
// so that no operation meets a flat picture it could shortcut.

#include "engine/fc_bitmap.h"

namespace pixmerge::bench {

void FillPhoto(TfcBitmap& bitmap, int width, int height);

}  // namespace pixmerge::bench
