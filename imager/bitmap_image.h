#pragma once
// The engine's 24-bit pictures as Qt images and back: for showing them, the
// clipboard and dropped pictures.

#include "engine/bitmap.h"
#include "engine/fc_bitmap.h"

#include <QImage>
#include <QPixmap>

namespace pixmerge {

// The surface's pixels in place, without a copy: valid while the surface's memory lives.
inline QImage ImageOf(const TPixelSurface& surface) {
    return QImage(surface.bits, surface.width, surface.height, surface.stride, QImage::Format_BGR888);
}
inline QImage ImageOf(const TfcBitmap& bitmap) {
    return ImageOf(bitmap.Surface());
}
inline QImage ImageOf(const TBitmap& bitmap) {
    return ImageOf(bitmap.Surface());
}

inline QPixmap PixmapOf(const TfcBitmap& bitmap) {
    return QPixmap::fromImage(ImageOf(bitmap));
}
inline QPixmap PixmapOf(const TBitmap& bitmap) {
    return QPixmap::fromImage(ImageOf(bitmap));
}

// The image's pixels at 24 bits into the bitmap, which takes the image's size; false for a null image, which
// leaves the bitmap as it was.
bool LoadFromImage(const QImage& image, TfcBitmap& bitmap);

}  // namespace pixmerge
