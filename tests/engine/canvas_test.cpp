// TCanvas over a 24-bit surface: blits and their raster operations, clipping,
// the plain stretch's sampling rule, FillRect, the masked blit and the emulated
// palette display.

#include "engine/canvas.h"

#include "engine/graphic.h"
#include "test_pictures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace pixmerge {
namespace {

using test::Background;
using test::Read;
using test::Rows;
using test::Solid;

// Tests TCanvas by drawing onto a Surface, which owns a byte buffer with guard bytes after each
// row's pixels. CanvasOn wraps such a surface in an attached canvas and collects every area the
// canvas reports as changed. Each test builds its expected Rows with its own small model of the
// drawing rule, then compares it with what Pixels reads back. Where the model covers clipping, the
// test also checks that the guard bytes are unchanged.
constexpr std::uint8_t kGuard = 0xA5;

// A surface of its own whose rows are longer than its pixels: the bytes after
// the pixels hold a guard value that no drawing may touch.
class Surface {
public:
    // The stride adds extraBytes to three bytes per pixel, so with width 4 and the default 5 the
    // stride is 17 and bytes 12 to 16 of each row are guards. The whole buffer starts as kGuard,
    // so any byte that Paint does not write keeps the guard value.
    explicit Surface(const Rows& rows, int extraBytes = 5)
        : width_(test::WidthOf(rows)),
          height_(test::HeightOf(rows)),
          stride_(3 * width_ + extraBytes),
          bytes_(std::size_t(stride_) * std::size_t(height_), kGuard) {
        test::Paint(Get(), rows);
    }
    // The const_cast lets even a const Surface hand out a writable view. Every call gives a view
    // over the same bytes, so a canvas attached to a surface and a source taken from that surface
    // alias each other.
    TPixelSurface Get() const { return {const_cast<std::uint8_t*>(bytes_.data()), width_, height_, stride_}; }
    Rows Pixels() const { return Read(Get()); }
    // Only the bytes from 3 * width_ to the end of each row are checked; the pixel bytes
    // themselves may change freely.
    bool GuardsIntact() const {
        for (int y = 0; y < height_; ++y)
            for (int i = 3 * width_; i < stride_; ++i)
                if (bytes_[std::size_t(y) * stride_ + i] != kGuard) return false;
        return true;
    }

private:
    int width_, height_, stride_;
    std::vector<std::uint8_t> bytes_;
};

// Every pixel different; red below 0xEE.
Rows Pattern(int width, int height) {
    // For x = 1, y = 2 the pixel is red 0x20, green 0x60 and blue 1 * 7 + 2 = 9, so 0x206009. Red
    // stays below 0xEE only up to width 14, and green fits a byte only up to height 7.
    Rows rows = Solid(width, height, 0);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            rows[std::size_t(y)][std::size_t(x)] = std::uint32_t(0x10 * (x + 1)) << 16 |
                                                   std::uint32_t(0x20 * (y + 1)) << 8 |
                                                   std::uint32_t(x * 7 + y);
    return rows;
}

// 0xRRGGBB of an RGB TColor.
std::uint32_t RgbOfColor(TColor color) {
    return std::uint32_t(RedOf(color)) << 16 | std::uint32_t(GreenOf(color)) << 8 | BlueOf(color);
}

// The bounds are half-open: a pixel at x equal to the width is outside.
bool Inside(int x, int y, const Rows& rows) {
    return x >= 0 && y >= 0 && x < test::WidthOf(rows) && y < test::HeightOf(rows);
}

// A canvas over a surface that records the areas it reports as changed.
struct CanvasOn {
    explicit CanvasOn(const Rows& rows) : surface(rows) {
        canvas.Attach(surface.Get());
        // The handler is set after Attach, so only reports from later drawing land in areas. The
        // lambda captures this, so a CanvasOn must stay where it was built.
        canvas.OnAreaChanged = [this](const TRect& area) { areas.push_back(area); };
    }
    Surface surface;
    TCanvas canvas;
    std::vector<TRect> areas;
};

// ---- BitBlt ---------------------------------------------------------------------

TEST(TCanvasBitBlt, CopiesTheOverlapOfTargetAndSourceAndReportsIt) {
    const Rows source = Pattern(4, 3);
    struct Case {
        const char* name;
        int x, y, width, height, sourceX, sourceY;
    };
    const Case cases[] = {
        {"inside", 1, 1, 3, 2, 0, 0},
        {"from inside the source", 0, 0, 2, 2, 2, 1},
        {"over the top-left edge", -2, -1, 4, 3, 0, 0},
        {"over the bottom-right edge", 4, 3, 4, 3, 0, 0},
        {"past the source's edge", 0, 0, 4, 3, 2, 1},
        {"from before the source", 2, 2, 4, 3, -1, -1},
        {"outside the target", 7, 0, 2, 2, 0, 0},
        {"no width", 1, 1, 0, 2, 0, 0},
    };
    // Each case gets a fresh source and target, so nothing drawn in one case leaks into the next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Surface from(source);
        CanvasOn target(Background(6, 5));
        target.canvas.BitBlt(c.x, c.y, c.width, c.height, from.Get(), c.sourceX, c.sourceY);

        Rows expected = Background(6, 5);
        std::optional<TRect> changed;
        // The model walks the requested rect and skips pixels that fall outside either the target
        // or the source. For "over the top-left edge", target pixels x 0..1 and y 0..1 receive
        // source x 2..3 and y 1..2, giving Rect(0, 0, 2, 2).
        for (int y = c.y; y < c.y + c.height; ++y)
            for (int x = c.x; x < c.x + c.width; ++x) {
                const int sx = c.sourceX + x - c.x, sy = c.sourceY + y - c.y;
                if (!Inside(x, y, expected) || !Inside(sx, sy, source)) continue;
                expected[std::size_t(y)][std::size_t(x)] = source[std::size_t(sy)][std::size_t(sx)];
                // The first copied pixel seeds the bounding box, and the union on the next
                // statement grows it to cover every later pixel.
                if (!changed) changed = Rect(x, y, x + 1, y + 1);
                changed = Rect(std::min(changed->Left, x), std::min(changed->Top, y),
                               std::max(changed->Right, x + 1), std::max(changed->Bottom, y + 1));
            }
        EXPECT_EQ(target.surface.Pixels(), expected);
        EXPECT_TRUE(target.surface.GuardsIntact());
        // A blit that copies nothing must report no area, and one that copies something must
        // report exactly one. ASSERT stops the case before areas[0] is read when the count is
        // wrong.
        ASSERT_EQ(target.areas.size(), changed ? 1u : 0u);
        if (changed) {
            EXPECT_EQ(target.areas[0], *changed);
        }
    }
}

TEST(TCanvasBitBlt, RasterOperationsCombineTheBytes) {
    struct Case {
        TRasterOp op;
        std::uint32_t result;
    };
    // Per byte, SrcInvert XORs source and destination, for example 0xF0 ^ 0xAA = 0x5A.
    // DstAndNotSrc keeps destination bits not set in the source, for example 0xF0 & ~0xAA = 0x50.
    const std::uint32_t dest = 0x0F3CF0, source = 0xFF00AA;
    for (const Case c : {Case{TRasterOp::SrcCopy, 0xFF00AA}, Case{TRasterOp::SrcInvert, 0xF03C5A},
                         Case{TRasterOp::DstAndNotSrc, 0x003C50}}) {
        SCOPED_TRACE(std::to_string(std::uint32_t(c.op)));
        // The second pixel in each row is different, so it shows whether a blit of width 1 touches
        // only the first pixel.
        Surface from({{source, 0x123456}});
        CanvasOn target({{dest, 0x654321}});
        target.canvas.BitBlt(0, 0, 1, 1, from.Get(), 0, 0, c.op);
        EXPECT_EQ(target.surface.Pixels(), (Rows{{c.result, 0x654321}}));
    }
}

TEST(TCanvasBitBlt, OverlappingCopyWithinOneSurfaceReadsTheOriginalPixels) {
    struct Case {
        const char* name;
        int dx, dy;
    };
    for (const Case c : {Case{"down", 0, 1}, Case{"up", 0, -1}, Case{"right", 1, 0}, Case{"left", -1, 0},
                         Case{"down and right, past the edge", 2, 1}}) {
        SCOPED_TRACE(c.name);
        const Rows original = Pattern(5, 4);
        CanvasOn target(original);
        // Source and target are the same bytes. Because the expected rows come from an untouched
        // copy, the blit must give the result of reading every source pixel before writing any. In
        // the last case the moved block spans x 3..5, and column 5 falls past the right edge.
        target.canvas.BitBlt(1 + c.dx, 1 + c.dy, 3, 2, target.surface.Get(), 1, 1);
        Rows expected = original;
        for (int y = 1; y < 3; ++y)
            for (int x = 1; x < 4; ++x)
                if (Inside(x + c.dx, y + c.dy, original)) expected[y + c.dy][x + c.dx] = original[y][x];
        EXPECT_EQ(target.surface.Pixels(), expected);
    }
}

// ---- StretchBlt ---------------------------------------------------------------------

TEST(TCanvasStretchBlt, EachTargetPixelTakesTheSourcePixelAtTheRoundedDownPosition) {
    const Rows source = Pattern(5, 3);
    struct Case {
        const char* name;
        TRect dest;
        TRect from;
    };
    const Case cases[] = {
        {"enlarge", Rect(0, 0, 7, 4), Rect(0, 0, 5, 3)},
        {"shrink", Rect(1, 1, 3, 3), Rect(0, 0, 5, 3)},
        {"wider and lower", Rect(0, 1, 8, 3), Rect(0, 0, 5, 3)},
        {"part of the source", Rect(0, 0, 6, 5), Rect(1, 1, 4, 3)},
        {"over the target's edges", Rect(-2, -1, 6, 4), Rect(0, 0, 5, 3)},
        {"to the right of the target", Rect(5, 2, 11, 7), Rect(0, 0, 5, 3)},
        {"empty target rect", Rect(2, 2, 2, 4), Rect(0, 0, 5, 3)},
        // Unscaled widths copy runs of a row, except where columns are clamped to the source.
        {"unscaled over the left edge", Rect(-2, 0, 3, 3), Rect(0, 0, 5, 3)},
        {"unscaled part of the source", Rect(1, 1, 4, 5), Rect(1, 0, 4, 3)},
        {"unscaled beyond the source", Rect(0, 0, 5, 3), Rect(2, 0, 7, 3)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Surface from(source);
        CanvasOn target(Background(7, 5));
        target.canvas.StretchBlt(c.dest, from.Get(), c.from);

        Rows expected = Background(7, 5);
        for (int y = c.dest.Top; y < c.dest.Bottom; ++y)
            for (int x = c.dest.Left; x < c.dest.Right; ++x) {
                // An empty target rect never reaches the divisions below, because its x loop body
                // does not run.
                if (!Inside(x, y, expected)) continue;
                // The source column is rounded down by integer division: enlarging 5 to 7, x = 6
                // gives 30 / 7 = 4. Off-target columns still use up positions, so with Left -2 and
                // width 8 the first visible column samples 10 / 8 = 1. The clamp to column 4, the
                // source's last, only matters for "unscaled beyond the source".
                const int sx = std::min(c.from.Left + (x - c.dest.Left) * c.from.Width() / c.dest.Width(), 4);
                const int sy = c.from.Top + (y - c.dest.Top) * c.from.Height() / c.dest.Height();
                expected[std::size_t(y)][std::size_t(x)] = source[std::size_t(sy)][std::size_t(sx)];
            }
        EXPECT_EQ(target.surface.Pixels(), expected);
        EXPECT_TRUE(target.surface.GuardsIntact());
    }
}

// ---- FillRect ------------------------------------------------------------------------

TEST(TCanvasFillRect, FillsTheClippedRectWithTheBrushColour) {
    struct Case {
        const char* name;
        TRect rect;
        // When this is empty the test never sets a brush, which checks the default brush of a new
        // canvas.
        std::optional<TColor> brush;  // none: the new canvas's brush
        std::uint32_t rgb;
    };
    const Case cases[] = {
        {"inside", Rect(1, 1, 3, 3), test::ColorOf(0x123456), 0x123456},
        {"default brush is white", Rect(0, 0, 2, 1), std::nullopt, 0xFFFFFF},
        {"over the top-left edge", Rect(-1, -2, 2, 2), test::ColorOf(0x0A0B0C), 0x0A0B0C},
        {"over the bottom-right edge", Rect(3, 2, 9, 9), test::ColorOf(0x0A0B0C), 0x0A0B0C},
        {"system colour, resolved", Rect(0, 0, 5, 4), clHighlight, RgbOfColor(ColorToRGB(clHighlight))},
        {"outside", Rect(6, 0, 8, 2), test::ColorOf(0x0A0B0C), 0x0A0B0C},
        {"empty", Rect(2, 2, 2, 3), test::ColorOf(0x0A0B0C), 0x0A0B0C},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CanvasOn target(Background(5, 4));
        if (c.brush) target.canvas.SetBrushColor(*c.brush);
        target.canvas.FillRect(c.rect);

        Rows expected = Background(5, 4);
        // Clamping to the 5 by 4 surface reproduces the clipping; empty or outside rects leave
        // both loops with nothing to do.
        for (int y = std::max(c.rect.Top, 0); y < std::min(c.rect.Bottom, 4); ++y)
            for (int x = std::max(c.rect.Left, 0); x < std::min(c.rect.Right, 5); ++x)
                expected[std::size_t(y)][std::size_t(x)] = c.rgb;
        EXPECT_EQ(target.surface.Pixels(), expected);
        EXPECT_TRUE(target.surface.GuardsIntact());
    }
}

// ---- Graphics on a canvas ----------------------------------------------------------------

// A graphic that records the rectangles it is asked to draw into.
class TRecordingGraphic : public TGraphic {
public:
    std::string ClassName() const override { return "TRecordingGraphic"; }
    std::unique_ptr<TGraphic> CreateNew() const override { return std::make_unique<TRecordingGraphic>(); }
    bool Empty() const override { return false; }
    int Width() const override { return 3; }
    int Height() const override { return 2; }
    void SetWidth(int) override {}
    void SetHeight(int) override {}
    // The canvas address is checked to confirm the canvas passes itself. The rect is recorded
    // through a mutable member because Draw is const.
    void Draw(TCanvas& canvas, const TRect& rect) const override {
        EXPECT_EQ(&canvas, expectedCanvas);
        rects.push_back(rect);
    }
    void LoadFromStream(std::istream&) override {}
    void SaveToStream(std::ostream&) const override {}

    const TCanvas* expectedCanvas = nullptr;
    mutable std::vector<TRect> rects;
};

// No surface is attached, since only the rects handed to the graphic are checked. Draw gives the
// graphic its own 3 by 2 size at the given corner, Rect(4, -1, 7, 1), while StretchDraw passes its
// rect unchanged.
TEST(TCanvas, DrawAndStretchDrawHandTheGraphicItsRect) {
    TCanvas canvas;
    TRecordingGraphic graphic;
    graphic.expectedCanvas = &canvas;
    canvas.Draw(4, -1, graphic);
    canvas.StretchDraw(Rect(1, 2, 9, 7), graphic);
    EXPECT_EQ(graphic.rects, (std::vector<TRect>{Rect(4, -1, 7, 1), Rect(1, 2, 9, 7)}));
}

TEST(TCanvas, CopyRectCopiesOrStretchesFromAnotherCanvas) {
    const Rows source = Pattern(4, 3);
    CanvasOn from(source);

    CanvasOn same(Background(5, 4));
    // Equal sizes copy directly: target (1, 1) receives source (2, 1).
    same.canvas.CopyRect(Rect(1, 1, 3, 3), from.canvas, Rect(2, 1, 4, 3));
    Rows expected = Background(5, 4);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x)
            expected[y + 1][x + 1] = source[y + 1][x + 2];
    EXPECT_EQ(same.surface.Pixels(), expected);

    CanvasOn stretched(Background(5, 4));
    stretched.canvas.CopyRect(Rect(0, 0, 5, 4), from.canvas, Rect(0, 0, 2, 2));
    // Unequal sizes stretch by the same rounding-down rule: x = 3 samples column 3 * 2 / 5 = 1.
    // Every pixel of expected is overwritten here, so the values left over from the first part do
    // not matter.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 5; ++x)
            expected[std::size_t(y)][std::size_t(x)] = source[std::size_t(y * 2 / 4)][std::size_t(x * 2 / 5)];
    EXPECT_EQ(stretched.surface.Pixels(), expected);
}

TEST(TCanvas, WithoutASurfaceDrawsNothing) {
    // This canvas is never attached, so none of the calls below may draw or report.
    TCanvas canvas;
    int reports = 0;
    canvas.OnAreaChanged = [&](const TRect&) { ++reports; };
    Surface picture(Pattern(2, 2));
    canvas.FillRect(Rect(0, 0, 5, 5));
    canvas.BitBlt(0, 0, 2, 2, picture.Get(), 0, 0);
    canvas.StretchBlt(Rect(0, 0, 4, 4), picture.Get(), Rect(0, 0, 2, 2));
    canvas.MaskedBlt(0, 0, picture.Get(), picture.Get());
    EXPECT_EQ(reports, 0);

    // Nor does an empty source.
    CanvasOn target(Background(3, 3));
    // A default TPixelSurface is the empty source.
    target.canvas.BitBlt(0, 0, 2, 2, TPixelSurface{}, 0, 0);
    target.canvas.StretchBlt(Rect(0, 0, 3, 3), TPixelSurface{}, Rect(0, 0, 2, 2));
    EXPECT_EQ(target.surface.Pixels(), Background(3, 3));
    EXPECT_TRUE(target.areas.empty());
}

// ---- Masked blit --------------------------------------------------------------------------

TEST(TCanvasMaskedBlt, DrawsThePictureWhereTheMaskIsWhiteOnly) {
    const Rows picture = Pattern(3, 2);
    // Only an exact 0xFFFFFF mask pixel lets the picture through. At (3, 3) only mask row 0 lands
    // on the surface, and it covers just two columns: column 0 is white and draws at (3, 3), while
    // column 1 is black and leaves (4, 3) unchanged.
    const Rows mask = {{0xFFFFFF, 0x000000, 0xFFFFFF}, {0x000000, 0xFFFFFF, 0xFFFFFF}};
    for (const auto& [x, y] : {std::pair{1, 1}, std::pair{-1, 0}, std::pair{3, 3}}) {
        SCOPED_TRACE(testing::Message() << "at " << x << ", " << y);
        Surface from(picture), masking(mask);
        CanvasOn target(Background(5, 4));
        target.canvas.MaskedBlt(x, y, from.Get(), masking.Get());
        Rows expected = Background(5, 4);
        for (int py = 0; py < 2; ++py)
            for (int px = 0; px < 3; ++px)
                if (Inside(x + px, y + py, expected) && mask[std::size_t(py)][std::size_t(px)] == 0xFFFFFF)
                    expected[y + py][x + px] = picture[std::size_t(py)][std::size_t(px)];
        EXPECT_EQ(target.surface.Pixels(), expected);
        EXPECT_TRUE(target.surface.GuardsIntact());
    }
}

// ---- Palettes ---------------------------------------------------------------------------------

TEST(TCanvasPalette, NearestColourIsBySquaredDistanceAndTheFirstOfEqualsWins) {
    // Index 2 repeats index 0, so an exact match on (10, 0, 0) must return 0, not 2.
    const std::vector<TColor> palette = {RGB(10, 0, 0), RGB(0, 10, 0), RGB(10, 0, 0), RGB(200, 200, 200)};
    EXPECT_EQ(NearestColorIndex(palette, 10, 0, 0), 0);
    // Both of the first two entries are 25 + 25 = 50 away, and the tie goes to the earlier index.
    EXPECT_EQ(NearestColorIndex(palette, 5, 5, 0), 0);
    // Index 1 is 0 + 81 + 1 = 82 away, while index 0 is 100 + 81 + 1 = 182.
    EXPECT_EQ(NearestColorIndex(palette, 0, 9, 1), 1);
    EXPECT_EQ(NearestColorIndex(palette, 150, 150, 150), 3);
    // Both entries are 1 away, so the first one wins.
    EXPECT_EQ(NearestColorIndex({RGB(0, 0, 9), RGB(0, 0, 11)}, 0, 0, 10), 0);
}

TEST(TCanvasPalette, RealizedPaletteOnAPaletteDisplayMapsEveryDrawnPixel) {
    const TLogPalette palette{0x300, {RGB(200, 0, 0), RGB(0, 180, 0), RGB(255, 255, 255)}};
    // Each colour sits nearest to one palette entry: 0xBE140A is 100 + 400 + 100 = 600 from (200,
    // 0, 0).
    const Rows picture = {{0xBE140A, 0x10A020, 0xF0F0F8}};
    const Rows mapped = {{0xC80000, 0x00B400, 0xFFFFFF}};
    struct Case {
        const char* name;
        int displayBits;
        bool realize;
        bool mapsColours;
    };
    // In these cases colours are mapped only after RealizePalette and only on the 8-bit and 1-bit
    // displays.
    const Case cases[] = {
        {"8-bit display", 8, true, true},
        {"1-bit display", 1, true, true},
        {"not realized", 8, false, false},
        {"16-bit display", 16, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::DisplayDepth display(c.displayBits);
        Surface from(picture);
        CanvasOn target(Background(3, 4));
        // SelectPalette returns the palette selected before; a new canvas has none.
        EXPECT_EQ(target.canvas.SelectPalette(&palette), nullptr);
        if (c.realize) target.canvas.RealizePalette();
        target.canvas.BitBlt(0, 0, 3, 1, from.Get(), 0, 0);
        target.canvas.StretchBlt(Rect(0, 1, 3, 2), from.Get(), Rect(0, 0, 3, 1));
        target.canvas.SetBrushColor(test::ColorOf(0x0F9F1F));
        target.canvas.FillRect(Rect(0, 2, 1, 3));

        // Taking the palette out ends the mapping.
        EXPECT_EQ(target.canvas.SelectPalette(nullptr), &palette);
        target.canvas.BitBlt(0, 3, 3, 1, from.Get(), 0, 0);

        const Rows& drawn = c.mapsColours ? mapped : picture;
        Rows expected = Background(3, 4);
        expected[0] = drawn[0];
        expected[1] = drawn[0];
        // The brush 0x0F9F1F is 225 + 441 + 961 = 1627 from (0, 180, 0), nearer than to either
        // other entry.
        expected[2][0] = c.mapsColours ? 0x00B400 : 0x0F9F1F;
        // Row 3 was drawn after the palette was taken out, so it keeps the picture's own colours
        // in every case.
        expected[3] = picture[0];
        EXPECT_EQ(target.surface.Pixels(), expected);
    }
}

}  // namespace
}  // namespace pixmerge
