#pragma once
// The viewer tests' pictures drawn in Qt colours, and the colours a grab shows.

#include "engine/bitmap.h"
#include "tests/support/pictures.h"

#include <QColor>
#include <QImage>

#include <functional>
#include <memory>

namespace pixmerge::test {

inline std::unique_ptr<TBitmap> Picture(int width, int height,
                                        const std::function<QColor(int, int)>& colourAt) {
    return PaintedPicture(width, height, [&](int x, int y) { return colourAt(x, y).rgb() & 0xFFFFFFu; });
}

inline QColor ColourAt(const TBitmap& picture, int x, int y) {
    const std::uint8_t* pixel = picture.ScanLine(y) + 3 * x;
    return QColor(pixel[2], pixel[1], pixel[0]);
}

// The colour of a grabbed pixel, without alpha.
inline QColor Shown(const QImage& shot, int x, int y) {
    return QColor(shot.pixel(x, y)).toRgb();
}

}  // namespace pixmerge::test
