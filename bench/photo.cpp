/*
 * Fills a bitmap with three gradients (across x, down y and along the diagonal), each offset by a
 * pseudo-random grain of 0..15 from a fixed seed, so every call with the same size gives the same
 * picture.
 */
#include "photo.h"

namespace pixmerge::bench {

void FillPhoto(TfcBitmap& bitmap, int width, int height) {
    bitmap.SetSize(width, height);
    std::uint32_t noise = 12345;
    for (int y = 0; y < height; ++y) {
        TfcPixel* row = bitmap.ScanLine(y);
        for (int x = 0; x < width; ++x) {
            noise = noise * 1664525u + 1013904223u;
            const int grain = int(noise >> 28);
            row[x] = MakePixel(std::uint8_t((x * 255 / width + grain) & 0xFF),
                               std::uint8_t((y * 255 / height + 2 * grain) & 0xFF),
                               std::uint8_t(((x + y) * 127 / (width + height) + 64 + grain) & 0xFF));
        }
    }
}

}  // namespace pixmerge::bench
