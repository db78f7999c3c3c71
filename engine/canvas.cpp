/*
 * Draws on 24-bit blue-green-red surfaces. Every operation clips to the target surface, writes
 * bytes directly, then passes the written area to Changed. Changed maps that area to a realized
 * palette before raising OnAreaChanged. A palette is realized only when RealizePalette runs after
 * SelectPalette while the shared display depth is 8 bits or less. MaskedBlt is built from BitBlt's
 * raster operations on an off-screen canvas. StretchBlt precomputes source columns once and fills
 * rows in bands handed out by ForEachRowBand.
 */
#include "canvas.h"

#include "graphic.h"
#include "parallel.h"
#include "pixel_memory.h"

#include <algorithm>
#include <cstring>

namespace pixmerge {

namespace {

// One setting for every canvas, read only when RealizePalette is called.
int gDisplayBitsPerPixel = 24;

// Intersects [x, x + w) with [0, limit) and moves a second coordinate along; false when nothing is left.
bool ClipSpan(int& x, int& w, int& otherX, int limit) {
    // Example: x = -3, w = 10, limit 5: w becomes 7, otherX moves 3 right, x becomes 0, then w is
    // cut to 5.
    if (x < 0) {
        w += x;
        otherX -= x;
        x = 0;
    }
    if (x + w > limit) w = limit - x;
    return w > 0;
}

}  // namespace

int DisplayBitsPerPixel() {
    return gDisplayBitsPerPixel;
}
void SetDisplayBitsPerPixel(int bits) {
    gDisplayBitsPerPixel = bits;
}

int NearestColorIndex(const std::vector<TColor>& palette, int red, int green, int blue) {
    int best = 0;
    long bestDistance = -1;
    for (std::size_t i = 0; i < palette.size(); ++i) {
        const int dr = RedOf(palette[i]) - red, dg = GreenOf(palette[i]) - green,
                  db = BlueOf(palette[i]) - blue;
        const long distance = long(dr) * dr + long(dg) * dg + long(db) * db;
        // An empty palette yields 0; an exact match ends the search early.
        if (bestDistance < 0 || distance < bestDistance) {
            best = int(i);
            bestDistance = distance;
            if (distance == 0) break;
        }
    }
    return best;
}

void MapToPalette(const TPixelSurface& surface, const TRect& area, const std::vector<TColor>& palette) {
    if (palette.empty()) return;
    // Direct-mapped cache of colour -> palette index: pictures repeat their colours a lot.
    constexpr std::uint32_t kSlots = 1 << 16;
    // 0xFFFFFFFF marks an empty slot: packed colours use only 24 bits, so it never equals one.
    std::vector<std::uint32_t> cachedColor(kSlots, 0xFFFFFFFFu);
    std::vector<std::uint8_t> cachedIndex(kSlots);
    for (int y = area.Top; y < area.Bottom; ++y) {
        std::uint8_t* p = surface.row(y) + 3 * area.Left;
        for (int x = area.Left; x < area.Right; ++x, p += 3) {
            const std::uint32_t color = p[0] | (p[1] << 8) | (std::uint32_t(p[2]) << 16);
            // Keeping the top 16 bits of the wrapped 32-bit product gives a slot below kSlots.
            const std::uint32_t slot = (color * 2654435761u) >> 16;
            if (cachedColor[slot] != color) {
                cachedColor[slot] = color;
                cachedIndex[slot] = std::uint8_t(NearestColorIndex(palette, p[2], p[1], p[0]));
            }
            // A colour that lost its slot to another colour is simply looked up again next time;
            // the result is the same, only slower.
            const TColor match = palette[cachedIndex[slot]];
            p[0] = BlueOf(match);
            p[1] = GreenOf(match);
            p[2] = RedOf(match);
        }
    }
}

void MaskSurface(const TPixelSurface& surface, TfcPixel key) {
    for (int y = 0; y < surface.height; ++y) {
        std::uint8_t* p = surface.row(y);
        for (int x = 0; x < surface.width; ++x, p += 3) {
            const std::uint8_t value = p[0] == key.Blue && p[1] == key.Green && p[2] == key.Red ? 0 : 255;
            p[0] = p[1] = p[2] = value;
        }
    }
}

void TCanvas::Draw(int x, int y, const TGraphic& graphic) {
    graphic.Draw(*this, Bounds(x, y, graphic.Width(), graphic.Height()));
}

void TCanvas::StretchDraw(const TRect& rect, const TGraphic& graphic) {
    graphic.Draw(*this, rect);
}

void TCanvas::CopyRect(const TRect& dest, const TCanvas& source, const TRect& sourceRect) {
    if (dest.Width() == sourceRect.Width() && dest.Height() == sourceRect.Height())
        BitBlt(dest.Left, dest.Top, dest.Width(), dest.Height(), source.surface_, sourceRect.Left,
               sourceRect.Top);
    else
        StretchBlt(dest, source.surface_, sourceRect);
}

void TCanvas::FillRect(const TRect& rect) {
    if (surface_.empty()) return;
    const TRect area = Rect(std::max(rect.Left, 0), std::max(rect.Top, 0),
                            std::min(rect.Right, surface_.width), std::min(rect.Bottom, surface_.height));
    if (area.IsEmpty()) return;
    const TfcPixel pixel = ColorToPixel(brushColor_);
    // The first row is filled pixel by pixel; every further row is one copy of it.
    std::uint8_t* first = surface_.row(area.Top) + 3 * area.Left;
    for (int x = 0; x < area.Width(); ++x)
        std::memcpy(first + 3 * x, &pixel, 3);
    for (int y = area.Top + 1; y < area.Bottom; ++y)
        std::memcpy(surface_.row(y) + 3 * area.Left, first, 3 * std::size_t(area.Width()));
    Changed(area);
}

void TCanvas::BitBlt(int x, int y, int width, int height, const TPixelSurface& source, int sourceX,
                     int sourceY, TRasterOp op) {
    if (surface_.empty() || source.empty()) return;
    // Each clip also shifts the paired coordinate, so target and source pixels stay aligned after
    // clipping against the target and then the source.
    if (!ClipSpan(x, width, sourceX, surface_.width) || !ClipSpan(sourceX, width, x, source.width)) return;
    if (!ClipSpan(y, height, sourceY, surface_.height) || !ClipSpan(sourceY, height, y, source.height))
        return;
    const std::size_t bytes = 3 * std::size_t(width);
    // Rows may overlap when source and target are the same surface: walk them away from the overlap.
    const bool bottomUp = source.bits == surface_.bits && sourceY < y;
    for (int i = 0; i < height; ++i) {
        const int row = bottomUp ? height - 1 - i : i;
        std::uint8_t* d = surface_.row(y + row) + 3 * x;
        const std::uint8_t* s = source.row(sourceY + row) + 3 * sourceX;
        switch (op) {
            case TRasterOp::SrcCopy: std::memmove(d, s, bytes); break;
            case TRasterOp::SrcInvert:
                for (std::size_t b = 0; b < bytes; ++b)
                    d[b] ^= s[b];
                break;
            case TRasterOp::DstAndNotSrc:
                for (std::size_t b = 0; b < bytes; ++b)
                    d[b] &= std::uint8_t(~s[b]);
                break;
        }
    }
    Changed(Bounds(x, y, width, height));
}

void TCanvas::StretchBlt(const TRect& dest, const TPixelSurface& source, const TRect& sourceRect) {
    if (surface_.empty() || source.empty() || dest.IsEmpty() || sourceRect.IsEmpty()) return;
    const TRect area = Rect(std::max(dest.Left, 0), std::max(dest.Top, 0),
                            std::min(dest.Right, surface_.width), std::min(dest.Bottom, surface_.height));
    if (area.IsEmpty()) return;
    const std::int64_t tw = dest.Width(), th = dest.Height();
    const std::int64_t sw = sourceRect.Width(), sh = sourceRect.Height();

    // Source byte offset of every target column, computed once.
    const std::size_t columns = std::size_t(area.Width());
    std::vector<std::uint32_t> columnOffset(columns);
    // Ends as one past the last qualifying column; columns below it take 4-byte copies, the rest
    // 3-byte ones.
    std::size_t wideColumns = 0;
    for (int x = area.Left; x < area.Right; ++x) {
        // Example: a 2-pixel source stretched to 4 columns gives sx = 0, 0, 1, 1. Clamping keeps a
        // source rectangle that reaches past the surface on its edge pixels.
        const std::int64_t sx =
            std::clamp<std::int64_t>(sourceRect.Left + (x - dest.Left) * sw / tw, 0, source.width - 1);
        const std::size_t i = std::size_t(x - area.Left);
        columnOffset[i] = std::uint32_t(3 * sx);
        // A pixel may be copied as 4 bytes when the 4th byte is still in the source row and the next
        // column's copy overwrites it in the target.
        if (sx < source.width - 1 && i + 1 < columns) wideColumns = i + 1;
    }
    // Unless target and source share memory: the 4th byte could then be a source byte still to be read.
    const bool shared = source.SharesMemoryWith(surface_);
    if (shared) wideColumns = 0;
    // Unscaled and unclamped, the columns are one run of the source row.
    const bool oneRun =
        !shared && sw == tw && columnOffset.back() - columnOffset.front() == 3 * (columns - 1);

    // Same floor mapping as the columns, for rows.
    const auto sourceRowOf = [&](int y) {
        return std::clamp<std::int64_t>(sourceRect.Top + (y - dest.Top) * sh / th, 0, source.height - 1);
    };
    const std::size_t rowBytes = 3 * columns;
    ForEachRowBand(area.Top, area.Bottom, std::int64_t(rowBytes) * area.Height(), [&](int first, int last) {
        // Locals: the byte stores below could otherwise alias them, and they would be reloaded per pixel.
        const std::uint32_t* const offsets = columnOffset.data();
        const std::size_t wide = wideColumns, count = columns;
        for (int y = first; y < last; ++y) {
            std::uint8_t* d = surface_.row(y) + 3 * area.Left;
            // Enlarging repeats source rows: such a row is a copy of the one above it.
            if (y > first && sourceRowOf(y) == sourceRowOf(y - 1)) {
                // Used only within a band: the row above may belong to another band that has not
                // been written yet.
                std::memcpy(d, surface_.row(y - 1) + 3 * area.Left, rowBytes);
                continue;
            }
            const std::uint8_t* s = source.row(int(sourceRowOf(y)));
            // The offset span equals 3 * (columns - 1) only when the columns map to consecutive
            // source pixels, so each row is one copy from offsets[0].
            if (oneRun) {
                std::memcpy(d, s + offsets[0], rowBytes);
                continue;
            }
            std::size_t i = 0;
            for (; i < wide; ++i)
                std::memcpy(d + 3 * i, s + offsets[i], 4);
            for (; i < count; ++i)
                std::memcpy(d + 3 * i, s + offsets[i], 3);
        }
    });
    Changed(area);
}

void TCanvas::MaskedBlt(int x, int y, const TPixelSurface& picture, const TPixelSurface& mask) {
    if (surface_.empty() || picture.empty()) return;
    const TRect area = Rect(std::max(x, 0), std::max(y, 0), std::min(x + picture.width, surface_.width),
                            std::min(y + picture.height, surface_.height));
    if (area.IsEmpty()) return;
    // The off-screen surface covers only the clipped area and is held in memory until the function
    // returns.
    PixelMemory memory{std::size_t(CheckedPictureBytes(area.Width(), area.Height()))};
    TCanvas offscreen;
    offscreen.Attach({memory.data(), area.Width(), area.Height(), int(BytesPerRowFor(area.Width()))});
    offscreen.BitBlt(0, 0, area.Width(), area.Height(), surface_, area.Left, area.Top);
    // Offset of the clipped area inside picture and mask; it is non-zero when (x, y) lies left of
    // or above the canvas.
    const int px = area.Left - x, py = area.Top - y;
    // For canvas byte d and picture byte p: d ^ p, then a mask byte of 255 clears it to 0 while 0
    // keeps d ^ p, then ^ p gives p where the mask is white and d where it is black.
    offscreen.BitBlt(0, 0, area.Width(), area.Height(), picture, px, py, TRasterOp::SrcInvert);
    offscreen.BitBlt(0, 0, area.Width(), area.Height(), mask, px, py, TRasterOp::DstAndNotSrc);
    offscreen.BitBlt(0, 0, area.Width(), area.Height(), picture, px, py, TRasterOp::SrcInvert);
    // Only this last copy touches the canvas, so Changed and palette mapping run once for the
    // area.
    BitBlt(area.Left, area.Top, area.Width(), area.Height(), offscreen.Surface(), 0, 0);
}

const TLogPalette* TCanvas::SelectPalette(const TLogPalette* palette) {
    const TLogPalette* previous = palette_;
    palette_ = palette;
    // A newly selected palette is not applied until RealizePalette is called again.
    paletteRealized_ = false;
    return previous;
}

void TCanvas::RealizePalette() {
    // With the default 24-bit display no palette is realized, so drawing keeps its exact colours.
    paletteRealized_ = palette_ != nullptr && DisplayBitsPerPixel() <= 8;
}

void TCanvas::Changed(const TRect& area) {
    // Mapping runs before the callback so listeners see the colours that stay in the surface.
    if (paletteRealized_) MapToPalette(surface_, area, palette_->entries);
    if (OnAreaChanged) OnAreaChanged(area);
}

}  // namespace pixmerge
