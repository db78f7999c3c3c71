// TfcBitmap storage: size, loading and saving, assignment, memory image and
// change notification.

#include "fc_bitmap.h"

#include "bmp_file.h"
#include "errors.h"
#include "parallel.h"
#include "row_strips.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace pixmerge {

namespace {

// Sets a flag for the lifetime of a scope, also when the work between throws.
class FlagScope {
public:
    explicit FlagScope(bool& flag) : flag_(flag) { flag_ = true; }
    ~FlagScope() { flag_ = false; }
    FlagScope(const FlagScope&) = delete;
    FlagScope& operator=(const FlagScope&) = delete;

private:
    bool& flag_;
};

// Gives the format that a loaded bitmap had. A custom format is named from its bit count, so
// pfCustom at 8 bits records pf8bit. An unlisted bit count, such as 2, stays pfCustom.
TPixelFormat RecordedFormat(const TBitmap& bitmap) {
    if (bitmap.PixelFormat() != TPixelFormat::pfCustom) return bitmap.PixelFormat();
    switch (bitmap.BitCount()) {
        case 1: return TPixelFormat::pf1bit;
        case 4: return TPixelFormat::pf4bit;
        case 8: return TPixelFormat::pf8bit;
        case 16: return TPixelFormat::pf16bit;
        case 24: return TPixelFormat::pf24bit;
        case 32: return TPixelFormat::pf32bit;
        default: return TPixelFormat::pfCustom;
    }
}

}  // namespace

TfcBitmap::TfcBitmap() = default;

// Observers are forgotten here, not notified. The memory image is freed on its own because Clear
// leaves it alone.
TfcBitmap::~TfcBitmap() {
    changeLinks_.clear();
    FreeMemoryImage();
    Clear();
}

// ---- Storage ----------------------------------------------------------------

void TfcBitmap::Clear() {
    // The canvas is detached before the memory goes, so that it never points at released pixels.
    canvas_.Detach();
    memory_.reset();
    scanLines_.clear();
    scanLines_.shrink_to_fit();
    maskBitmap_.reset();
    // The size fields are zeroed, but the format, colour table, transparency and memory image
    // survive Clear.
    width_ = height_ = imageSize_ = 0;
    bytesPerRow_ = rowPadding_ = 0;
    bits_ = nullptr;
}

// Derives the layout from width_, height_ and the memory, so those must be set first. With no
// memory it empties the buffer instead. Either way it sends the change.
void TfcBitmap::BuildScanLines() {
    bits_ = memory_.data();
    if (bits_) {
        bytesPerRow_ = int(BytesPerRowFor(width_));
        // For width 5: 15 pixel bytes plus 5 % 4 = 1 padding byte, giving 16 bytes per row.
        rowPadding_ = width_ % 4;
        imageSize_ = bytesPerRow_ * height_;
        scanLines_.resize(std::size_t(height_));
        for (int y = 0; y < height_; ++y)
            scanLines_[std::size_t(y)] =
                reinterpret_cast<TfcPixel*>(bits_ + std::ptrdiff_t(y) * bytesPerRow_);
        // The canvas is attached again on each rebuild, since the memory may have moved or been
        // replaced.
        canvas_.Attach(Surface());
    } else {
        Clear();
    }
    Changed(this);
}

void TfcBitmap::NotifyChanges() {
    for (TfcChangeLink* link : changeLinks_) {
        link->Sender = this;
        link->Change();
    }
}

void TfcBitmap::RegisterChanges(TfcChangeLink* link) {
    changeLinks_.push_back(link);
}

// Removes every registration of the link, duplicates included; a link that was never registered is
// ignored.
void TfcBitmap::UnRegisterChanges(TfcChangeLink* link) {
    changeLinks_.erase(std::remove(changeLinks_.begin(), changeLinks_.end(), link), changeLinks_.end());
}

void TfcBitmap::Changed(TGraphic*) {
    // While a buffer is the target of an assignment it stays silent. AssignTo and AssignLayout
    // send a single change once the picture is complete.
    if (assigning_) return;
    TGraphic::Changed(this);
    NotifyChanges();
}

void TfcBitmap::SetSize(int width, int height) {
    AllocatePicture(width, height);
    // A zero width or height leaves an empty buffer with nothing to fill.
    if (Empty()) return;
    // White pixels, zero padding: the padding must be 0 and reused memory holds old bytes.
    const std::size_t pixelBytes = 3 * std::size_t(width_);
    const std::size_t paddingBytes = std::size_t(rowPadding_);
    // Each band covers rows first to last - 1 only, so bands never write the same bytes.
    ForEachRowBand(0, height_, imageSize_, [&](int first, int last) {
        for (int y = first; y < last; ++y) {
            std::uint8_t* row = bits_ + std::ptrdiff_t(y) * bytesPerRow_;
            std::memset(row, 255, pixelBytes);
            std::memset(row + pixelBytes, 0, paddingBytes);
        }
    });
}

void TfcBitmap::AllocatePicture(int width, int height) {
    // The size is checked before anything is freed, so an oversize request throws with the old
    // picture still intact.
    const std::int64_t bytes = CheckedPictureBytes(width, height);
    // Memory of the same size is kept: its pages are already there. Otherwise the old pixels go
    // first, so that their memory can serve the new ones.
    PixelMemory kept = memory_.size() == std::size_t(bytes) ? std::move(memory_) : PixelMemory();
    Clear();
    if (width == 0 || height == 0) return;
    try {
        memory_ = kept.empty() ? PictureMemory(width, height) : std::move(kept);
    } catch (const EOutOfResources&) {
        BuildScanLines();  // empty, and the change is sent
        throw;
    }
    // Width and height are set only once memory exists, because BuildScanLines derives the row
    // layout from them.
    width_ = width;
    height_ = height;
    BuildScanLines();
}

void TfcBitmap::ChangeSize(int width, int height) {
    if (width != width_ || height != height_) SetSize(width, height);
}

void TfcBitmap::LoadFromBitmap(const TBitmap& bitmap) {
    const std::int64_t bytes = CheckedPictureBytes(bitmap.Width(), bitmap.Height());
    PixelMemory memory = PictureMemory(bitmap.Width(), bitmap.Height());
    // When PictureMemory returns no memory, the copy is skipped and TakeLoadedPixels records a 0 x
    // 0 buffer.
    if (!memory.empty()) {
        // The platform bitmap's 24-bit rows have this buffer's layout.
        const TPixelSurface source = bitmap.Surface();
        const std::size_t rowBytes = std::size_t(source.stride);
        // Source and destination share the stride and keep the top row first, so each band's rows
        // form one contiguous block and one memcpy.
        ForEachRowBand(0, source.height, bytes, [&](int first, int last) {
            std::memcpy(memory.data() + std::ptrdiff_t(first) * rowBytes, source.row(first),
                        rowBytes * std::size_t(last - first));
        });
    }
    TakeLoadedPixels(std::move(memory), bitmap.Width(), bitmap.Height(), bitmap);
}

void TfcBitmap::TakeFromBitmap(TBitmap&& bitmap) {
    const int width = bitmap.Width(), height = bitmap.Height();
    // The size is read before TakePixels, which leaves the bitmap empty.
    TakeLoadedPixels(bitmap.TakePixels(), width, height, bitmap);
}

void TfcBitmap::TakeLoadedPixels(PixelMemory memory, int width, int height, const TBitmap& source) {
    Clear();
    memory_ = std::move(memory);
    // Empty memory forces a 0 x 0 size, so the layout fields stay consistent with no pixels.
    width_ = memory_.empty() ? 0 : width;
    height_ = memory_.empty() ? 0 : height;
    BuildScanLines();
    pixelFormat_ = RecordedFormat(source);
    const std::vector<TRGBQuad>& table = source.ColorTable();
    // Only as many entries as fit into 256 are copied; any entries beyond the source table keep
    // their previous values.
    std::copy_n(table.begin(), std::min<std::size_t>(table.size(), colorTable_.size()), colorTable_.begin());
}

void TfcBitmap::LoadFromGraphic(TGraphic& graphic) {
    TBitmap bitmap;
    bitmap.SetSize(graphic.Width(), graphic.Height());
    // Drawing renders any kind of graphic into a platform bitmap of the same size, which is then
    // loaded like any other bitmap.
    bitmap.Canvas().Draw(0, 0, graphic);
    LoadFromBitmap(bitmap);
}

void TfcBitmap::AssignGraphic(const TGraphic& graphic) {
    TBitmap bitmap;
    bitmap.Assign(&graphic);
    LoadFromBitmap(bitmap);
}

void TfcBitmap::LoadFromMemory(const std::uint8_t* bits, std::int64_t size, TfcDimensions dimensions) {
    const std::int64_t bytes = CheckedPictureBytes(dimensions.Width, dimensions.Height);
    // A null pointer is accepted only when nothing is to be copied. Width 10 needs 3 * 10 + 2 = 32
    // bytes per row, so 10 x 2 needs 64 bytes and a size of 60 throws.
    if (size < bytes || (bytes > 0 && !bits))
        throw EInvalidOperation("A memory image of " + std::to_string(size) + " bytes is too small for " +
                                std::to_string(dimensions.Width) + " x " + std::to_string(dimensions.Height) +
                                " pixels.");
    Clear();
    try {
        // Clear leaves the memory image in place, so RestoreFromMemory can pass it as bits and it
        // is still readable here.
        memory_ = PictureMemory(dimensions.Width, dimensions.Height);
    } catch (const EOutOfResources&) {
        BuildScanLines();  // empty, and the change is sent
        throw;
    }
    width_ = memory_.empty() ? 0 : dimensions.Width;
    height_ = memory_.empty() ? 0 : dimensions.Height;
    if (!memory_.empty()) std::memcpy(memory_.data(), bits, std::size_t(bytes));
    BuildScanLines();
}

void TfcBitmap::SaveToBitmap(TBitmap& bitmap) const {
    bitmap.SetPixelFormat(pixelFormat_);
    bitmap.SetSize(width_, height_);
    bitmap.SetColorTable(colorTable_.data(), int(colorTable_.size()));
    // drawingToBitmap_ stays set while this buffer's Draw runs, and is reset even if the draw
    // throws.
    FlagScope drawing(drawingToBitmap_);
    bitmap.Canvas().Draw(0, 0, *this);
}

PixelMemory TfcBitmap::TakePixels() {
    PixelMemory memory = std::move(memory_);
    Clear();
    return memory;
}

void TfcBitmap::SwapPicture(TfcBitmap& other) {
    if (&other == this) return;
    // The cached canvas, mask and palette belong to the old pixels, so both sides drop them before
    // anything is exchanged.
    for (TfcBitmap* bitmap : {this, &other}) {
        bitmap->canvas_.Detach();
        bitmap->maskBitmap_.reset();
        bitmap->palette_.reset();
    }
    std::swap(memory_, other.memory_);
    std::swap(width_, other.width_);
    std::swap(height_, other.height_);
    std::swap(smoothStretching_, other.smoothStretching_);
    std::swap(transparentColor_, other.transparentColor_);
    std::swap(pixelFormat_, other.pixelFormat_);
    std::swap(colorTable_, other.colorTable_);
    std::swap(respectPalette_, other.respectPalette_);
    // Transparency is exchanged through the setters rather than a plain swap, so each side's
    // SetTransparent runs.
    const bool transparent = Transparent();
    SetTransparent(other.Transparent());
    other.SetTransparent(transparent);
    BuildScanLines();
    // Each buffer rebuilds its rows for the memory it now holds and sends its own change.
    other.BuildScanLines();
}

void TfcBitmap::SaveToMemory() {
    FreeMemoryImage();
    // An empty buffer saves a zero-length image, which HasMemoryImage then reports as absent.
    memoryImage_ = std::make_unique<std::uint8_t[]>(std::size_t(imageSize_));
    if (imageSize_ > 0) std::memcpy(memoryImage_.get(), bits_, std::size_t(imageSize_));
    memoryImageSize_ = imageSize_;
    memoryImageDimensions_ = {width_, height_};
    Clear();
}

void TfcBitmap::RestoreFromMemory() {
    // With no saved image, or a saved image of 0 bytes, the buffer is left as it is.
    if (!HasMemoryImage()) return;
    LoadFromMemory(memoryImage_.get(), memoryImageSize_, memoryImageDimensions_);
    FreeMemoryImage();
}

void TfcBitmap::FreeMemoryImage() {
    memoryImage_.reset();
    memoryImageSize_ = 0;
    memoryImageDimensions_ = {};
}

// ---- Streams ----------------------------------------------------------------

void TfcBitmap::LoadFromStream(std::istream& stream) {
    TBitmap bitmap;
    bitmap.LoadFromStream(stream);
    TakeFromBitmap(std::move(bitmap));
}

void TfcBitmap::SaveToStream(std::ostream& stream) const {
    // At 24 bits, without a palette display, going through a platform bitmap is a plain
    // copy of the pixels: write them straight from this buffer.
    const bool plainCopy = pixelFormat_ == TPixelFormat::pf24bit || pixelFormat_ == TPixelFormat::pfDevice;
    // Displays of 8 bits or fewer and empty buffers still go through a platform bitmap.
    if (plainCopy && DisplayBitsPerPixel() > 8 && !Empty()) {
        WriteBmp(stream, BmpPicture{Surface(), pixelFormat_, 24, nullptr});
        return;
    }
    TBitmap bitmap;
    SaveToBitmap(bitmap);
    bitmap.SaveToStream(stream);
}

// ---- Assignment -------------------------------------------------------------

void TfcBitmap::Assign(const TPersistent* source) {
    const auto* bitmap = dynamic_cast<const TBitmap*>(source);
    if (bitmap && !bitmap->Empty()) {
        pixelFormat_ = bitmap->PixelFormat();
        LoadFromBitmap(*bitmap);
        SetTransparent(bitmap->Transparent());
    } else if (!source || bitmap) {
        Clear();
        Changed(this);
    } else if (const auto* graphic = dynamic_cast<const TGraphic*>(source);
               graphic && !dynamic_cast<const TfcBitmap*>(source)) {
        AssignGraphic(*graphic);
    } else {
        TGraphic::Assign(source);
    }
}

void TfcBitmap::AssignTo(TPersistent& dest) const {
    if (auto* bitmap = dynamic_cast<TBitmap*>(&dest)) {
        bitmap->SetPixelFormat(pixelFormat_);
        SaveToBitmap(*bitmap);
        bitmap->SetTransparent(Transparent());
        bitmap->SetTransparentColor(transparentColor_);
        return;
    }
    auto* target = dynamic_cast<TfcBitmap*>(&dest);
    if (!target) {
        TGraphic::AssignTo(dest);
        return;
    }
    // Assigning a buffer to itself returns early without sending a change.
    if (target == this) return;
    if (Empty()) {
        target->Clear();
        target->Changed(target);
        return;
    }
    {
        // The target's notifications are held during layout and copy, so observers see one change
        // for the finished picture.
        FlagScope assigning(target->assigning_);
        target->TakeLayoutOf(*this);
        if (!target->Empty()) std::memcpy(target->bits_, bits_, std::size_t(imageSize_));
    }
    target->Changed(target);
}

void TfcBitmap::TakeLayoutOf(const TfcBitmap& source) {
    respectPalette_ = source.respectPalette_;
    // SetSize, whose white the copy overwrites (padding included).
    AllocatePicture(source.width_, source.height_);
    SetTransparent(source.Transparent());
    smoothStretching_ = source.smoothStretching_;
    transparentColor_ = source.transparentColor_;
    pixelFormat_ = source.pixelFormat_;
    // Here the whole 256-entry table is copied, unlike the partial copy made when loading a
    // platform bitmap.
    colorTable_ = source.colorTable_;
}

void TfcBitmap::AssignLayout(const TfcBitmap& source) {
    if (&source == this) return;
    if (source.Empty()) {
        Clear();
    } else {
        FlagScope assigning(assigning_);
        TakeLayoutOf(source);
    }
    Changed(this);
}

void TfcBitmap::CopyPixelsFrom(const TfcBitmap& source) {
    if (&source == this) return;
    // Equal sizes give equal bytes per row, so the same offsets address the same rows in both
    // buffers, padding included.
    if (source.width_ != width_ || source.height_ != height_)
        throw EInvalidOperation("Only a picture of the same size can be copied in.");
    const std::size_t rowBytes = std::size_t(bytesPerRow_);
    // The pixel band helper is given the full height and the image size, and each band copies its
    // rows as one block.
    ForEachPixelRowBand(height_, imageSize_, [&](int first, int last) {
        std::memcpy(bits_ + std::ptrdiff_t(first) * bytesPerRow_,
                    source.bits_ + std::ptrdiff_t(first) * bytesPerRow_,
                    rowBytes * std::size_t(last - first));
    });
}

}  // namespace pixmerge
