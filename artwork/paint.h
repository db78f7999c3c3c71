#pragma once
// Shading helpers of the generated pictures: colours as doubles in 0..1,
// smooth steps, the coverage of a pixel by a shape, and value noise from an
// integer hash, so that every picture is deterministic.

#include "engine/fc_bitmap.h"

namespace pixmerge::artwork {

struct Rgb {
    double r = 0, g = 0, b = 0;
};

inline Rgb operator+(Rgb a, Rgb b) {
    return {a.r + b.r, a.g + b.g, a.b + b.b};
}
inline Rgb operator-(Rgb a, Rgb b) {
    return {a.r - b.r, a.g - b.g, a.b - b.b};
}
inline Rgb operator*(Rgb a, double k) {
    return {a.r * k, a.g * k, a.b * k};
}
inline Rgb operator*(Rgb a, Rgb b) {
    return {a.r * b.r, a.g * b.g, a.b * b.b};
}
inline Rgb Mix(Rgb a, Rgb b, double t) {
    return a + (b - a) * t;
}

inline double Clamp01(double v) {
    return v < 0 ? 0 : v > 1 ? 1 : v;
}
inline double Smoothstep(double edge0, double edge1, double v) {
    const double t = Clamp01((v - edge0) / (edge1 - edge0));
    return t * t * (3 - 2 * t);
}

// The share of a pixel of size `pixel` inside a shape whose edge lies `distance`
// from the pixel's centre (negative inside): edges come out anti-aliased.
inline double Coverage(double distance, double pixel) {
    return Clamp01(0.5 - distance / pixel);
}

// A fully saturated colour for a hue in turns (0 red, 1/3 green, 2/3 blue).
Rgb Hue(double turns);

// Smooth noise in 0..1 on a unit lattice that repeats every `period` cells.
double ValueNoise(double x, double y, int period);

// Octaves of value noise, each twice the frequency and half the weight of the
// one before; the sum stays in 0..1 and repeats every `period` cells.
double Fbm(double x, double y, int octaves, int period);

// Converts a colour to a pixel with an ordered dither, which hides banding in
// gradients; the dither repeats every 4 pixels.
TfcPixel ToPixel(Rgb colour, int x, int y);

// Sizes the buffer and gives each pixel the colour shade(x, y) of its centre.
template <class Shade>
void Render(TfcBitmap& bitmap, int width, int height, const Shade& shade) {
    bitmap.SetSize(width, height);
#pragma omp parallel for
    for (int y = 0; y < height; ++y) {
        TfcPixel* row = bitmap.ScanLine(y);
        for (int x = 0; x < width; ++x)
            row[x] = ToPixel(shade(x + 0.5, y + 0.5), x, y);
    }
}

}  // namespace pixmerge::artwork
