// Alpha blending of an overlay into a TfcBitmap.

#include "fc_bitmap.h"

#include "errors.h"
#include "parallel.h"

#include <array>

namespace pixmerge {

void TfcBitmap::AlphaBlend(TfcBitmap& source, std::uint8_t amount, bool stretch) {
    if (Empty()) return;
    const TfcBitmap* overlay = &source;
    TfcBitmap stretched;
    if (source.Width() != width_ || source.Height() != height_) {
        if (!stretch)
            throw EInvalidOperation("In Alpha Blend, Blend Bitmap must be same dimensions as Current Bitmap");
        // The stretch copies every pixel; the key colour applies to the stretched picture.
        const bool transparent = source.Transparent();
        source.SetTransparent(false);
        try {
            stretched.SetTransparent(transparent);
            stretched.SetSize(width_, height_);
            stretched.Canvas().StretchDraw(Rect(0, 0, width_, height_), source);
        } catch (...) {
            source.SetTransparent(transparent);
            throw;
        }
        source.SetTransparent(transparent);
        overlay = &stretched;
    }

    // weight[d + 255] = floor(amount * d / 256) for d = s - t in -255 .. 255.
    std::array<int, 511> weight{};
    for (int d = -255; d <= 255; ++d) weight[std::size_t(d + 255)] = (amount * d) >> 8;

    const bool keyed = overlay->Transparent() && overlay->Width() == width_ && overlay->Height() == height_;
    const TfcPixel key = overlay->Empty() ? TfcPixel{} : *overlay->ScanLine(0);
    const int* w = weight.data() + 255;
    ForEachRowBand(0, height_, imageSize_, [&](int first, int last) {
        for (int y = first; y < last; ++y) {
            std::uint8_t* t = bits_ + std::ptrdiff_t(y) * bytesPerRow_;
            const std::uint8_t* s = reinterpret_cast<const std::uint8_t*>(overlay->ScanLine(y));
            for (int x = 0; x < width_; ++x, t += 3, s += 3) {
                if (keyed && s[0] == key.Blue && s[1] == key.Green && s[2] == key.Red) continue;
                t[0] = std::uint8_t(t[0] + w[s[0] - t[0]]);
                t[1] = std::uint8_t(t[1] + w[s[1] - t[1]]);
                t[2] = std::uint8_t(t[2] + w[s[2] - t[2]]);
            }
        }
    });
}

}  // namespace pixmerge
