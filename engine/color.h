#pragma once
// Colours and pixels shared by every pixel operation.
//
// TColor is a 32-bit colour: bits 0-7 red, 8-15 green, 16-23 blue. A value with
// the top bit set names a system colour (its low byte is the index) and is
// resolved to RGB by ColorToRGB before use. clNone means "no colour set".

#include <cstdint>

namespace pixmerge {

using TColor = std::int32_t;

constexpr TColor clNone = 0x1FFFFFFF;
constexpr TColor clBlack = 0x000000;
constexpr TColor clWhite = 0xFFFFFF;
constexpr TColor clRed = 0x0000FF;
constexpr TColor clLime = 0x00FF00;
constexpr TColor clBlue = 0xFF0000;
constexpr TColor clGray = 0x808080;

// System colours: top bit set plus the classic system colour index.
constexpr TColor SystemColor(int index) {
    return static_cast<TColor>(0x80000000u | unsigned(index));
}
constexpr TColor clBtnFace = SystemColor(15);
constexpr TColor clWindow = SystemColor(5);
constexpr TColor clWindowText = SystemColor(8);
constexpr TColor clHighlight = SystemColor(13);

// Resolves a system colour to its RGB value (classic fixed table); other values pass unchanged.
TColor ColorToRGB(TColor color);

constexpr std::uint8_t RedOf(TColor rgb) {
    return std::uint8_t(rgb & 0xFF);
}
constexpr std::uint8_t GreenOf(TColor rgb) {
    return std::uint8_t((rgb >> 8) & 0xFF);
}
constexpr std::uint8_t BlueOf(TColor rgb) {
    return std::uint8_t((rgb >> 16) & 0xFF);
}
constexpr TColor RGB(int red, int green, int blue) {
    return TColor(red | (green << 8) | (blue << 16));
}

// One pixel of a TfcBitmap: three bytes in memory order blue, green, red.
struct TfcPixel {
    std::uint8_t Blue = 0;
    std::uint8_t Green = 0;
    std::uint8_t Red = 0;
    friend bool operator==(const TfcPixel&, const TfcPixel&) = default;
};
static_assert(sizeof(TfcPixel) == 3);

// 255 above 255, 0 below 0, else the value.
constexpr int ClampByte(int value) {
    return value > 255 ? 255 : (value < 0 ? 0 : value);
}

// The upper bound is tested first.
constexpr int Clamp(int value, int low, int high) {
    return value > high ? high : (value < low ? low : value);
}

constexpr TfcPixel MakePixel(std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
    return {blue, green, red};
}

TfcPixel ColorToPixel(TColor color);

constexpr TColor PixelToColor(TfcPixel pixel) {
    return RGB(pixel.Red, pixel.Green, pixel.Blue);
}

}  // namespace pixmerge
