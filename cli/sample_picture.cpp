/*
 * Draws the sample picture one pixel at a time. Red rises from left to right and blue from top to
 * bottom, and cosine rings centred 62% across and 40% down modulate every channel.
 */
#include "sample_picture.h"

#include <cmath>

namespace pixmerge::cli {

void DrawSamplePicture(TfcBitmap& bitmap, int width, int height) {
    bitmap.SetSize(width, height);
    // Distances are divided by the longer side, so the number of rings does not change with size:
    // 40 radians per longer side gives about six.
    const double cx = width * 0.62, cy = height * 0.4, scale = 1.0 / std::max(width, height);
    for (int y = 0; y < height; ++y) {
        TfcPixel* row = bitmap.ScanLine(y);
        for (int x = 0; x < width; ++x) {
            const double d = std::hypot(x - cx, y - cy) * scale;
            const double ring = 0.5 + 0.5 * std::cos(d * 40.0);
            const double u = double(x) / width, v = double(y) / height;
            row[x] = MakePixel(std::uint8_t(40 + 200 * u * (0.6 + 0.4 * ring)),
                               std::uint8_t(30 + 160 * (1 - v) * ring + 50 * v),
                               std::uint8_t(90 + 150 * v * (1 - 0.5 * ring)));
        }
    }
}

}  // namespace pixmerge::cli
