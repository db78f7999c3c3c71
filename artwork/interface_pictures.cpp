#include <cmath>
#include <numbers>

#include "artwork.h"
#include "paint.h"

namespace pixmerge::artwork {

namespace {

// A woven cloth of 128 x 128 around a base colour; every term repeats every
// 128 pixels, so the tile has no seam.
void DrawWeave(TfcBitmap& bitmap, Rgb base, double strength) {
    constexpr int kSize = 128;
    Render(bitmap, kSize, kSize, [base, strength](double x, double y) {
        const double u = x / kSize, v = y / kSize;
        const double cloud = Fbm(u * 4, v * 4, 4, 4) - 0.5;
        const double warp = std::cos(2 * std::numbers::pi * 32 * u),
                     weft = std::cos(2 * std::numbers::pi * 32 * v);
        const double threads = Fbm(u * 64, v * 8, 2, 64) - 0.5 + Fbm(u * 8, v * 64, 2, 8) - 0.5;
        const double light = 0.05 * cloud + 0.010 * warp * weft + 0.02 * threads;
        return base + Rgb{0.8, 0.9, 1} * (strength * light);
    });
}

}  // namespace

void DrawPanelTexture(TfcBitmap& bitmap) {
    // Dark slate blue, so that the aqua and yellow captions stand out.
    DrawWeave(bitmap, Rgb{0.12, 0.16, 0.26}, 1.0);
}

void DrawMenuTexture(TfcBitmap& bitmap) {
    // Pale, so that navy menu text reads well.
    DrawWeave(bitmap, Rgb{0.90, 0.92, 0.95}, 0.6);
}

void DrawAppIcon(TfcBitmap& bitmap) {
    DrawAppIcon(bitmap, 64);
}

void DrawAppIcon(TfcBitmap& bitmap, int size) {
    // Drawn in a 64-unit square; edges stay one pixel soft at every size.
    const double unit = 64.0 / size;
    Render(bitmap, size, size, [unit](double px, double py) {
        const double x = px * unit, y = py * unit;
        Rgb colour = Mix(Rgb{0.10, 0.15, 0.35}, Rgb{0.22, 0.08, 0.30}, (x + y) / 128);
        // Two discs of light, each shaded towards a highlight at its top left, adding up where they overlap.
        const auto disc = [&](double cx, double cy, Rgb tint) {
            const double d = std::hypot(x - cx, y - cy) - 17;
            const double shine = std::exp(-std::hypot(x - cx + 7, y - cy + 7) / 10);
            const Rgb lit = tint * 0.8 + Rgb{1, 1, 1} * (0.3 * shine);
            const Rgb screen = Rgb{1, 1, 1} - (Rgb{1, 1, 1} - colour) * (Rgb{1, 1, 1} - lit);
            colour = Mix(colour, screen, 0.9 * Coverage(d, unit));
            colour = Mix(colour, Rgb{1, 1, 1}, 0.7 * Coverage(std::abs(d + 0.5) - 0.6, unit));
        };
        disc(24, 25, Rgb{1.0, 0.3, 0.45});
        disc(40, 39, Rgb{0.1, 0.75, 0.9});
        return colour;
    });
}

}  // namespace pixmerge::artwork
