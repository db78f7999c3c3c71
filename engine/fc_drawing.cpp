// TfcBitmap onto a canvas: 1:1, stretched (plain or smoothly resampled), tiled
// and transparent; the transparency mask; resizing.

#include "fc_bitmap.h"

#include "parallel.h"

#include <cstring>

namespace pixmerge {

namespace {

// Puts a palette into a canvas for one draw and takes it out again, also on failure.
class PaletteSelection {
public:
    PaletteSelection(TCanvas& canvas, const TLogPalette* palette, std::unique_ptr<TLogPalette>& owner)
        : canvas_(canvas), owner_(owner), previous_(canvas.SelectPalette(palette)) {
        canvas_.RealizePalette();
    }
    ~PaletteSelection() {
        canvas_.SelectPalette(previous_);
        owner_.reset();
    }
    PaletteSelection(const PaletteSelection&) = delete;
    PaletteSelection& operator=(const PaletteSelection&) = delete;

private:
    TCanvas& canvas_;
    std::unique_ptr<TLogPalette>& owner_;
    const TLogPalette* previous_;
};

}  // namespace

void TfcBitmap::Draw(TCanvas& canvas, const TRect& rect) const {
    std::unique_ptr<PaletteSelection> palette;
    if (DisplayBitsPerPixel() <= 8 && respectPalette_) {
        CreateColorPalette();
        if (palette_) palette = std::make_unique<PaletteSelection>(canvas, palette_.get(), palette_);
    }
    if (rect.Width() == width_ && rect.Height() == height_) {
        if (Transparent() && !drawingToBitmap_)
            TransparentDraw(canvas, rect);
        else
            canvas.BitBlt(rect.Left, rect.Top, width_, height_, Surface(), 0, 0);
    } else if (smoothStretching_) {
        SmoothStretchDraw(canvas, rect);
    } else {
        StretchDraw(canvas, rect);
    }
}

void TfcBitmap::CreateColorPalette() const {
    const TRGBQuad& first = colorTable_[0];
    if (palette_ || (first.Blue | first.Green | first.Red | first.Reserved) == 0) return;
    auto palette = std::make_unique<TLogPalette>();
    palette->version = 0x300;
    palette->entries.reserve(colorTable_.size());
    for (const TRGBQuad& entry : colorTable_) palette->entries.push_back(RGB(entry.Red, entry.Green, entry.Blue));
    palette_ = std::move(palette);
}

void TfcBitmap::StretchDraw(TCanvas& canvas, const TRect& rect) const {
    if (Empty() || rect.IsEmpty()) return;
    if (Transparent()) {
        // Key colour: the top-left pixel of the stretched picture.
        TfcBitmap stretched;
        stretched.SetSize(rect.Width(), rect.Height());
        stretched.Canvas().StretchBlt(Rect(0, 0, rect.Width(), rect.Height()), Surface(), Rect(0, 0, width_, height_));
        stretched.TransparentDraw(canvas, rect);
        return;
    }
    canvas.StretchBlt(rect, Surface(), Rect(0, 0, width_, height_));
}

void TfcBitmap::SmoothStretchDraw(TCanvas& canvas, const TRect& rect) const {
    if (Empty() || rect.Width() < 1 || rect.Height() < 1) return;
    TfcBitmap resampled;
    resampled.SetSize(rect.Width(), rect.Height());
    if (resampled.Empty()) return;
    SmoothResample(resampled);
    if (Transparent())
        resampled.TransparentDraw(canvas, rect);
    else
        canvas.Draw(rect.Left, rect.Top, resampled);
}

// Bilinear resample in fixed point with 15 fractional bits: target pixel i lies at
// source position i * (W - 1) / Tw, rounded down to 1/32768 of a pixel.
void TfcBitmap::SmoothResample(TfcBitmap& target) const {
    const int w = width_, h = height_;
    const int tw = target.width_, th = target.height_;
    const std::uint32_t xstep = std::uint32_t((std::int64_t(w - 1) * 32768) / tw);
    const std::uint32_t ystep = std::uint32_t((std::int64_t(h - 1) * 32768) / th);

    // Per target column: byte offsets of the left and right neighbour, and the fraction.
    const std::size_t columns = std::size_t(tw);
    std::vector<std::uint32_t> left(columns), right(columns), fraction(columns);
    std::uint32_t fx = 0;
    for (int i = 0; i < tw; ++i, fx += xstep) {
        const int x0 = int(fx >> 15);
        left[std::size_t(i)] = 3 * std::uint32_t(x0);
        right[std::size_t(i)] = 3 * std::uint32_t(x0 < w - 1 ? x0 + 1 : x0);
        fraction[std::size_t(i)] = fx & 0x7FFF;
    }

    ForEachRowBand(0, th, target.imageSize_, [&](int first, int last) {
        for (int j = first; j < last; ++j) {
            const std::uint32_t fy = std::uint32_t(j) * ystep;
            const int y0 = int(fy >> 15);
            const std::uint8_t* a = bits_ + std::ptrdiff_t(y0) * bytesPerRow_;
            const std::uint8_t* b = y0 < h - 1 ? a + bytesPerRow_ : a;
            const std::uint32_t wy = fy & 0x7FFF;
            const std::uint32_t iwy = 32768 - wy;
            std::uint8_t* out = target.bits_ + std::ptrdiff_t(j) * target.bytesPerRow_;
            for (int i = 0; i < tw; ++i, out += 3) {
                const std::uint32_t wx = fraction[std::size_t(i)];
                const std::uint32_t topRight = (wx * iwy) >> 15;
                const std::uint32_t topLeft = iwy - topRight;
                const std::uint32_t bottomRight = (wx * wy) >> 15;
                const std::uint32_t bottomLeft = wy - bottomRight;
                const std::uint8_t* a0 = a + left[std::size_t(i)];
                const std::uint8_t* a1 = a + right[std::size_t(i)];
                const std::uint8_t* b0 = b + left[std::size_t(i)];
                const std::uint8_t* b1 = b + right[std::size_t(i)];
                for (int c = 0; c < 3; ++c)
                    out[c] = std::uint8_t((a0[c] * topLeft + a1[c] * topRight + b0[c] * bottomLeft +
                                           b1[c] * bottomRight) >> 15);
            }
        }
    });
}

void TfcBitmap::TileDraw(TCanvas& canvas, const TRect& rect) const {
    if (Empty()) return;
    for (int ty = 0; ty < rect.Bottom; ty += height_)
        for (int tx = 0; tx < rect.Right; tx += width_) canvas.Draw(tx - rect.Left, ty - rect.Top, *this);
}

void TfcBitmap::TransparentDraw(TCanvas& canvas, const TRect& rect) const {
    if (Empty()) return;
    const TBitmap* mask = GetMaskBitmap();
    canvas.MaskedBlt(rect.Left, rect.Top, Surface(), mask->Surface());
}

TBitmap* TfcBitmap::GetMaskBitmap() const {
    if (maskBitmap_ || Empty()) return maskBitmap_.get();
    TfcBitmap copy;
    copy.Assign(this);
    TfcPixel key = *ScanLine(0);
    if (transparentColor_ != clNone) key = ColorToPixel(transparentColor_);
    copy.Mask((key.Red << 16) | (key.Green << 8) | key.Blue);
    auto mask = std::make_unique<TBitmap>();
    mask->Assign(&copy);
    mask->SetMonochrome(true);
    maskBitmap_ = std::move(mask);
    return maskBitmap_.get();
}

void TfcBitmap::Mask(TColor rgb) {
    MaskSurface(Surface(), TfcPixel{std::uint8_t(rgb & 0xFF), std::uint8_t((rgb >> 8) & 0xFF),
                                    std::uint8_t((rgb >> 16) & 0xFF)});
}

void TfcBitmap::Resize(int width, int height) {
    if (width == width_ && height == height_) return;
    TfcBitmap copy;
    copy.Assign(this);
    SetSize(width, height);
    canvas_.StretchDraw(Rect(0, 0, width, height), copy);
}

}  // namespace pixmerge
