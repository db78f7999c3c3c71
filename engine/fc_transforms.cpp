// Geometric transforms of TfcBitmap: flip, wave, rotate. The size stays.
//
// Wave and Rotate compute in the x87 extended format (long double), round half
// to even (the default rounding mode, through llrintl), and fill a temporary
// picture that is then copied over the buffer.

#include "fc_bitmap.h"

#include "parallel.h"

#include <cmath>
#include <cstring>
#include <numbers>
#include <vector>

namespace pixmerge {

namespace {

// A temporary picture of the buffer's layout; reused memory, content undefined.
PixelMemory TemporaryLike(const TfcBitmap& bitmap) { return PixelMemory(std::size_t(bitmap.ImageSize())); }

inline long RoundHalfEven(long double value) { return std::lrint(value); }

// x mod m, C-style (the sign of x), for the wrap rules below.
inline long Mod(long x, long m) { return x % m; }

}  // namespace

void TfcBitmap::Flip(bool horizontal) {
    if (Empty()) return;
    if (horizontal) {
        ForEachRowBand(0, height_, imageSize_, [&](int first, int last) {
            for (int y = first; y < last; ++y) {
                std::uint8_t* row = bits_ + std::ptrdiff_t(y) * bytesPerRow_;
                for (int x = 0, mirror = width_ - 1; x < mirror; ++x, --mirror) {
                    std::uint8_t* a = row + 3 * x;
                    std::uint8_t* b = row + 3 * mirror;
                    std::swap(a[0], b[0]);
                    std::swap(a[1], b[1]);
                    std::swap(a[2], b[2]);
                }
            }
        });
        return;
    }
    const std::size_t rowBytes = std::size_t(bytesPerRow_);
    const int pairs = height_ / 2;
    ForEachRowBand(0, pairs, std::int64_t(imageSize_), [&](int first, int last) {
        std::vector<std::uint8_t> temporary(rowBytes);
        for (int y = first; y < last; ++y) {
            std::uint8_t* top = bits_ + std::ptrdiff_t(y) * bytesPerRow_;
            std::uint8_t* bottom = bits_ + std::ptrdiff_t(height_ - 1 - y) * bytesPerRow_;
            std::memcpy(temporary.data(), top, rowBytes);
            std::memcpy(top, bottom, rowBytes);
            std::memcpy(bottom, temporary.data(), rowBytes);
        }
    });
}

void TfcBitmap::Rotate(TPoint center, long double angle) {
    if (Empty()) return;
    const int cx = center.X < 0 ? width_ / 2 : center.X;
    const int cy = center.Y < 0 ? height_ / 2 : center.Y;
    const long double radians = (-angle * std::numbers::pi_v<long double>) * (1.0L / 180.0L);
    const double s = double(std::sin(radians)), c = double(std::cos(radians));

    // tx * c and tx * s depend on the column only, ty * s and ty * c on the row only: the same
    // extended products as per pixel, computed once.
    const std::size_t columns = std::size_t(width_);
    std::vector<long double> columnCos(columns), columnSin(columns);
    for (int x = 0; x < width_; ++x) {
        const long double tx = 2.0L * (x - cx) + 1;
        columnCos[std::size_t(x)] = tx * c;
        columnSin[std::size_t(x)] = tx * s;
    }

    PixelMemory target = TemporaryLike(*this);
    const TfcPixel fill = *scanLines_[0];
    ForEachRowBand(0, height_, imageSize_, [&](int first, int last) {
        for (int y = first; y < last; ++y) {
            const long double ty = 2.0L * (y - cy) + 1;
            const long double rowSin = ty * s, rowCos = ty * c;
            std::uint8_t* out = target.data() + std::ptrdiff_t(y) * bytesPerRow_;
            std::memset(out + 3 * std::size_t(width_), 0, std::size_t(rowPadding_));
            for (int x = 0; x < width_; ++x, out += 3) {
                const long u = RoundHalfEven(columnCos[std::size_t(x)] - rowSin);
                const long v = RoundHalfEven(columnSin[std::size_t(x)] + rowCos);
                const long sx = (u - 1) / 2 + cx, sy = (v - 1) / 2 + cy;
                const TfcPixel pixel =
                    sx >= 0 && sx < width_ && sy >= 0 && sy < height_ ? scanLines_[std::size_t(sy)][sx] : fill;
                std::memcpy(out, &pixel, 3);
            }
        }
    });
    std::memcpy(bits_, target.data(), std::size_t(imageSize_));
}

void TfcBitmap::Wave(long double xDiv, long double yDiv, long double ratio, bool wrap) {
    if (Empty() || yDiv == 0 || xDiv == 0) return;
    std::vector<long> shift(static_cast<std::size_t>(height_));
    for (int y = 0; y < height_; ++y) shift[std::size_t(y)] = RoundHalfEven(ratio * std::sin(y / yDiv));

    PixelMemory target = TemporaryLike(*this);
    // White, with zero padding.
    for (int y = 0; y < height_; ++y) {
        std::uint8_t* row = target.data() + std::ptrdiff_t(y) * bytesPerRow_;
        std::memset(row, 255, 3 * std::size_t(width_));
        std::memset(row + 3 * std::size_t(width_), 0, std::size_t(rowPadding_));
    }
    const long w = width_, h = height_;
    for (int x = 0; x < width_; ++x) {
        long s = RoundHalfEven(ratio * std::sin(x / xDiv));
        if (wrap) {
            // Off by one from a plain modulo on purpose: -1 gives H - 2 and H gives 1.
            if (s < 0)
                s = h - 1 - Mod(-s, h);
            else if (s >= h)
                s = h > 1 ? Mod(s, h - 1) : 0;
            for (long j = 0; j < h; ++j) {
                const long r = Mod(s + j, h);
                long sx = x + shift[std::size_t(j)];
                if (sx < 0)
                    sx = w - 1 - Mod(-sx, w);
                else if (sx >= w)
                    sx = Mod(sx, w);
                std::memcpy(target.data() + j * bytesPerRow_ + 3 * x, scanLines_[std::size_t(r)] + sx, 3);
            }
        } else {
            for (long j = 0; j < h; ++j) {
                const long r = s + j;
                if (r >= h) break;
                const long sx = x + shift[std::size_t(j)];
                if (r >= 0 && sx >= 0 && sx < w)
                    std::memcpy(target.data() + j * bytesPerRow_ + 3 * x, scanLines_[std::size_t(r)] + sx, 3);
            }
        }
    }
    std::memcpy(bits_, target.data(), std::size_t(imageSize_));
}

}  // namespace pixmerge
