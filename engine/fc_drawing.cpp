// TfcBitmap onto a canvas: 1:1, stretched (plain or smoothly resampled), tiled
// and transparent; the transparency mask; resizing.

#include "fc_bitmap.h"

#include "parallel.h"
#include "vector_clones.h"

#include <bit>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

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

// The resample's source columns: per target column the byte offsets of its left and right
// neighbour in a source row, and per target byte the fraction of its column.
struct ResampleColumns {
    ResampleColumns(int w, int tw, std::uint32_t xstep)
        : bytes(3 * std::size_t(tw)), left(std::size_t(tw)), right(std::size_t(tw)), fraction(bytes) {
        std::uint32_t fx = 0;
        for (std::size_t i = 0; i < std::size_t(tw); ++i, fx += xstep) {
            const int x0 = int(fx >> 15);
            const int x1 = x0 < w - 1 ? x0 + 1 : x0;
            left[i] = 3 * std::uint32_t(x0);
            right[i] = 3 * std::uint32_t(x1);
            fraction[3 * i] = fraction[3 * i + 1] = fraction[3 * i + 2] = std::uint16_t(fx & 0x7FFF);
            // Left and right neighbour, 6 bytes, can be read as 8 while the right one is not the last pixel.
            if (x1 < w - 1) wideColumns = i + 1;
        }
    }

    std::size_t bytes;  // bytes of a target row
    std::vector<std::uint32_t> left, right;
    std::vector<std::uint16_t> fraction;
    std::size_t wideColumns = 0;  // the leading columns whose neighbours may be read 8 bytes at a time
};

// A source row expanded to the target's columns: the left and the right neighbour's bytes
// of every target column, at the target row's byte positions.
struct ExpandedRow {
    // One byte more than a target row: a column is copied as 4 bytes, the 4th overwritten by the next.
    explicit ExpandedRow(const ResampleColumns& columns)
        : left(columns.bytes + 1), right(columns.bytes + 1) {}

    void Expand(const ResampleColumns& columns, const std::uint8_t* row, int y) {
        // Locals: the byte stores below could otherwise alias them, and they would be reloaded per column.
        std::uint8_t* const l = left.data();
        std::uint8_t* const r = right.data();
        const std::uint32_t* const leftOffset = columns.left.data();
        const std::uint32_t* const rightOffset = columns.right.data();
        const std::size_t wide = columns.wideColumns, count = columns.left.size();
        for (std::size_t i = 0; i < wide; ++i) {
            // The left neighbour's 3 bytes, then the right one's.
            static_assert(std::endian::native == std::endian::little);
            std::uint64_t pair;
            std::memcpy(&pair, row + leftOffset[i], 8);
            const std::uint32_t leftBytes = std::uint32_t(pair), rightBytes = std::uint32_t(pair >> 24);
            std::memcpy(l + 3 * i, &leftBytes, 4);
            std::memcpy(r + 3 * i, &rightBytes, 4);
        }
        for (std::size_t i = wide; i < count; ++i) {
            std::memcpy(l + 3 * i, row + leftOffset[i], 3);
            std::memcpy(r + 3 * i, row + rightOffset[i], 3);
        }
        sourceRow = y;
    }

    int sourceRow = -1;  // none yet
    std::vector<std::uint8_t> left, right;
};

// One target row of the resample, byte by byte: a0 and a1 are the upper source row's left and
// right neighbours, b0 and b1 the lower row's, fraction the column's fraction, wy the row's.
PIXMERGE_VECTOR_CLONES void ResampleRow(const std::uint8_t* a0, const std::uint8_t* a1,
                                        const std::uint8_t* b0, const std::uint8_t* b1,
                                        const std::uint16_t* fraction, std::uint32_t wy, std::size_t bytes,
                                        std::uint8_t* __restrict out) {
    const std::uint32_t iwy = 32768 - wy;
    for (std::size_t e = 0; e < bytes; ++e) {
        const std::uint32_t wx = fraction[e];
        const std::uint32_t topRight = (wx * iwy) >> 15;
        const std::uint32_t topLeft = iwy - topRight;
        const std::uint32_t bottomRight = (wx * wy) >> 15;
        const std::uint32_t bottomLeft = wy - bottomRight;
        out[e] = std::uint8_t(
            (a0[e] * topLeft + a1[e] * topRight + b0[e] * bottomLeft + b1[e] * bottomRight) >> 15);
    }
}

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
    for (const TRGBQuad& entry : colorTable_)
        palette->entries.push_back(RGB(entry.Red, entry.Green, entry.Blue));
    palette_ = std::move(palette);
}

void TfcBitmap::StretchDraw(TCanvas& canvas, const TRect& rect) const {
    if (Empty() || rect.IsEmpty()) return;
    if (Transparent()) {
        // Key colour: the top-left pixel of the stretched picture.
        TfcBitmap stretched;
        stretched.SetSize(rect.Width(), rect.Height());
        stretched.Canvas().StretchBlt(Rect(0, 0, rect.Width(), rect.Height()), Surface(),
                                      Rect(0, 0, width_, height_));
        stretched.TransparentDraw(canvas, rect);
        return;
    }
    canvas.StretchBlt(rect, Surface(), Rect(0, 0, width_, height_));
}

void TfcBitmap::SmoothStretchDraw(TCanvas& canvas, const TRect& rect) const {
    if (Empty() || rect.Width() < 1 || rect.Height() < 1) return;
    // An opaque picture whose rect lies inside the canvas is resampled straight into the canvas:
    // the same bytes as drawing a resampled copy, without making and copying one.
    const TPixelSurface surface = canvas.Surface();
    const bool insideCanvas = !surface.empty() && rect.Left >= 0 && rect.Top >= 0 &&
                              rect.Right <= surface.width && rect.Bottom <= surface.height;
    if (!Transparent() && insideCanvas && !surface.SharesMemoryWith(Surface())) {
        SmoothResample({surface.row(rect.Top) + 3 * rect.Left, rect.Width(), rect.Height(), surface.stride});
        canvas.Changed(rect);
        return;
    }
    TfcBitmap resampled;
    resampled.SetSize(rect.Width(), rect.Height());
    SmoothResample(resampled.Surface());
    if (Transparent())
        resampled.TransparentDraw(canvas, rect);
    else
        canvas.Draw(rect.Left, rect.Top, resampled);
}

// Bilinear resample in fixed point with 15 fractional bits: target pixel i lies at
// source position i * (W - 1) / Tw, rounded down to 1/32768 of a pixel.
//
// The work is done one target row at a time on "expanded" source rows: for a source row,
// the bytes of the left and of the right neighbour of every target column, laid out like
// the target row. Neighbouring target rows mostly share their source rows (enlarging reuses
// each for several rows), so an expanded row is kept while it is still needed, and the
// arithmetic then runs over plain arrays that the compiler vectorises.
void TfcBitmap::SmoothResample(const TPixelSurface& target) const {
    const int w = width_, h = height_;
    const int tw = target.width, th = target.height;
    const std::uint32_t xstep = std::uint32_t((std::int64_t(w - 1) * 32768) / tw);
    const std::uint32_t ystep = std::uint32_t((std::int64_t(h - 1) * 32768) / th);

    const TPixelSurface source = Surface();
    const ResampleColumns columns(w, tw, xstep);
    ForEachRowBand(0, th, BytesPerRowFor(tw) * th, [&](int first, int last) {
        ExpandedRow rowA(columns), rowB(columns);
        for (int j = first; j < last; ++j) {
            const std::uint32_t fy = std::uint32_t(j) * ystep;
            const int y0 = int(fy >> 15);
            const int y1 = y0 < h - 1 ? y0 + 1 : y0;
            // Row B of one target row is often row A of the next.
            if (rowA.sourceRow != y0) {
                if (rowB.sourceRow == y0)
                    std::swap(rowA, rowB);
                else
                    rowA.Expand(columns, source.row(y0), y0);
            }
            if (y1 != y0 && rowB.sourceRow != y1) rowB.Expand(columns, source.row(y1), y1);
            const ExpandedRow& b = y1 != y0 ? rowB : rowA;
            const std::uint32_t wy = fy & 0x7FFF;
            ResampleRow(rowA.left.data(), rowA.right.data(), b.left.data(), b.right.data(),
                        columns.fraction.data(), wy, columns.bytes, target.row(j));
        }
    });
}

void TfcBitmap::TileDraw(TCanvas& canvas, const TRect& rect) const {
    if (Empty()) return;
    for (int ty = 0; ty < rect.Bottom; ty += height_)
        for (int tx = 0; tx < rect.Right; tx += width_)
            canvas.Draw(tx - rect.Left, ty - rect.Top, *this);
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
