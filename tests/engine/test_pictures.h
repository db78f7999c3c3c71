#pragma once
// Helpers shared by the engine tests: pictures written as rows of 0xRRGGBB
// values, a counter of change notifications, a tiny graphic kind of the tests'
// own, a scratch folder and a guard for the emulated display depth.

#include "engine/bitmap.h"
#include "engine/canvas.h"
#include "engine/errors.h"
#include "engine/fc_bitmap.h"
#include "tests/support/display_depth.h"
#include "tests/support/scratch_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <istream>
#include <memory>
#include <ostream>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

namespace pixmerge {

// Lets failure messages show rectangles as Rect(left, top, right, bottom).
inline void PrintTo(const TRect& rect, std::ostream* out) {
    *out << "Rect(" << rect.Left << ", " << rect.Top << ", " << rect.Right << ", " << rect.Bottom << ")";
}

}  // namespace pixmerge

namespace pixmerge::test {

// A picture as rows of 0xRRGGBB values, top row first.
using Rows = std::vector<std::vector<std::uint32_t>>;

inline TfcPixel Px(std::uint32_t rgb) {
    return MakePixel(std::uint8_t(rgb >> 16), std::uint8_t(rgb >> 8), std::uint8_t(rgb));
}
inline std::uint32_t RgbOf(const std::uint8_t* bgr) {
    return std::uint32_t(bgr[2]) << 16 | std::uint32_t(bgr[1]) << 8 | bgr[0];
}
// The TColor (red in the low byte) of a 0xRRGGBB value.
inline TColor ColorOf(std::uint32_t rgb) {
    return RGB(int(rgb >> 16), int(rgb >> 8 & 0xFF), int(rgb & 0xFF));
}

inline Rows Solid(int width, int height, std::uint32_t rgb) {
    return Rows(std::size_t(height), std::vector<std::uint32_t>(std::size_t(width), rgb));
}

// What lies on a canvas before drawing: every pixel different, and red 0xEE, which no
// picture drawn in the tests has.
inline Rows Background(int width, int height) {
    Rows rows = Solid(width, height, 0);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            rows[std::size_t(y)][std::size_t(x)] = 0xEE0000u | std::uint32_t(y) << 8 | std::uint32_t(x);
    return rows;
}

// Whether every row's padding bytes are 0.
inline bool PaddingIsZero(const TfcBitmap& bitmap) {
    for (int y = 0; y < bitmap.Height(); ++y) {
        const std::uint8_t* row = bitmap.Bits() + std::ptrdiff_t(y) * bitmap.BytesPerRow();
        if (!std::all_of(row + 3 * bitmap.Width(), row + bitmap.BytesPerRow(), [](auto b) { return b == 0; }))
            return false;
    }
    return true;
}

// Writes the rows into a surface of their size.
inline void Paint(const TPixelSurface& surface, const Rows& rows) {
    for (int y = 0; y < surface.height; ++y)
        for (int x = 0; x < surface.width; ++x) {
            const TfcPixel p = Px(rows[std::size_t(y)][std::size_t(x)]);
            std::uint8_t* d = surface.row(y) + 3 * x;
            d[0] = p.Blue;
            d[1] = p.Green;
            d[2] = p.Red;
        }
}

inline Rows Read(const TPixelSurface& surface) {
    Rows rows(std::size_t(surface.height), std::vector<std::uint32_t>(std::size_t(surface.width)));
    for (int y = 0; y < surface.height; ++y)
        for (int x = 0; x < surface.width; ++x)
            rows[std::size_t(y)][std::size_t(x)] = RgbOf(surface.row(y) + 3 * x);
    return rows;
}

inline int WidthOf(const Rows& rows) {
    return rows.empty() ? 0 : int(rows[0].size());
}
inline int HeightOf(const Rows& rows) {
    return int(rows.size());
}

// Sizes the picture to the rows and writes them.
inline void SetPicture(TfcBitmap& bitmap, const Rows& rows) {
    bitmap.SetSize(WidthOf(rows), HeightOf(rows));
    Paint(bitmap.Surface(), rows);
}
inline void SetPicture(TBitmap& bitmap, const Rows& rows) {
    bitmap.SetSize(WidthOf(rows), HeightOf(rows));
    Paint(bitmap.Surface(), rows);
}
inline Rows Read(const TfcBitmap& bitmap) {
    return Read(bitmap.Surface());
}
inline Rows Read(const TBitmap& bitmap) {
    return Read(bitmap.Surface());
}

// Counts a buffer's change notifications, both its OnChange event and a registered change link.
class Notifications : public TfcChangeLink {
public:
    explicit Notifications(TfcBitmap& bitmap) : bitmap_(bitmap) {
        bitmap_.RegisterChanges(this);
        bitmap_.OnChange = [this](TGraphic* sender) {
            ++events;
            eventSender = sender;
        };
    }
    ~Notifications() override {
        bitmap_.UnRegisterChanges(this);
        bitmap_.OnChange = nullptr;
    }
    void Change() override { ++links; }
    void Reset() { links = events = 0; }

    int links = 0;
    int events = 0;
    TGraphic* eventSender = nullptr;

private:
    TfcBitmap& bitmap_;
};

// A graphic kind of the tests' own: a solid colour of some size, stored as the
// text "swatch W H RRGGBB". It assigns itself to a TBitmap only when
// assignsToBitmap is set, and its save fails after writing when failSave is set.
class TSwatch : public TGraphic {
public:
    TSwatch() = default;
    TSwatch(int width, int height, std::uint32_t rgb) : width_(width), height_(height), rgb_(rgb) {}
    std::string ClassName() const override { return "TSwatch"; }
    std::unique_ptr<TGraphic> CreateNew() const override { return std::make_unique<TSwatch>(); }

    bool Empty() const override { return width_ == 0 || height_ == 0; }
    int Width() const override { return width_; }
    int Height() const override { return height_; }
    void SetWidth(int value) override {
        width_ = value;
        Changed(this);
    }
    void SetHeight(int value) override {
        height_ = value;
        Changed(this);
    }
    std::uint32_t Rgb() const { return rgb_; }

    void Draw(TCanvas& canvas, const TRect& rect) const override {
        const TColor previous = canvas.BrushColor();
        canvas.SetBrushColor(ColorOf(rgb_));
        canvas.FillRect(rect);
        canvas.SetBrushColor(previous);
    }
    void LoadFromStream(std::istream& stream) override {
        std::string tag;
        stream >> tag >> width_ >> height_ >> std::hex >> rgb_ >> std::dec;
        if (!stream || tag != "swatch") throw EInvalidGraphic("not a swatch");
        Changed(this);
    }
    void SaveToStream(std::ostream& stream) const override {
        stream << "swatch " << width_ << ' ' << height_ << ' ' << std::hex << rgb_ << std::dec;
        if (failSave) throw EInvalidGraphic("the disk is full");
    }
    void Assign(const TPersistent* source) override {
        if (const auto* swatch = dynamic_cast<const TSwatch*>(source)) {
            width_ = swatch->width_;
            height_ = swatch->height_;
            rgb_ = swatch->rgb_;
            Changed(this);
            return;
        }
        TGraphic::Assign(source);
    }

    bool assignsToBitmap = false;
    bool failSave = false;

protected:
    void AssignTo(TPersistent& dest) const override {
        if (auto* bitmap = dynamic_cast<TBitmap*>(&dest); bitmap && assignsToBitmap) {
            bitmap->SetSize(width_, height_);
            Draw(bitmap->Canvas(), Rect(0, 0, width_, height_));
            return;
        }
        TGraphic::AssignTo(dest);
    }

private:
    int width_ = 0;
    int height_ = 0;
    std::uint32_t rgb_ = 0;
};

}  // namespace pixmerge::test
