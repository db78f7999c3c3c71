#pragma once
// A canvas draws into a 24-bit pixel surface: rows top-down, pixels as blue,
// green, red bytes, rows `stride` bytes apart. It clips every operation to the
// surface; a canvas without a surface draws nothing.
//
// The blits are the few that pictures need: copy, exclusive or, "keep the
// destination where the source is black" (destination AND NOT source), and a
// plain stretch in which each target pixel takes exactly one source pixel
// (column floor(i * W / Tw), the same for rows).
//
// A palette selected into the canvas and realized stands for an 8-bit display:
// every pixel drawn afterwards is shown as its nearest palette colour.

#include "color.h"
#include "geometry.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace pixmerge {

class TGraphic;

struct TPixelSurface {
    std::uint8_t* bits = nullptr;
    int width = 0;
    int height = 0;
    int stride = 0;

    bool empty() const { return bits == nullptr || width <= 0 || height <= 0; }
    std::uint8_t* row(int y) const { return bits + std::ptrdiff_t(y) * stride; }
    // Whether the rows of the two surfaces lie in overlapping memory.
    bool SharesMemoryWith(const TPixelSurface& other) const {
        const auto begin = [](const TPixelSurface& s) { return reinterpret_cast<std::uintptr_t>(s.bits); };
        const auto end = [](const TPixelSurface& s) {
            return reinterpret_cast<std::uintptr_t>(s.bits) +
                   std::uintptr_t(s.stride) * std::uintptr_t(s.height);
        };
        return begin(*this) < end(other) && begin(other) < end(*this);
    }
};

// Raster operations of BitBlt, named after the platform's codes.
enum class TRasterOp : std::uint32_t {
    SrcCopy = 0x00CC0020,
    SrcInvert = 0x00660046,
    DstAndNotSrc = 0x00220326,
};

// A logical palette: colours as TColor RGB values.
struct TLogPalette {
    int version = 0x300;
    std::vector<TColor> entries;
};

class TCanvas {
public:
    TCanvas() = default;
    TCanvas(const TCanvas&) = delete;
    TCanvas& operator=(const TCanvas&) = delete;

    void Attach(const TPixelSurface& surface) { surface_ = surface; }
    void Detach() { surface_ = {}; }
    const TPixelSurface& Surface() const { return surface_; }

    // Colour used by FillRect.
    TColor BrushColor() const { return brushColor_; }
    void SetBrushColor(TColor color) { brushColor_ = color; }

    // Called with the changed area after every drawing operation (clipped to the surface).
    std::function<void(const TRect&)> OnAreaChanged;

    // Draws the graphic unscaled with its top-left pixel at (x, y): graphic.Draw(this, its own size at x, y).
    void Draw(int x, int y, const TGraphic& graphic);
    // Draws the graphic into the rectangle: graphic.Draw(this, rect).
    void StretchDraw(const TRect& rect, const TGraphic& graphic);
    // Copies source's rectangle from another canvas into dest, stretching when the sizes differ.
    void CopyRect(const TRect& dest, const TCanvas& source, const TRect& sourceRect);
    void FillRect(const TRect& rect);

    void BitBlt(int x, int y, int width, int height, const TPixelSurface& source, int sourceX, int sourceY,
                TRasterOp op = TRasterOp::SrcCopy);
    // Plain stretch of the source rectangle onto dest (the platform's COLORONCOLOR mode).
    void StretchBlt(const TRect& dest, const TPixelSurface& source, const TRect& sourceRect);

    // Draws the picture where the mask is white and keeps the canvas where it is black. Done as
    // the platform does it, on an off-screen copy of the area: exclusive-or the picture, keep the
    // destination where the mask is black, exclusive-or the picture again, copy the area back.
    void MaskedBlt(int x, int y, const TPixelSurface& picture, const TPixelSurface& mask);

    // Selects a palette (nullptr for none) and returns the one selected before.
    const TLogPalette* SelectPalette(const TLogPalette* palette);
    void RealizePalette();

    // Reports a changed area: maps it to a realized palette, then raises OnAreaChanged.
    void Changed(const TRect& area);

private:
    TPixelSurface surface_;
    TColor brushColor_ = clWhite;
    const TLogPalette* palette_ = nullptr;
    bool paletteRealized_ = false;
};

// Number of bits per pixel of the (emulated) display. Drawing that depends on
// palettes looks at it; a setting that defaults to 24.
int DisplayBitsPerPixel();
void SetDisplayBitsPerPixel(int bits);

// Index of the palette colour nearest to (red, green, blue) by squared distance; the first of equals wins.
int NearestColorIndex(const std::vector<TColor>& palette, int red, int green, int blue);

// Turns the surface into a mask of the key: pixels equal to it in all three bytes
// become black, every other pixel white.
void MaskSurface(const TPixelSurface& surface, TfcPixel key);

// Replaces every pixel of the area by its nearest palette colour.
void MapToPalette(const TPixelSurface& surface, const TRect& area, const std::vector<TColor>& palette);

}  // namespace pixmerge
