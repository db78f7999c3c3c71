// Neighbourhood filters of TfcBitmap: sponge, blur, emboss, sharpen.
//
// Sponge, Blur and Sharpen work in place, rows top to bottom and pixels left
// to right: samples in rows or pixels already done are read with their new
// values, so that order is part of the result and these loops stay on one
// thread. Emboss reads only values from before it started.

#include "fc_bitmap.h"

#include "random.h"

#include <cstring>
#include <vector>

namespace pixmerge {

void TfcBitmap::Sponge(int amount) {
    if (Empty()) return;
    for (int y = 0; y < height_; ++y) {
        std::uint8_t* p = bits_ + std::ptrdiff_t(y) * bytesPerRow_;
        for (int x = 0; x < width_; ++x, p += 3) {
            const int c = Random(amount);
            const int sx = Clamp(c + x - Random(2 * c), 0, width_ - 1);
            const int sy = Clamp(c + y - Random(2 * c), 0, height_ - 1);
            std::memmove(p, scanLines_[std::size_t(sy)] + sx, 3);
        }
    }
}

void TfcBitmap::Blur(int distance) {
    if (Empty()) return;
    const int d = distance;
    for (int y = 0; y < height_; ++y) {
        const std::uint8_t* a = reinterpret_cast<const std::uint8_t*>(scanLines_[std::size_t(Clamp(y + d, 0, height_ - 1))]);
        const std::uint8_t* b = reinterpret_cast<const std::uint8_t*>(scanLines_[std::size_t(Clamp(y - d, 0, height_ - 1))]);
        std::uint8_t* p = bits_ + std::ptrdiff_t(y) * bytesPerRow_;
        for (int x = 0; x < width_; ++x, p += 3) {
            const int r = 3 * Clamp(x + d, 0, width_ - 1), l = 3 * Clamp(x - d, 0, width_ - 1);
            for (int c = 0; c < 3; ++c) p[c] = std::uint8_t((a[r + c] + b[r + c] + a[l + c] + b[l + c]) / 4);
        }
    }
}

void TfcBitmap::GaussianBlur(int amount) {
    for (int d = amount; d >= 1; --d) Blur(d);
}

// Each channel becomes (P + 255 - Q) div 2 with Q the partner: diagonally below right,
// (1, H - 1) for the last two rows, the nearest existing pixel where there is none.
void TfcBitmap::Emboss() {
    if (Empty()) return;
    const std::size_t rowBytes = std::size_t(bytesPerRow_);
    std::vector<std::uint8_t> bottom(bits_ + (height_ - 1) * rowBytes, bits_ + height_ * rowBytes);
    const int lastPartnerColumn = width_ > 1 ? 1 : 0;
    for (int y = 0; y < height_; ++y) {
        std::uint8_t* p = bits_ + std::ptrdiff_t(y) * bytesPerRow_;
        if (y >= height_ - 2) {
            const std::uint8_t* partnerRow = y == height_ - 1 ? bottom.data() : bits_ + (height_ - 1) * rowBytes;
            const std::uint8_t* q = partnerRow + 3 * lastPartnerColumn;
            const std::uint8_t q0 = q[0], q1 = q[1], q2 = q[2];
            for (int x = 0; x < width_; ++x, p += 3) {
                p[0] = std::uint8_t((p[0] + 255 - q0) / 2);
                p[1] = std::uint8_t((p[1] + 255 - q1) / 2);
                p[2] = std::uint8_t((p[2] + 255 - q2) / 2);
            }
            continue;
        }
        const std::uint8_t* below = p + rowBytes;
        for (int x = 0; x < width_; ++x, p += 3) {
            const std::uint8_t* q = below + 3 * (x + 1 < width_ ? x + 1 : width_ - 1);
            for (int c = 0; c < 3; ++c) p[c] = std::uint8_t((p[c] + 255 - q[c]) / 2);
        }
    }
}

void TfcBitmap::Sharpen(int distance) {
    if (Empty() || distance == 0) return;
    const int d = distance;
    for (int y = 0; y < height_; ++y) {
        const std::uint8_t* up = reinterpret_cast<const std::uint8_t*>(scanLines_[std::size_t(Clamp(y - d, 0, height_ - 1))]);
        const std::uint8_t* down = reinterpret_cast<const std::uint8_t*>(scanLines_[std::size_t(Clamp(y + d, 0, height_ - 1))]);
        std::uint8_t* row = bits_ + std::ptrdiff_t(y) * bytesPerRow_;
        for (int x = 0; x < width_; ++x) {
            const int l = 3 * Clamp(x - d, 0, width_ - 1), m = 3 * x, r = 3 * Clamp(x + d, 0, width_ - 1);
            for (int c = 0; c < 3; ++c) {
                const int sum = up[l + c] + row[l + c] + down[l + c] + up[m + c] + down[m + c] + up[r + c] +
                                row[r + c] + down[r + c];
                row[m + c] = std::uint8_t(ClampByte((16 * row[m + c] - sum) / 8));
            }
        }
    }
}

}  // namespace pixmerge
