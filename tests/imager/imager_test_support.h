#pragma once
// Helpers shared by the imager tests: what a picture looks like placed,
// stretched or tiled (rows of 0xRRGGBB, as in the engine tests), a picture set
// from rows, and a graphic of the tests' own that records where it is drawn
// and can be told to fail.

#include "tests/engine/test_pictures.h"

#include "engine/bitmap.h"
#include "engine/errors.h"
#include "engine/graphic.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace pixmerge::test {

// The canvas rows with the picture placed at (left, top), clipped.
inline Rows Place(Rows canvas, const Rows& picture, int left, int top) {
    for (int y = 0; y < HeightOf(picture); ++y)
        for (int x = 0; x < WidthOf(picture); ++x) {
            const int cx = left + x, cy = top + y;
            if (cx < 0 || cy < 0 || cx >= WidthOf(canvas) || cy >= HeightOf(canvas)) continue;
            canvas[std::size_t(cy)][std::size_t(cx)] = picture[std::size_t(y)][std::size_t(x)];
        }
    return canvas;
}

// Plain stretch: target pixel (i, j) takes source pixel (i * W / Tw, j * H / Th), rounded down.
inline Rows PlainStretch(const Rows& source, int width, int height) {
    const int w = WidthOf(source), h = HeightOf(source);
    Rows out = Solid(width, height, 0);
    for (int j = 0; j < height; ++j)
        for (int i = 0; i < width; ++i)
            out[std::size_t(j)][std::size_t(i)] =
                source[std::size_t(j * h / height)][std::size_t(i * w / width)];
    return out;
}

// The picture repeated from the top-left corner, cut at the right and bottom edges.
inline Rows Tile(const Rows& source, int width, int height) {
    Rows out = Solid(width, height, 0);
    for (int j = 0; j < height; ++j)
        for (int i = 0; i < width; ++i)
            out[std::size_t(j)][std::size_t(i)] =
                source[std::size_t(j % HeightOf(source))][std::size_t(i % WidthOf(source))];
    return out;
}

// Gives the picture a platform bitmap of the rows.
inline void SetPictureRows(TPicture& picture, const Rows& rows) {
    TBitmap bitmap;
    SetPicture(bitmap, rows);
    picture.SetGraphic(&bitmap);
}

// A solid colour that logs every rectangle it is drawn into and, when failDraw is
// set, throws instead of drawing. Copies share the log and the flag.
class TProbeGraphic : public TGraphic {
public:
    TProbeGraphic() = default;
    TProbeGraphic(int width, int height, std::uint32_t rgb, std::vector<TRect>* draws = nullptr)
        : width_(width), height_(height), rgb_(rgb), draws_(draws) {}
    std::string ClassName() const override { return "TProbeGraphic"; }
    std::unique_ptr<TGraphic> CreateNew() const override { return std::make_unique<TProbeGraphic>(); }

    bool Empty() const override { return width_ == 0 || height_ == 0; }
    int Width() const override { return width_; }
    int Height() const override { return height_; }
    void SetWidth(int value) override { width_ = value; }
    void SetHeight(int value) override { height_ = value; }

    void Draw(TCanvas& canvas, const TRect& rect) const override {
        if (draws_) draws_->push_back(rect);
        if (failDraw) throw EInvalidGraphic("The probe cannot be drawn.");
        const TColor previous = canvas.BrushColor();
        canvas.SetBrushColor(ColorOf(rgb_));
        canvas.FillRect(rect);
        canvas.SetBrushColor(previous);
    }
    void LoadFromStream(std::istream&) override { throw EInvalidGraphic("The probe cannot be read."); }
    void SaveToStream(std::ostream&) const override {}

    void Assign(const TPersistent* source) override {
        if (const auto* probe = dynamic_cast<const TProbeGraphic*>(source)) {
            width_ = probe->width_;
            height_ = probe->height_;
            rgb_ = probe->rgb_;
            draws_ = probe->draws_;
            failDraw = probe->failDraw;
            return;
        }
        TGraphic::Assign(source);
    }

    bool failDraw = false;

protected:
    // A platform bitmap takes the probe by having it draw itself.
    void AssignTo(TPersistent& dest) const override {
        if (auto* bitmap = dynamic_cast<TBitmap*>(&dest)) {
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
    std::vector<TRect>* draws_ = nullptr;
};

}  // namespace pixmerge::test
