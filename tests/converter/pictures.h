#pragma once
// Tiny 24-bit pictures for the viewer tests, and the colours a grab shows.

#include "engine/bitmap.h"

#include <QColor>
#include <QImage>

#include <functional>
#include <memory>

namespace pixmerge::test {

inline std::unique_ptr<TBitmap> Picture(int width, int height,
                                        const std::function<QColor(int, int)>& colourAt) {
    auto picture = std::make_unique<TBitmap>();
    picture->SetPixelFormat(TPixelFormat::pf24bit);
    picture->SetSize(width, height);
    for (int y = 0; y < height; ++y) {
        std::uint8_t* pixel = picture->ScanLine(y);
        for (int x = 0; x < width; ++x, pixel += 3) {
            const QColor colour = colourAt(x, y);
            pixel[0] = std::uint8_t(colour.blue());
            pixel[1] = std::uint8_t(colour.green());
            pixel[2] = std::uint8_t(colour.red());
        }
    }
    return picture;
}

inline std::unique_ptr<TBitmap> Filled(int width, int height, QColor colour) {
    return Picture(width, height, [colour](int, int) { return colour; });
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
