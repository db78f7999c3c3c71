/*
 * Implements the shading helpers declared in paint.h. A fixed-seed hash gives each lattice point a
 * value in 0..1. ValueNoise blends the four corner values with a smoothstep and wraps indices by
 * the period. Fbm sums octaves of ValueNoise and divides by their total weight. Hue builds a
 * colour from three clamped linear ramps, and ToPixel quantises with an ordered dither.
 */
#include "paint.h"

#include <cmath>
#include <cstdint>

namespace pixmerge::artwork {

namespace {

// A small integer hash of a lattice point (fixed seed), mapped to 0..1.
double Lattice(int x, int y) {
    std::uint32_t h = std::uint32_t(x) * 0x8da6b343u ^ std::uint32_t(y) * 0xd8163841u ^ 0x9e3779b9u;
    h ^= h >> 16;
    h *= 0x7feb352du;
    h ^= h >> 15;
    h *= 0x846ca68bu;
    h ^= h >> 16;
    return (h & 0xffffff) / double(0xffffff);
}

int Wrap(int v, int period) {
    // The second remainder moves negative cells into range: Wrap(-1, 4) gives ((-1 % 4) + 4) % 4 =
    // 3.
    return ((v % period) + period) % period;
}

}  // namespace

Rgb Hue(double turns) {
    const double h = (turns - std::floor(turns)) * 6;
    return {Clamp01(std::abs(h - 3) - 1), Clamp01(2 - std::abs(h - 2)), Clamp01(2 - std::abs(h - 4))};
}

double ValueNoise(double x, double y, int period) {
    const double fx = std::floor(x), fy = std::floor(y);
    const int x0 = Wrap(int(fx), period), y0 = Wrap(int(fy), period);
    const int x1 = Wrap(x0 + 1, period), y1 = Wrap(y0 + 1, period);
    const double tx = Smoothstep(0, 1, x - fx), ty = Smoothstep(0, 1, y - fy);
    const double top = Lattice(x0, y0) + (Lattice(x1, y0) - Lattice(x0, y0)) * tx;
    const double bottom = Lattice(x0, y1) + (Lattice(x1, y1) - Lattice(x0, y1)) * tx;
    return top + (bottom - top) * ty;
}

double Fbm(double x, double y, int octaves, int period) {
    double sum = 0, weight = 0.5, total = 0;
    for (int i = 0; i < octaves; ++i) {
        sum += weight * ValueNoise(x, y, period);
        total += weight;
        x *= 2;
        y *= 2;
        // The period doubles with the coordinates, so every octave repeats at the same place as
        // the first.
        period *= 2;
        weight *= 0.5;
    }
    return sum / total;
}

TfcPixel ToPixel(Rgb colour, int x, int y) {
    static constexpr int kBayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
    const double dither = (kBayer[y & 3][x & 3] + 0.5) / 16;
    const auto channel = [dither](double v) {
        // Scaling by 254.99 and adding a dither below 1 keeps every channel within 0..255: v = 1
        // with the largest dither, 15.5/16, gives floor(255.96) = 255.
        return std::uint8_t(std::floor(Clamp01(v) * 254.99 + dither));
    };
    return MakePixel(channel(colour.r), channel(colour.g), channel(colour.b));
}

}  // namespace pixmerge::artwork
