#include <cmath>
#include <numbers>

#include "artwork.h"
#include "paint.h"

namespace pixmerge::artwork {

namespace {

// One ring of petals: the edge lies at inner + reach * |cos(petals * angle / 2)|.
struct PetalRing {
    int petals;
    double inner, reach, turn;  // turn: rotation in petals
    double hue;                 // hue at angle 0
    int hueTurns;               // times the hue goes round the colour wheel over a full turn
};

constexpr PetalRing kRings[] = {
    {12, 0.30, 0.15, 0.0, 0.0, 1},
    {12, 0.22, 0.12, 0.5, 0.55, 0},
    {8, 0.14, 0.09, 0.0, 0.08, 0},
    {16, 0.08, 0.04, 0.5, 0.85, 0},
};
constexpr double kLeading = 0.006;  // half width of the dark lines between the glass
const Rgb kLead{0.07, 0.04, 0.10};

}  // namespace

void DrawOverlaySamplePicture(TfcBitmap& bitmap) {
    constexpr int kWidth = 320, kHeight = 240;
    constexpr double pixel = 1.0 / kHeight;
    Render(bitmap, kWidth, kHeight, [](double px, double py) {
        const double x = (px - kWidth * 0.5) * pixel, y = (py - kHeight * 0.5) * pixel;
        const double r = std::hypot(x, y), angle = std::atan2(y, x);
        const double turns = angle / (2 * std::numbers::pi);
        // A deep background with faint rays and a ring of beads.
        Rgb colour = Mix(Rgb{0.22, 0.06, 0.32}, Rgb{0.02, 0.12, 0.22}, Smoothstep(0.1, 0.8, r));
        colour = colour +
                 Rgb{0.10, 0.08, 0.12} * Smoothstep(0.6, 1, std::cos(24 * angle)) * Smoothstep(0.5, 0.9, r);
        const double beadAngle = std::remainder(angle, 2 * std::numbers::pi / 24);
        const double bead = std::hypot(r - 0.5, beadAngle * r) - 0.015;
        colour = Mix(colour, Rgb{1.0, 0.8, 0.3}, Coverage(bead, pixel));
        for (const PetalRing& ring : kRings) {
            const double along =
                std::abs(std::cos(ring.petals * std::numbers::pi * (turns + ring.turn / ring.petals)));
            const double edge = r - (ring.inner + ring.reach * along);
            const double depth = Clamp01(r / (ring.inner + ring.reach));
            const Rgb glass =
                Mix(Hue(ring.hue + ring.hueTurns * turns), Rgb{1, 1, 1}, 0.15 + 0.35 * along * (1 - depth));
            colour = Mix(colour, glass * (0.55 + 0.45 * depth), Coverage(edge, pixel));
            colour = Mix(colour, kLead, Coverage(std::abs(edge) - kLeading, pixel));
        }
        const Rgb heart = Mix(Rgb{1.0, 0.95, 0.6}, Rgb{0.95, 0.55, 0.1}, Smoothstep(0, 0.06, r));
        colour = Mix(colour, heart, Coverage(r - 0.06, pixel));
        return Mix(colour, kLead, Coverage(std::abs(r - 0.06) - kLeading, pixel));
    });
}

}  // namespace pixmerge::artwork
