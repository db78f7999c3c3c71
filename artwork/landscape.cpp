#include <algorithm>
#include <array>
#include <cmath>

#include "artwork.h"
#include "paint.h"

namespace pixmerge::artwork {

namespace {

// Scene coordinates: y runs 0..1 from top to bottom, x is centred on the picture,
// both in units of the picture's height.
constexpr double kWaterLine = 0.66;
constexpr double kSunX = 0.18, kSunY = 0.4, kSunRadius = 0.045;
constexpr int kNoisePeriod = 1 << 12;

const Rgb kSkyTop{0.09, 0.13, 0.34}, kSkyMiddle{0.50, 0.36, 0.58}, kSkyHorizon{1.0, 0.66, 0.38};
const Rgb kSunLight{1.0, 0.72, 0.42}, kSunDisc{1.0, 0.96, 0.82};

// The far range; fewer octaves give its broad faces for shading.
double FarRidge(double x, int octaves) {
    return 0.58 - 0.24 * Fbm(x * 2.2 + 10, 0.5, octaves, kNoisePeriod);
}
double NearRidge(double x) {
    return 0.63 - 0.08 * Fbm(x * 3.5 + 3, 1.5, 3, kNoisePeriod) -
           0.008 * ValueNoise(x * 90, 2.5, kNoisePeriod);  // a fringe of forest
}
double BankRidge(double x) {
    const double left = 0.72 + 0.4 * Smoothstep(-0.7, 0.2, x);
    const double right = 0.99 - 0.13 * Smoothstep(0.15, 0.7, x);
    return std::min(left, right) - 0.012 * Fbm(x * 25, 4.5, 3, kNoisePeriod);
}

Rgb Sky(double x, double y, double pixel) {
    const double t = y / kWaterLine;
    Rgb sky = Mix(Mix(kSkyTop, kSkyMiddle, Smoothstep(0, 0.7, t)), kSkyHorizon, Smoothstep(0.45, 1, t));
    const double d = std::hypot(x - kSunX, y - kSunY);
    sky = sky + kSunLight * (0.45 * std::exp(-d * 5) + 0.4 * std::exp(-d * 25));
    // Long thin clouds, lit from below near the sun.
    const double band = Smoothstep(0.05, 0.2, y) * (1 - Smoothstep(0.3, 0.45, y));
    const double cloud = Smoothstep(0.5, 0.75, Fbm(x * 2.5, y * 14, 5, kNoisePeriod)) * band;
    const Rgb lit = Mix(Rgb{0.85, 0.55, 0.65}, Rgb{1.0, 0.85, 0.7}, std::exp(-d * 3));
    sky = Mix(sky, lit, 0.7 * cloud);
    return Mix(sky, kSunDisc, Coverage(d - kSunRadius, pixel));
}

// Sky and mountains above the water line; `pixel` is the size of one pixel.
Rgb DistantScene(double x, double y, double pixel) {
    Rgb colour = Sky(x, y, pixel);
    const double haze = Smoothstep(0.3, 0.7, y);
    const double far = FarRidge(x, 5);
    const double slope =
        (FarRidge(x + 0.03, 2) - FarRidge(x - 0.03, 2)) / 0.06;  // > 0: the face turns from the sun
    const Rgb farRock = Mix(Rgb{0.34, 0.28, 0.50}, Rgb{0.66, 0.44, 0.52}, Smoothstep(-0.6, 0.6, -slope));
    colour = Mix(colour, Mix(farRock, kSkyHorizon * 0.85, 0.55 * haze), Coverage(far - y, pixel));
    const double near = NearRidge(x);
    const Rgb forest = Mix(Rgb{0.10, 0.16, 0.22}, Rgb{0.30, 0.26, 0.32}, Smoothstep(near, kWaterLine, y));
    return Mix(colour, forest, Coverage(near - y, pixel));
}

Rgb Water(double x, double y, double pixel) {
    const double depth = y - kWaterLine;
    const double ripple = ValueNoise(x * 12, depth * 160 / (0.2 + depth * 6), kNoisePeriod) - 0.5;
    Rgb colour = DistantScene(x + ripple * 0.02 * depth * 8, kWaterLine - depth + ripple * 0.004, pixel);
    colour = Mix(colour * Rgb{0.82, 0.8, 0.92}, Rgb{0.07, 0.06, 0.18}, Smoothstep(0, 0.3, depth) * 0.75);
    // The sun's glitter path: bright ripple crests in a band under the sun.
    const double path = std::exp(-std::pow((x - kSunX) / (0.02 + depth * 0.5), 2));
    const double sparkle = Smoothstep(0.62, 0.8, ValueNoise(x * 160, depth * 500, kNoisePeriod));
    return colour + kSunLight * (path * (0.25 + 0.9 * sparkle) * (1 - Smoothstep(0, 0.3, depth)));
}

// A fir on the bank: stacked tiers narrowing to the top.
double FirDistance(double x, double y, double foot, double height) {
    const double up = (foot - y) / height;  // 0 at the foot, 1 at the tip
    if (up < 0 || up > 1) return 1;
    const double tier = (up * 4 - std::floor(up * 4));
    const double halfWidth = height * 0.2 * (1 - up) * (0.6 + 0.4 * (1 - tier)) + height * 0.01;
    return (std::abs(x) - halfWidth) * 0.9;
}

Rgb Bank(Rgb colour, double x, double y, double pixel) {
    const double ridge = BankRidge(x);
    const double below = y - ridge;
    const double grass = Fbm(x * 40, y * 80, 3, kNoisePeriod);
    Rgb ground = Mix(Rgb{0.13, 0.22, 0.10}, Rgb{0.04, 0.08, 0.05}, Smoothstep(0, 0.2, below));
    ground = ground * (0.8 + 0.4 * grass) + kSunLight * (0.35 * std::exp(-below * 70));
    colour = Mix(colour, ground, Coverage(-below, pixel));
    // Each fir stands just below the bank's ridge at its place, worked out once.
    struct TFir {
        double at, height, foot = 0;
    };
    static const std::array<TFir, 7> kFirs = [] {
        std::array<TFir, 7> firs = {{{-0.60, 0.30},
                                     {-0.52, 0.22},
                                     {-0.43, 0.26},
                                     {-0.35, 0.16},
                                     {-0.27, 0.12},
                                     {0.55, 0.14},
                                     {0.61, 0.18}}};
        for (TFir& fir : firs)
            fir.foot = BankRidge(fir.at) + 0.02;
        return firs;
    }();
    for (const TFir& fir : kFirs)
        colour = Mix(colour, Rgb{0.03, 0.07, 0.06},
                     Coverage(FirDistance(x - fir.at, y, fir.foot, fir.height), pixel));
    return colour;
}

}  // namespace

void DrawSamplePicture(TfcBitmap& bitmap, int width, int height) {
    const double pixel = 1.0 / height;
    Render(bitmap, width, height, [&](double px, double py) {
        const double x = (px - width * 0.5) * pixel, y = py * pixel;
        const Rgb scene = y < kWaterLine ? DistantScene(x, y, pixel) : Water(x, y, pixel);
        return Bank(scene, x, y, pixel);
    });
}

void DrawMainSamplePicture(TfcBitmap& bitmap) {
    DrawSamplePicture(bitmap, 640, 480);
}

const TfcBitmap& MainSamplePicture() {
    struct TDrawn {
        TfcBitmap bitmap;
        TDrawn() { DrawMainSamplePicture(bitmap); }
    };
    static const TDrawn drawn;
    return drawn.bitmap;
}

}  // namespace pixmerge::artwork
