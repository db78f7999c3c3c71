// Colour adjustments of TfcBitmap: each channel changes from its own value,
// mostly through a 256-entry table built once per call.

#include "fc_bitmap.h"

#include "parallel.h"

#include <algorithm>
#include <array>
#include <cstdlib>

namespace pixmerge {

namespace {

using ByteTable = std::array<std::uint8_t, 256>;

// Replaces every channel c of every pixel by table[c]; the row padding is left alone.
void MapChannels(TfcBitmap& bitmap, const ByteTable& table) {
    const std::size_t rowBytes = 3 * std::size_t(bitmap.Width());
    ForEachRowBand(0, bitmap.Height(), bitmap.ImageSize(), [&](int first, int last) {
        for (int y = first; y < last; ++y) {
            std::uint8_t* p = reinterpret_cast<std::uint8_t*>(bitmap.ScanLine(y));
            for (std::size_t i = 0; i < rowBytes; ++i) p[i] = table[p[i]];
        }
    });
}

// gray = B div 3 + G div 3 + R div 3: each channel divided on its own.
inline int Gray(const std::uint8_t* p, const ByteTable& third) { return third[p[0]] + third[p[1]] + third[p[2]]; }

inline std::uint8_t ClampToByte(std::int64_t value) {
    return std::uint8_t(value > 255 ? 255 : (value < 0 ? 0 : value));
}

ByteTable ThirdTable() {
    ByteTable third{};
    for (int v = 0; v < 256; ++v) third[v] = std::uint8_t(v / 3);
    return third;
}

// floor(a / 256) for any sign, brought back into int range (ClampByte follows anyway).
constexpr int FloorDiv256(std::int64_t a) { return int(std::clamp<std::int64_t>(a >> 8, -65536, 65536)); }

}  // namespace

void TfcBitmap::GrayScale() {
    if (Empty()) return;
    const ByteTable third = ThirdTable();
    ForEachRowBand(0, height_, imageSize_, [&](int first, int last) {
        for (int y = first; y < last; ++y) {
            std::uint8_t* p = bits_ + std::ptrdiff_t(y) * bytesPerRow_;
            for (int x = 0; x < width_; ++x, p += 3) p[0] = p[1] = p[2] = std::uint8_t(Gray(p, third));
        }
    });
}

void TfcBitmap::Lightness(int amount) {
    if (Empty()) return;
    ByteTable table{};
    for (int v = 0; v < 256; ++v)
        table[v] = std::uint8_t(amount > 0 ? ClampByte(v + FloorDiv256(std::int64_t(255 - v) * amount))
                                           : ClampByte(v - FloorDiv256(-std::int64_t(v) * amount)));
    MapChannels(*this, table);
}

void TfcBitmap::Colorize(int red, int green, int blue) {
    if (Empty()) return;
    const bool keyed = transparentColor_ != clNone;
    const TfcPixel key = keyed ? ColorToPixel(transparentColor_) : TfcPixel{};
    const int addBlue = blue - 192, addGreen = green - 192, addRed = red - 192;
    ForEachRowBand(0, height_, imageSize_, [&](int first, int last) {
        for (int y = first; y < last; ++y) {
            std::uint8_t* p = bits_ + std::ptrdiff_t(y) * bytesPerRow_;
            for (int x = 0; x < width_; ++x, p += 3) {
                if (keyed && p[0] == key.Blue && p[1] == key.Green && p[2] == key.Red) continue;
                p[0] = std::uint8_t(ClampByte(p[0] + addBlue));
                p[1] = std::uint8_t(ClampByte(p[1] + addGreen));
                p[2] = std::uint8_t(ClampByte(p[2] + addRed));
            }
        }
    });
}

void TfcBitmap::Tint(int red, int green, int blue) {
    if (Empty()) return;
    ByteTable blues{}, greens{}, reds{};
    for (int v = 0; v < 256; ++v) {
        blues[v] = std::uint8_t(ClampByte(v + blue));
        greens[v] = std::uint8_t(ClampByte(v + green));
        reds[v] = std::uint8_t(ClampByte(v + red));
    }
    ForEachRowBand(0, height_, imageSize_, [&](int first, int last) {
        for (int y = first; y < last; ++y) {
            std::uint8_t* p = bits_ + std::ptrdiff_t(y) * bytesPerRow_;
            for (int x = 0; x < width_; ++x, p += 3) {
                p[0] = blues[p[0]];
                p[1] = greens[p[1]];
                p[2] = reds[p[2]];
            }
        }
    });
}

void TfcBitmap::Saturation(int amount) {
    if (Empty()) return;
    if (amount < 0) amount = 0;
    const ByteTable third = ThirdTable();
    // W[v] = floor(v * amount / 256); at most 255 * 4000 / 256 in the interface's range.
    std::array<std::int64_t, 256> weight{};
    for (int v = 0; v < 256; ++v) weight[v] = (std::int64_t(v) * amount) >> 8;
    ForEachRowBand(0, height_, imageSize_, [&](int first, int last) {
        for (int y = first; y < last; ++y) {
            std::uint8_t* p = bits_ + std::ptrdiff_t(y) * bytesPerRow_;
            for (int x = 0; x < width_; ++x, p += 3) {
                const int gray = Gray(p, third);
                const std::int64_t base = gray - weight[gray];
                p[0] = ClampToByte(base + weight[p[0]]);
                p[1] = ClampToByte(base + weight[p[1]]);
                p[2] = ClampToByte(base + weight[p[2]]);
            }
        }
    });
}

void TfcBitmap::Invert() {
    if (Empty()) return;
    ByteTable table{};
    for (int v = 0; v < 256; ++v) table[v] = std::uint8_t(255 - v);
    MapChannels(*this, table);
}

void TfcBitmap::Contrast(int amount) {
    if (Empty()) return;
    ByteTable table{};
    for (int v = 0; v < 256; ++v) {
        // C++ division truncates toward zero, as div does.
        const std::int64_t spread = std::int64_t(std::abs(128 - v)) * amount / 256;
        table[v] = ClampToByte(v <= 126 ? v - spread : v + spread);
    }
    MapChannels(*this, table);
}

}  // namespace pixmerge
