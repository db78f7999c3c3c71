#pragma once
// TfcBitmap: the engine's 24-bit pixel buffer, and a graphic that canvases can
// draw and pictures can be assigned to and from.
//
// Pixel layout, which every pixel operation relies on:
//  - a pixel is a TfcPixel, three bytes: Blue, Green, Red;
//  - all rows lie in one block, top row first; row y starts at Bits() + y * BytesPerRow();
//  - BytesPerRow = 3 * Width + Width % 4 (a multiple of 4); the RowPadding = Width % 4
//    bytes after each row's last pixel are 0 and never touched by pixel operations;
//  - ScanLines()[y] points at row y.
//
// Pixel operations change the pixels in place and send no change notification:
// the caller notifies. Everything that loads, assigns or resizes passes through
// Clear, which drops the cached transparency mask.

#include "bitmap.h"
#include "color.h"
#include "graphic.h"
#include "pixel_memory.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace pixmerge {

class TfcBitmap;

// An observer of a buffer: the buffer sets Sender and calls Change, in registration order.
class TfcChangeLink {
public:
    virtual ~TfcChangeLink() = default;
    TfcBitmap* Sender = nullptr;
    std::function<void(TfcBitmap* sender)> OnChange;
    virtual void Change() {
        if (OnChange) OnChange(Sender);
    }
};

// Size of a memory image or of LoadFromMemory's rows.
struct TfcDimensions {
    int Width = 0;
    int Height = 0;
};

class TfcBitmap : public TGraphic {
public:
    TfcBitmap();
    ~TfcBitmap() override;
    TfcBitmap(const TfcBitmap&) = delete;
    TfcBitmap& operator=(const TfcBitmap&) = delete;
    std::string ClassName() const override { return "TfcBitmap"; }
    std::unique_ptr<TGraphic> CreateNew() const override { return std::make_unique<TfcBitmap>(); }

    // ---- Graphic overrides -------------------------------------------------
    // In this order of tests: a non-empty TBitmap is loaded; nothing or an empty
    // TBitmap empties the buffer; another kind of graphic goes through a TBitmap;
    // anything else is asked to assign itself (EConvertError when it cannot).
    void Assign(const TPersistent* source) override;
    void Changed(TGraphic* sender) override;
    void Draw(TCanvas& canvas, const TRect& rect) const override;
    bool Empty() const override { return !memory_.data(); }
    int Width() const override { return width_; }
    int Height() const override { return height_; }
    void SetWidth(int value) override { ChangeSize(value, height_); }
    void SetHeight(int value) override { ChangeSize(width_, value); }
    void LoadFromStream(std::istream& stream) override;
    void SaveToStream(std::ostream& stream) const override;
    // Clipboard transfer goes through a TBitmap filled by SaveToBitmap; these do nothing.
    void LoadFromClipboardFormat() {}
    void SaveToClipboardFormat() const {}

    // ---- Storage -----------------------------------------------------------
    virtual void Clear();
    virtual void BuildScanLines();
    virtual void NotifyChanges();
    virtual void RegisterChanges(TfcChangeLink* link);
    virtual void UnRegisterChanges(TfcChangeLink* link);
    virtual void FreeImage() { Clear(); }
    virtual void FreeMemoryImage();
    // A white picture of the new size (previous content never kept); a zero dimension empties.
    // Sizes beyond the machine's memory raise EOutOfResources; so does a failed allocation,
    // which leaves the buffer empty.
    virtual void SetSize(int width, int height);
    virtual void LoadFromBitmap(const TBitmap& bitmap);
    // As LoadFromBitmap, but takes the bitmap's pixel memory over instead of copying it (its 24-bit rows
    // have this buffer's layout); the bitmap is left empty.
    void TakeFromBitmap(TBitmap&& bitmap);
    virtual void LoadFromGraphic(TGraphic& graphic);
    virtual void AssignGraphic(const TGraphic& graphic);
    virtual void LoadFromMemory(const std::uint8_t* bits, std::int64_t size, TfcDimensions dimensions);
    virtual void SaveToBitmap(TBitmap& bitmap) const;
    // SetSize only when the size differs; otherwise the content stays.
    virtual void ChangeSize(int width, int height);
    virtual void SaveToMemory();
    // Hands the pixel memory over (rows as TBitmap keeps them at 24 bits) and leaves the
    // buffer empty without a notification, for a buffer about to be dropped.
    PixelMemory TakePixels();
    // Exchanges pictures with another buffer, without copying a pixel: the pixels, the size and the
    // properties an assignment carries (transparency, key colour, smooth stretching, format, colours).
    void SwapPicture(TfcBitmap& other);
    // Assign of another buffer in two halves, so that the copy can go strip by strip with the
    // pixel-local operations after it (row_strips.h). AssignLayout takes the source's size and the
    // properties an assignment carries, leaves the pixels undefined and notifies; CopyPixelsFrom
    // then copies the pixels (in a strip, its rows) of a source of this size.
    void AssignLayout(const TfcBitmap& source);
    void CopyPixelsFrom(const TfcBitmap& source);
    virtual void RestoreFromMemory();
    bool HasMemoryImage() const { return memoryImage_ && memoryImageSize_ > 0; }

    // ---- Drawing -----------------------------------------------------------
    virtual void CreateColorPalette() const;
    virtual void Resize(int width, int height);
    virtual void SmoothStretchDraw(TCanvas& canvas, const TRect& rect) const;
    virtual void StretchDraw(TCanvas& canvas, const TRect& rect) const;
    virtual void TileDraw(TCanvas& canvas, const TRect& rect) const;
    virtual void TransparentDraw(TCanvas& canvas, const TRect& rect) const;
    virtual void Mask(TColor rgb);
    TBitmap* GetMaskBitmap() const;

    // ---- Pixel operations --------------------------------------------------
    // In place, on the whole picture, without change notification. Integer
    // arithmetic is exact: "div" truncates toward zero, floors are floors.
    // The colour adjustments and AlphaBlend are pixel-local: within ForEachRowStrip
    // (row_strips.h) they touch only the strip's rows.

    // Colour adjustments (fc_color.cpp): each channel from its own value, through a table.
    virtual void GrayScale();
    virtual void Lightness(int amount);
    // Adds red/green/blue - 192 to each channel; pixels of the key colour (TransparentColor) are skipped.
    virtual void Colorize(int red, int green, int blue);
    virtual void Tint(int red, int green, int blue);
    // Amounts below 0 behave as 0.
    virtual void Saturation(int amount);
    virtual void Invert();
    virtual void Contrast(int amount);

    // Neighbourhood filters (fc_filters.cpp). Sponge, Blur and Sharpen work in place row by row,
    // left to right, so pixels already done are read with their new values.
    virtual void Sponge(int amount);
    virtual void Blur(int distance);
    virtual void GaussianBlur(int amount);
    virtual void Emboss();
    virtual void Sharpen(int distance);

    // Geometric transforms (fc_transforms.cpp); the size stays.
    virtual void Flip(bool horizontal);
    virtual void Wave(long double xDiv, long double yDiv, long double ratio, bool wrap);
    virtual void Rotate(TPoint center, long double angle);
    // This buffer becomes the source (its size) rotated as Rotate would; Rotate itself when source is this.
    virtual void RotateFrom(const TfcBitmap& source, TPoint center, long double angle);

    // Blends source in with weight amount (fc_blend.cpp). A source of another size is stretched
    // through its own Draw when stretch is true, else EInvalidOperation.
    void AlphaBlend(TfcBitmap& source, std::uint8_t amount, bool stretch);
    // Becomes the overlay as AlphaBlend stretches one of another size to width x height: blending this
    // one instead gives the same bytes.
    void StretchOverlay(TfcBitmap& source, int width, int height);
    // CopyPixelsFrom(base), then AlphaBlend(overlay, amount, false), in one pass over the pixels (in
    // a strip, its rows); base and overlay have this buffer's size.
    void BlendPixelsFrom(const TfcBitmap& base, const TfcBitmap& overlay, std::uint8_t amount);

    // ---- Properties --------------------------------------------------------
    bool SmoothStretching() const { return smoothStretching_; }
    void SetSmoothStretching(bool value) { smoothStretching_ = value; }
    TColor TransparentColor() const { return transparentColor_; }
    void SetTransparentColor(TColor value) { transparentColor_ = value; }
    bool RespectPalette() const { return respectPalette_; }
    void SetRespectPalette(bool value) { respectPalette_ = value; }
    TPixelFormat PixelFormat() const { return pixelFormat_; }
    void SetPixelFormat(TPixelFormat value) { pixelFormat_ = value; }
    using TColorTable = std::array<TRGBQuad, 256>;
    const TColorTable& ColorTable() const { return colorTable_; }
    TColorTable& ColorTable() { return colorTable_; }

    int RowPadding() const { return rowPadding_; }
    int BytesPerRow() const { return bytesPerRow_; }
    int ImageSize() const { return imageSize_; }
    std::uint8_t* Bits() const { return bits_; }
    TfcPixel* const* ScanLines() const { return scanLines_.data(); }
    TfcPixel* ScanLine(int y) const { return scanLines_[std::size_t(y)]; }
    TCanvas& Canvas() { return canvas_; }
    TPixelSurface Surface() const { return {bits_, width_, height_, bytesPerRow_}; }
    const TLogPalette* Palette() const { return palette_.get(); }

protected:
    void AssignTo(TPersistent& dest) const override;

private:
    // What an assignment from source makes of this buffer but the pixels, left undefined; not notified.
    void TakeLayoutOf(const TfcBitmap& source);
    // The first steps of SetSize: a picture of that size with undefined pixels, notified.
    void AllocatePicture(int width, int height);
    // Clear, then take the memory as the pixels of a picture of that size loaded from a
    // platform bitmap of that format and colour table.
    void TakeLoadedPixels(PixelMemory memory, int width, int height, const TBitmap& source);
    void SmoothResample(const TPixelSurface& target) const;

    bool smoothStretching_ = false;
    TColor transparentColor_ = clNone;
    int width_ = 0;
    int height_ = 0;
    int rowPadding_ = 0;
    mutable std::unique_ptr<TBitmap> maskBitmap_;
    int bytesPerRow_ = 0;
    int imageSize_ = 0;
    std::uint8_t* bits_ = nullptr;
    PixelMemory memory_;
    TCanvas canvas_;
    std::unique_ptr<std::uint8_t[]> memoryImage_;
    std::int64_t memoryImageSize_ = 0;
    TfcDimensions memoryImageDimensions_;
    TPixelFormat pixelFormat_ = TPixelFormat::pf24bit;
    mutable std::unique_ptr<TLogPalette> palette_;
    bool respectPalette_ = false;
    bool assigning_ = false;
    std::vector<TfcChangeLink*> changeLinks_;
    mutable bool drawingToBitmap_ = false;
    std::vector<TfcPixel*> scanLines_;
    TColorTable colorTable_{};
};

}  // namespace pixmerge
