/*
 * Copies a Qt image's pixels into a TfcBitmap, converting them to 24-bit BGR first.
 */
#include "imager/bitmap_image.h"

#include <cstring>

namespace pixmerge {

bool LoadFromImage(const QImage& image, TfcBitmap& bitmap) {
    const QImage pixels = image.convertToFormat(QImage::Format_BGR888);
    if (pixels.isNull()) return false;
    bitmap.SetSize(pixels.width(), pixels.height());
    // Copies 3*width bytes per row, so neither side's row padding is touched.
    for (int y = 0; y < pixels.height(); ++y)
        std::memcpy(bitmap.Bits() + std::ptrdiff_t(y) * bitmap.BytesPerRow(), pixels.constScanLine(y),
                    3 * std::size_t(pixels.width()));
    return true;
}

}  // namespace pixmerge
