#pragma once
// The engine's 24-bit pictures as Qt images, for showing them.

#include "engine/fc_bitmap.h"

#include <QImage>
#include <QPixmap>

namespace pixmerge {

// The bitmap's pixels in place, without a copy: valid while the bitmap keeps its size.
inline QImage ImageOf(const TfcBitmap& bitmap) {
    return QImage(bitmap.Bits(), bitmap.Width(), bitmap.Height(), bitmap.BytesPerRow(),
                  QImage::Format_BGR888);
}

inline QPixmap PixmapOf(const TfcBitmap& bitmap) {
    return QPixmap::fromImage(ImageOf(bitmap));
}

}  // namespace pixmerge
