#pragma once
// TBitmap: the platform bitmap. It keeps its pixels as a 24-bit surface (the
// canvas draws into it) and a pixel format that says at which depth it is
// stored in a file. At the palette depths (1, 4, 8 bits, and custom depths of
// 8 bits or fewer) every pixel is always one of the colour table's colours: each
// drawing, each change of the table and each change of format maps the pixels
// to the nearest colour of the table. At 15 and 16 bits the pixels keep only the
// bits those depths store.

#include "graphic.h"
#include "pixel_memory.h"

#include <cstdint>
#include <vector>

namespace pixmerge {

// Codes in the platform's order.
enum class TPixelFormat { pfDevice, pf1bit, pf4bit, pf8bit, pf15bit, pf16bit, pf24bit, pf32bit, pfCustom };

struct TRGBQuad {
    std::uint8_t Blue = 0;
    std::uint8_t Green = 0;
    std::uint8_t Red = 0;
    std::uint8_t Reserved = 0;
    friend bool operator==(const TRGBQuad&, const TRGBQuad&) = default;
};

// Bits per pixel of a format; custom has none of its own (0).
int BitCountOf(TPixelFormat format);

// The colour table a new bitmap of a palette depth starts with: black and white
// for 1 bit, the 16 standard VGA colours for 4 bits, and for 8 bits those 16, a
// 6 x 6 x 6 colour cube and a grey ramp. Other depths have none.
std::vector<TRGBQuad> DefaultColorTable(int bitCount);

class TBitmap : public TGraphic {
public:
    TBitmap();
    ~TBitmap() override;
    std::string ClassName() const override { return "TBitmap"; }
    std::unique_ptr<TGraphic> CreateNew() const override { return std::make_unique<TBitmap>(); }

    bool Empty() const override { return width_ == 0 || height_ == 0; }
    int Width() const override { return width_; }
    int Height() const override { return height_; }
    void SetWidth(int value) override { SetSize(value, height_); }
    void SetHeight(int value) override { SetSize(width_, value); }
    // Keeps the overlapping top-left part of the picture; new pixels are white.
    // Refuses sizes beyond the machine's memory with EOutOfResources.
    void SetSize(int width, int height);

    TPixelFormat PixelFormat() const { return pixelFormat_; }
    // Changing the depth maps the pixels to what the new depth can store.
    void SetPixelFormat(TPixelFormat format);
    // A format of its own for depths without a code (2 bits, unusual bit fields).
    void SetCustomFormat(int bitCount);
    // Bits per pixel as stored: the format's, device-dependent as 24, custom as set.
    int BitCount() const;
    bool IsPaletteDepth() const { return BitCount() <= 8; }

    bool Monochrome() const { return pixelFormat_ == TPixelFormat::pf1bit; }
    // True makes a 1-bit black-and-white bitmap; false makes it device-dependent again.
    void SetMonochrome(bool value);

    // The colour table; empty above 8 bits.
    const std::vector<TRGBQuad>& ColorTable() const { return colorTable_; }
    // Replaces the first entries of the table (as many as the depth has) and maps the pixels to it.
    void SetColorTable(const TRGBQuad* entries, int count);

    TColor TransparentColor() const { return transparentColor_; }
    void SetTransparentColor(TColor color) { transparentColor_ = color; }

    TCanvas& Canvas() { return canvas_; }
    TPixelSurface Surface() const { return {memory_.data(), width_, height_, stride_}; }
    std::uint8_t* ScanLine(int y) const { return memory_.data() + std::ptrdiff_t(y) * stride_; }
    int Stride() const { return stride_; }

    // Copies another TBitmap; nullptr empties; other kinds are asked to assign themselves.
    void Assign(const TPersistent* source) override;

    // Unscaled or plain-stretched; when Transparent, pixels of the key colour
    // (TransparentColor, or the bottom-left pixel when that is clNone) are left out.
    void Draw(TCanvas& canvas, const TRect& rect) const override;

    // Windows bitmap files.
    void LoadFromStream(std::istream& stream) override;
    void SaveToStream(std::ostream& stream) const override;

    // Hands the pixel memory over and leaves the bitmap empty (for a bitmap about to be dropped).
    PixelMemory TakePixels();
    // Takes memory holding a width x height picture in this bitmap's 24-bit row layout
    // as its pixels (from a TfcBitmap about to be dropped), mapped to the bitmap's depth.
    void TakePixels(PixelMemory memory, int width, int height);

    // Maps the area's pixels to what the depth stores (nearest table colour, or fewer bits).
    void ReduceToDepth(const TRect& area);

private:
    void AttachCanvas();

    int width_ = 0;
    int height_ = 0;
    int stride_ = 0;
    PixelMemory memory_;
    TPixelFormat pixelFormat_ = TPixelFormat::pfDevice;
    int customBitCount_ = 24;
    std::vector<TRGBQuad> colorTable_;
    TColor transparentColor_ = clNone;
    TCanvas canvas_;
};

}  // namespace pixmerge
