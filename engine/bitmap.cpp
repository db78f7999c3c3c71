/*
 * Holds a picture as rows of three bytes per pixel, each row padded to BytesPerRowFor the width,
 * whatever the pixel format. The format and colour table only decide how ReduceToDepth snaps those
 * bytes, either to the table's colours or to 15- or 16-bit channel precision. Resizing, most
 * format and table changes, pixels handed in, and every area the canvas reports through
 * OnAreaChanged are snapped that way. memory_, width_, height_ and stride_ change together, and
 * AttachCanvas follows each change so the canvas draws on the current memory, or on none when the
 * picture is empty.
 */
#include "bitmap.h"

#include "bmp_file.h"
#include "errors.h"

#include <algorithm>
#include <cstring>

namespace pixmerge {

namespace {

TRGBQuad Quad(int red, int green, int blue) {
    return {std::uint8_t(blue), std::uint8_t(green), std::uint8_t(red), 0};
}

std::vector<TColor> TableColors(const std::vector<TRGBQuad>& table) {
    std::vector<TColor> colors;
    colors.reserve(table.size());
    for (const TRGBQuad& q : table)
        colors.push_back(RGB(q.Red, q.Green, q.Blue));
    return colors;
}

// Keeps the top `bits` bits of a channel and widens them back to 8 bits.
inline std::uint8_t KeepBits(std::uint8_t value, int bits) {
    const int kept = value >> (8 - bits);
    // The low bits repeat the top of the kept bits, so 0 stays 0 and 255 stays 255. For 200 with 5
    // bits, kept is 25, 25 << 3 is 200 and 25 >> 2 is 6, giving 206. The shift needs bits of at
    // least 4; the callers pass 5 and 6.
    return std::uint8_t((kept << (8 - bits)) | (kept >> (2 * bits - 8)));
}

}  // namespace

// 15-bit pixels count as 16, the device format as 24, and pfCustom as 0 because its depth lives in
// customBitCount_, which BitCount reads instead.
int BitCountOf(TPixelFormat format) {
    switch (format) {
        case TPixelFormat::pf1bit: return 1;
        case TPixelFormat::pf4bit: return 4;
        case TPixelFormat::pf8bit: return 8;
        case TPixelFormat::pf15bit:
        case TPixelFormat::pf16bit: return 16;
        case TPixelFormat::pfDevice:
        case TPixelFormat::pf24bit: return 24;
        case TPixelFormat::pf32bit: return 32;
        case TPixelFormat::pfCustom: return 0;
    }
    return 0;
}

std::vector<TRGBQuad> DefaultColorTable(int bitCount) {
    static const TRGBQuad vga[16] = {
        Quad(0, 0, 0),       Quad(128, 0, 0),   Quad(0, 128, 0),   Quad(128, 128, 0),
        Quad(0, 0, 128),     Quad(128, 0, 128), Quad(0, 128, 128), Quad(192, 192, 192),
        Quad(128, 128, 128), Quad(255, 0, 0),   Quad(0, 255, 0),   Quad(255, 255, 0),
        Quad(0, 0, 255),     Quad(255, 0, 255), Quad(0, 255, 255), Quad(255, 255, 255)};
    if (bitCount == 1) return {Quad(0, 0, 0), Quad(255, 255, 255)};
    if (bitCount <= 0 || bitCount > 8) return {};
    if (bitCount == 4) return {std::begin(vga), std::end(vga)};
    std::vector<TRGBQuad> table;
    if (bitCount == 8) {
        table.assign(std::begin(vga), std::end(vga));
        // Sixteen VGA colours, then a 6×6×6 cube at levels 0, 51, …, 255 (216 entries), then greys
        // from 10 to 240 in tens fill exactly 256 entries.
        for (int r = 0; r < 6; ++r)
            for (int g = 0; g < 6; ++g)
                for (int b = 0; b < 6; ++b)
                    table.push_back(Quad(51 * r, 51 * g, 51 * b));
        for (int i = 1; table.size() < 256; ++i)
            table.push_back(Quad(i * 10, i * 10, i * 10));
        return table;
    }
    // Other palette depths (2 bits): an even grey ramp.
    const int count = 1 << bitCount;
    // For 2 bits, count is 4 and the ramp is 0, 85, 170, 255; depths 3, 5, 6 and 7 land here too.
    for (int i = 0; i < count; ++i)
        table.push_back(Quad(255 * i / (count - 1), 255 * i / (count - 1), 255 * i / (count - 1)));
    return table;
}

TBitmap::TBitmap() {
    canvas_.OnAreaChanged = [this](const TRect& area) { ReduceToDepth(area); };
}

TBitmap::~TBitmap() {
    canvas_.OnAreaChanged = nullptr;
}

void TBitmap::AttachCanvas() {
    if (Empty())
        canvas_.Detach();
    else
        canvas_.Attach(Surface());
}

void TBitmap::SetSize(int width, int height) {
    if (width == width_ && height == height_) return;
    if (width == 0 || height == 0) {
        CheckedPictureBytes(width, height);
        memory_.reset();
        width_ = height_ = stride_ = 0;
    } else {
        // The old rows are read through ScanLine during the loop, so the new memory replaces
        // memory_ only afterwards. Overlapping pixels are copied, new pixels are white (255) and
        // row padding is zero; growing 2×2 to 3×1 copies row 0's 6 bytes, whitens 3 more and drops
        // row 1.
        PixelMemory memory = PictureMemory(width, height);
        const int stride = int(BytesPerRowFor(width));
        for (int y = 0; y < height; ++y) {
            std::uint8_t* row = memory.data() + std::ptrdiff_t(y) * stride;
            std::size_t kept = 0;
            if (y < height_) {
                kept = 3 * std::size_t(std::min(width, width_));
                std::memcpy(row, ScanLine(y), kept);
            }
            std::memset(row + kept, 255, 3 * std::size_t(width) - kept);
            std::memset(row + 3 * std::size_t(width), 0, std::size_t(stride) - 3 * std::size_t(width));
        }
        memory_ = std::move(memory);
        width_ = width;
        height_ = height;
        stride_ = stride;
    }
    AttachCanvas();
    // White may not be in the colour table.
    ReduceToDepth(Rect(0, 0, width_, height_));
    Changed(this);
}

void TBitmap::SetPixelFormat(TPixelFormat format) {
    // pfCustom never returns early here; switching to it just marks the format and keeps the table
    // and customBitCount_, which BitCount then reads.
    if (format == pixelFormat_ && format != TPixelFormat::pfCustom) return;
    const int oldBits = BitCount();
    pixelFormat_ = format;
    if (format == TPixelFormat::pfCustom) return;
    // The table is rebuilt when the depth changes, or when a palette depth's table does not hold
    // 2^bits entries; for example, pf24bit to pf8bit rebuilds the 256-entry default before the
    // pixels are reduced.
    if (BitCount() != oldBits || (IsPaletteDepth() && colorTable_.size() != (1u << BitCount())))
        colorTable_ = DefaultColorTable(BitCount());
    ReduceToDepth(Rect(0, 0, width_, height_));
    Changed(this);
}

void TBitmap::SetCustomFormat(int bitCount) {
    const int oldBits = BitCount();
    pixelFormat_ = TPixelFormat::pfCustom;
    customBitCount_ = bitCount;
    if (bitCount != oldBits) colorTable_ = DefaultColorTable(bitCount);
    ReduceToDepth(Rect(0, 0, width_, height_));
}

int TBitmap::BitCount() const {
    return pixelFormat_ == TPixelFormat::pfCustom ? customBitCount_ : BitCountOf(pixelFormat_);
}

void TBitmap::SetMonochrome(bool value) {
    if (value == Monochrome()) return;
    // Turning monochrome on sets the black-and-white table and snaps the pixels; turning it off
    // goes to pfDevice with no table and leaves the pixels as they are.
    if (value) {
        pixelFormat_ = TPixelFormat::pf1bit;
        colorTable_ = DefaultColorTable(1);
        ReduceToDepth(Rect(0, 0, width_, height_));
    } else {
        pixelFormat_ = TPixelFormat::pfDevice;
        colorTable_.clear();
    }
    Changed(this);
}

void TBitmap::SetColorTable(const TRGBQuad* entries, int count) {
    if (!IsPaletteDepth()) return;
    // The table never grows, because at most its current size is copied: 16 entries given to a
    // 256-entry table replace the first 16 and keep the rest.
    const int n = std::min<int>(count, int(colorTable_.size()));
    std::copy(entries, entries + n, colorTable_.begin());
    ReduceToDepth(Rect(0, 0, width_, height_));
}

void TBitmap::ReduceToDepth(const TRect& area) {
    if (Empty() || area.IsEmpty()) return;
    const TPixelSurface surface = Surface();
    if (IsPaletteDepth()) {
        MapToPalette(surface, area, TableColors(colorTable_));
        return;
    }
    // Only 16-bit depths go on; other depths keep their bytes as they are. Green keeps 6 bits only
    // for pf16bit, so a custom 16-bit format keeps 5 bits in every channel.
    if (BitCount() != 16) return;
    const int greenBits = pixelFormat_ == TPixelFormat::pf16bit ? 6 : 5;
    for (int y = area.Top; y < area.Bottom; ++y) {
        std::uint8_t* p = surface.row(y) + 3 * area.Left;
        for (int x = area.Left; x < area.Right; ++x, p += 3) {
            p[0] = KeepBits(p[0], 5);
            p[1] = KeepBits(p[1], greenBits);
            p[2] = KeepBits(p[2], 5);
        }
    }
}

void TBitmap::Assign(const TPersistent* source) {
    if (const auto* bitmap = dynamic_cast<const TBitmap*>(source)) {
        // Self-assignment returns early; the pixel bytes are copied, not shared, and an empty
        // source leaves this bitmap with no memory.
        if (bitmap == this) return;
        PixelMemory memory;
        if (!bitmap->Empty()) {
            memory = PixelMemory(bitmap->memory_.size());
            std::memcpy(memory.data(), bitmap->memory_.data(), bitmap->memory_.size());
        }
        memory_ = std::move(memory);
        width_ = bitmap->width_;
        height_ = bitmap->height_;
        stride_ = bitmap->stride_;
        pixelFormat_ = bitmap->pixelFormat_;
        customBitCount_ = bitmap->customBitCount_;
        colorTable_ = bitmap->colorTable_;
        transparentColor_ = bitmap->transparentColor_;
        AttachCanvas();
        SetTransparent(bitmap->Transparent());
        Changed(this);
        return;
    }
    if (!source) {
        memory_.reset();
        width_ = height_ = stride_ = 0;
        AttachCanvas();
        Changed(this);
        return;
    }
    TGraphic::Assign(source);
}

void TBitmap::Draw(TCanvas& canvas, const TRect& rect) const {
    if (Empty() || rect.IsEmpty()) return;
    const bool sameSize = rect.Width() == width_ && rect.Height() == height_;
    if (!Transparent()) {
        if (sameSize)
            canvas.BitBlt(rect.Left, rect.Top, width_, height_, Surface(), 0, 0);
        else
            canvas.StretchBlt(rect, Surface(), Rect(0, 0, width_, height_));
        return;
    }
    // The picture at the rect's size, and a mask of its key colour.
    TBitmap picture;
    picture.SetSize(rect.Width(), rect.Height());
    picture.Canvas().StretchBlt(Rect(0, 0, rect.Width(), rect.Height()), Surface(),
                                Rect(0, 0, width_, height_));
    TBitmap mask;
    mask.Assign(&picture);
    // The mask's key colour is transparentColor_, or with clNone the first pixel of the original's
    // last scan line, not of the stretched copy.
    const std::uint8_t* corner = ScanLine(height_ - 1);
    MaskSurface(mask.Surface(), transparentColor_ == clNone ? TfcPixel{corner[0], corner[1], corner[2]}
                                                            : ColorToPixel(transparentColor_));
    canvas.MaskedBlt(rect.Left, rect.Top, picture.Surface(), mask.Surface());
}

PixelMemory TBitmap::TakePixels() {
    PixelMemory memory = std::move(memory_);
    width_ = height_ = stride_ = 0;
    AttachCanvas();
    return memory;
}

void TBitmap::TakePixels(PixelMemory memory, int width, int height) {
    memory_ = std::move(memory);
    // Empty memory gives a 0×0 bitmap whatever size is passed; stride_ is recomputed from the
    // width, not taken from the memory.
    width_ = memory_.empty() ? 0 : width;
    height_ = memory_.empty() ? 0 : height;
    stride_ = int(BytesPerRowFor(width_));
    AttachCanvas();
    ReduceToDepth(Rect(0, 0, width_, height_));
    Changed(this);
}

void TBitmap::LoadFromStream(std::istream& stream) {
    // Read into a fresh bitmap, so that a bad file leaves this one as it was, then take its pixels.
    TBitmap loaded;
    ReadBmp(stream, loaded);
    // The loaded pixels arrive with the loaded format and table, while this bitmap's transparency
    // settings are kept.
    memory_ = std::move(loaded.memory_);
    width_ = loaded.width_;
    height_ = loaded.height_;
    stride_ = loaded.stride_;
    pixelFormat_ = loaded.pixelFormat_;
    customBitCount_ = loaded.customBitCount_;
    colorTable_ = std::move(loaded.colorTable_);
    AttachCanvas();
    Changed(this);
}

void TBitmap::SaveToStream(std::ostream& stream) const {
    WriteBmp(stream, *this);
}

}  // namespace pixmerge
