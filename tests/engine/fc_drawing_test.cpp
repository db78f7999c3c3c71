// TfcBitmap onto a canvas: 1:1 copy, plain and smooth stretching, tiling,
// transparent drawing with the cached mask, Mask, Resize and the palette drawn
// with on displays of 8 bits or fewer.

#include "engine/fc_bitmap.h"

#include "test_pictures.h"

#include <gtest/gtest.h>
#include <omp.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace pixmerge {
namespace {

using test::Background;
using test::Px;
using test::Read;
using test::Rows;
using test::SetPicture;
using test::Solid;

// Odd width, every channel of every pixel distinct.
const Rows kPicture = {
    {0x102030, 0x405060, 0x708090},
    {0xA0B0C0, 0xD0E0F0, 0x123456},
};

// Red 0 -> 255, green 255 -> 0, blue 16 -> 240.
const Rows kRamp = {{0x00FF10, 0xFF00F0}};
// kRamp resampled smoothly to 4 x 1: red 0, 63, 127, 191; green 255, 191, 127, 63; blue 16, 72, 128, 184.
const Rows kRampSmooth4 = {{0x00FF10, 0x3FBF48, 0x7F7F80, 0xBF3FB8}};
// kRamp stretched plainly to 4 x 1.
const Rows kRampPlain4 = {{0x00FF10, 0x00FF10, 0xFF00F0, 0xFF00F0}};

// The canvas rows with the picture placed at (left, top), clipped; pixels equal
// to the key, when there is one, leave the canvas as it was.
Rows Place(Rows canvas, const Rows& picture, int left, int top, std::optional<std::uint32_t> key = {}) {
    for (int y = 0; y < test::HeightOf(picture); ++y)
        for (int x = 0; x < test::WidthOf(picture); ++x) {
            const int cx = left + x, cy = top + y;
            // Each pixel is clipped on its own, so a picture at (-1, -1) or past the right edge
            // keeps only the part that overlaps the canvas, and no row is written out of range.
            if (cx < 0 || cy < 0 || cx >= test::WidthOf(canvas) || cy >= test::HeightOf(canvas)) continue;
            const std::uint32_t pixel = picture[std::size_t(y)][std::size_t(x)];
            // With a key, matching pixels are skipped and the canvas pixel under them survives.
            // Without one, every in-range pixel is written.
            if (key && pixel == *key) continue;
            canvas[std::size_t(cy)][std::size_t(cx)] = pixel;
        }
    return canvas;
}

// Plain stretch: target pixel (i, j) takes source pixel (i * W / Tw, j * H / Th), rounded down.
Rows PlainStretch(const Rows& source, int tw, int th) {
    const int w = test::WidthOf(source), h = test::HeightOf(source);
    Rows out = Solid(tw, th, 0);
    // The 64-bit product keeps large sizes from overflowing int before the division. For example,
    // 3 source columns into 7 give columns 0, 0, 0, 1, 1, 2, 2 for i = 0 to 6.
    for (int j = 0; j < th; ++j)
        for (int i = 0; i < tw; ++i)
            out[std::size_t(j)][std::size_t(i)] =
                source[std::size_t(std::int64_t(j) * h / th)][std::size_t(std::int64_t(i) * w / tw)];
    return out;
}

// The smooth resample written out step by step: 15-bit fixed point positions,
// bilinear weights, unsigned 32-bit channel sums.
Rows SmoothResample(const Rows& source, int tw, int th) {
    const int w = test::WidthOf(source), h = test::HeightOf(source);
    // The step spans only w - 1 source pixels, so positions start on the first pixel and stop
    // short of the last one. For kRamp into 4, xstep is 32768 / 4 = 8192, which puts the targets
    // at 0, 0.25, 0.5 and 0.75 of the way across.
    const std::uint32_t xstep = std::uint32_t((w - 1) * 32768 / tw);
    const std::uint32_t ystep = std::uint32_t((h - 1) * 32768 / th);
    Rows out = Solid(tw, th, 0);
    std::uint32_t fy = 0;
    for (int j = 0; j < th; ++j, fy += ystep) {
        // Since j < th, fy stays below (h - 1) * 32768, so y0 is at most h - 2 whenever h > 1. If
        // h is 1, ystep is 0 and y0 stays 0.
        const int y0 = int(fy >> 15);
        const auto& a = source[std::size_t(y0)];
        // The lower row falls back to the upper one only for a one-row source, where there is no
        // row below and wy is always 0.
        const auto& b = y0 < h - 1 ? source[std::size_t(y0) + 1] : a;
        // wy is the 15-bit fraction of the row position and iwy its complement, so the two always
        // sum to 32768.
        const std::uint32_t wy = fy & 0x7FFF, iwy = 32768 - wy;
        std::uint32_t fx = 0;
        for (int i = 0; i < tw; ++i, fx += xstep) {
            const int x0 = int(fx >> 15);
            const int x1 = x0 < w - 1 ? x0 + 1 : x0;
            const std::uint32_t wx = fx & 0x7FFF;
            // Each right weight is rounded down and its left weight is taken as the remainder. The
            // top pair then sums exactly to iwy, the bottom pair to wy, and all four to 32768.
            // Example: wx 8192 with wy 0 gives top weights 24576 and 8192.
            const std::uint32_t topRight = (wx * iwy) >> 15, topLeft = iwy - topRight;
            const std::uint32_t bottomRight = (wx * wy) >> 15, bottomLeft = wy - bottomRight;
            std::uint32_t pixel = 0;
            // Shifts 0, 8 and 16 handle blue, green and red, and the top byte of the result stays
            // zero.
            for (int shift = 0; shift <= 16; shift += 8) {
                const auto channel = [shift](std::uint32_t rgb) { return (rgb >> shift) & 0xFF; };
                // A channel is at most 255 and the weights sum to 32768, so the sum stays below
                // 2^23 and the shifted value never exceeds 255 or carries into the next channel.
                // For kRamp's red at wx 8192: (0 * 24576 + 255 * 8192) >> 15 = 63.
                const std::uint32_t value =
                    (channel(a[std::size_t(x0)]) * topLeft + channel(a[std::size_t(x1)]) * topRight +
                     channel(b[std::size_t(x0)]) * bottomLeft + channel(b[std::size_t(x1)]) * bottomRight) >>
                    15;
                pixel |= value << shift;
            }
            out[std::size_t(j)][std::size_t(i)] = pixel;
        }
    }
    return out;
}

// A picture of the given size with pseudo-random pixels.
Rows Noise(int width, int height, std::uint32_t seed) {
    Rows rows = Solid(width, height, 0);
    for (auto& row : rows)
        for (auto& pixel : row) {
            // This is a linear congruential step, so the same seed always yields the same picture
            // and the expectations are reproducible.
            seed = seed * 1664525u + 1013904223u;
            // Dropping the low 8 bits keeps 24 bits, so the unused top byte of each pixel is zero
            // like the other test pixels.
            pixel = seed >> 8;
        }
    return rows;
}

// A canvas to draw on, holding Background(width, height).
struct Target {
    // The canvas starts as Background, so any pixel a draw leaves alone can be compared against
    // Background(width, height).
    Target(int width, int height) { SetPicture(bitmap, Background(width, height)); }
    TCanvas& Canvas() { return bitmap.Canvas(); }
    Rows Pixels() const { return Read(bitmap); }
    TfcBitmap bitmap;
};

// ---- 1:1 and stretched drawing ----------------------------------------------------

TEST(TfcBitmapDraw, RectOfTheOwnSizeCopiesPixelsOneToOne) {
    TfcBitmap picture;
    SetPicture(picture, kPicture);
    // These positions cover the canvas corner, the interior, off the top-left and past the
    // bottom-right. At (5, 4) on the 6 x 5 canvas, only the picture's top-left pixel lands.
    for (const auto& [left, top] : {std::pair{0, 0}, std::pair{2, 3}, std::pair{-1, -1}, std::pair{5, 4}}) {
        SCOPED_TRACE("at " + std::to_string(left) + ", " + std::to_string(top));
        Target target(6, 5);
        // Bounds gives the picture's own 3 x 2 size, so this draw is a straight copy with no
        // stretching.
        picture.Draw(target.Canvas(), Bounds(left, top, 3, 2));
        EXPECT_EQ(target.Pixels(), Place(Background(6, 5), kPicture, left, top));

        Target viaCanvas(6, 5);
        // Drawing at a point through the canvas must produce exactly what the same-sized rect draw
        // produced.
        viaCanvas.Canvas().Draw(left, top, picture);
        EXPECT_EQ(viaCanvas.Pixels(), target.Pixels());
    }
}

TEST(TfcBitmapDraw, RectOfAnotherSizeStretchesPlainlyOrSmoothly) {
    struct Case {
        const Rows& source;
        bool smooth;
        TRect rect;
        Rows expected;  // the drawn area
    };
    // Rect takes right and bottom, so Rect(1, 1, 8, 3) is a 7 x 2 area. The clipped cases resample
    // the full rect and let Place cut it, which checks that clipping does not shift the sample
    // positions of the visible pixels.
    const Case cases[] = {
        {kRamp, false, Rect(0, 0, 4, 1), kRampPlain4},
        {kRamp, true, Rect(0, 0, 4, 1), kRampSmooth4},
        {kPicture, false, Rect(1, 1, 8, 3), PlainStretch(kPicture, 7, 2)},
        {kPicture, true, Rect(1, 1, 8, 3), SmoothResample(kPicture, 7, 2)},
        {kPicture, false, Rect(2, 0, 4, 3), PlainStretch(kPicture, 2, 3)},
        {kPicture, true, Rect(2, 0, 4, 3), SmoothResample(kPicture, 2, 3)},
        // Over the canvas's edges: clipped.
        {kPicture, false, Rect(5, -1, 11, 3), PlainStretch(kPicture, 6, 4)},
        {kPicture, true, Rect(-2, 1, 6, 6), SmoothResample(kPicture, 8, 5)},
        {kPicture, true, Rect(4, 2, 12, 7), SmoothResample(kPicture, 8, 5)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.smooth ? "smooth" : "plain") + " into " + std::to_string(c.rect.Width()) +
                     " x " + std::to_string(c.rect.Height()));
        TfcBitmap picture;
        SetPicture(picture, c.source);
        picture.SetSmoothStretching(c.smooth);
        // One 9 x 4 canvas serves every case, so the rects that spill past it exercise clipping on
        // each side.
        Target target(9, 4);
        picture.Draw(target.Canvas(), c.rect);
        EXPECT_EQ(target.Pixels(), Place(Background(9, 4), c.expected, c.rect.Left, c.rect.Top));
    }
}

TEST(TfcBitmapDraw, SmoothStretchOntoItsOwnCanvasReadsTheOriginalPicture) {
    const Rows original = Noise(5, 4, 11);
    // The 10 x 8 rect overfills the 5 x 4 bitmap and is clipped to it; the 3 x 2 rect overlaps its
    // own source area. In both cases, pixels must be sampled from the picture as it was before the
    // draw began writing.
    for (const TRect rect : {Rect(0, 0, 10, 8), Rect(1, 1, 4, 3)}) {
        SCOPED_TRACE(std::to_string(rect.Width()) + " x " + std::to_string(rect.Height()));
        TfcBitmap picture;
        SetPicture(picture, original);
        picture.SetSmoothStretching(true);
        picture.Draw(picture.Canvas(), rect);
        EXPECT_EQ(Read(picture), Place(original, SmoothResample(original, rect.Width(), rect.Height()),
                                       rect.Left, rect.Top));
    }
}

TEST(TfcBitmapDraw, StretchDrawTakesEachTargetPixelFromOneSourcePixel) {
    TfcBitmap picture;
    SetPicture(picture, kPicture);
    picture.SetSmoothStretching(true);  // StretchDraw itself always samples plainly
    Target target(7, 5);
    // The 3 x 2 picture goes onto a 7 x 5 area, so columns repeat 0, 0, 0, 1, 1, 2, 2.
    picture.StretchDraw(target.Canvas(), Rect(0, 0, 7, 5));
    EXPECT_EQ(target.Pixels(), PlainStretch(kPicture, 7, 5));
}

// ---- Smooth resampling -------------------------------------------------------------

TEST(TfcBitmapSmoothStretchDraw, GivesTheFixedPointBilinearValues) {
    struct Case {
        const char* name;
        Rows source;
        Rows expected;
    };
    // The values come from the fixed-point rules above. For example, "1 x 3 into 2 x 2" has ystep
    // 2 * 32768 / 2 = 32768, so its rows land exactly on source rows 0 and 1 and the last source
    // row is never reached.
    const Case cases[] = {
        {"2 x 1 into 4 x 1", kRamp, kRampSmooth4},
        // xstep 49152: the second pixel lies halfway between source pixels 1 and 2.
        {"4 x 1 into 2 x 1", {{0x00FF0A, 0x64C814, 0xC8641E, 0xFF0028}}, {{0x00FF0A, 0x969619}}},
        {"1 x 2 into 1 x 4", {{0x00FF10}, {0xFF00F0}}, {{0x00FF10}, {0x3FBF48}, {0x7F7F80}, {0xBF3FB8}}},
        // Bilinear weights in both directions: the centre averages four pixels.
        {"2 x 2 into 2 x 2",
         {{0x000028, 0xFF0050}, {0xFF0078, 0x00FFC8}},
         {{0x000028, 0x7F003C}, {0x7F0050, 0x7F3F6E}}},
        // One column or one row: the missing neighbour is the pixel itself.
        {"1 x 1 into 3 x 2", {{0x123456}}, Solid(3, 2, 0x123456)},
        {"1 x 3 into 2 x 2",
         {{0x010203}, {0x405060}, {0xA0B0C0}},
         {{0x010203, 0x010203}, {0x405060, 0x405060}}},
        {"3 x 1 into 4 x 3",
         {{0x010203, 0x405060, 0xA0B0C0}},
         Rows(3, {0x010203, 0x202931, 0x405060, 0x708090})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The reference is checked against the hand-computed rows first, so a failure there blames
        // the reference rather than the bitmap.
        ASSERT_EQ(SmoothResample(c.source, test::WidthOf(c.expected), test::HeightOf(c.expected)), c.expected)
            << "the written-out resample disagrees with the hand-computed values";
        TfcBitmap picture;
        SetPicture(picture, c.source);
        Target target(test::WidthOf(c.expected), test::HeightOf(c.expected));
        picture.SmoothStretchDraw(target.Canvas(),
                                  Rect(0, 0, test::WidthOf(c.expected), test::HeightOf(c.expected)));
        EXPECT_EQ(target.Pixels(), c.expected);
    }
}

TEST(TfcBitmapSmoothStretchDraw, MatchesTheWrittenOutResampleOnLargerPictures) {
    struct Case {
        int width, height, targetWidth, targetHeight;
    };
    // The sizes mix enlargement and reduction with odd dimensions, including a tall source
    // squeezed into a single row.
    for (const Case c : {Case{5, 3, 7, 4}, Case{7, 5, 3, 2}, Case{3, 4, 8, 1}, Case{13, 11, 29, 17},
                         Case{31, 9, 6, 23}, Case{8, 6, 19, 13}}) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height) + " into " +
                     std::to_string(c.targetWidth) + " x " + std::to_string(c.targetHeight));
        const Rows source = Noise(c.width, c.height, std::uint32_t(c.width * 100 + c.height));
        TfcBitmap picture;
        SetPicture(picture, source);
        // The target is drawn at (1, 1) with a one-pixel margin, and that border must stay
        // Background, which shows nothing is written outside the rect.
        Target target(c.targetWidth + 2, c.targetHeight + 2);
        picture.SmoothStretchDraw(target.Canvas(), Bounds(1, 1, c.targetWidth, c.targetHeight));
        EXPECT_EQ(target.Pixels(), Place(Background(c.targetWidth + 2, c.targetHeight + 2),
                                         SmoothResample(source, c.targetWidth, c.targetHeight), 1, 1));
    }
}

TEST(TfcBitmapSmoothStretchDraw, RectWithoutWidthOrHeightDrawsNothing) {
    TfcBitmap picture;
    SetPicture(picture, kPicture);
    // These rects have zero width, zero height, or right or bottom before left or top (negative
    // size).
    for (const TRect rect : {Rect(1, 1, 1, 4), Rect(1, 1, 4, 1), Rect(3, 1, 1, 4), Rect(1, 3, 4, 1)}) {
        SCOPED_TRACE(std::to_string(rect.Width()) + " x " + std::to_string(rect.Height()));
        Target direct(5, 5);
        picture.SmoothStretchDraw(direct.Canvas(), rect);
        EXPECT_EQ(direct.Pixels(), Background(5, 5));

        // The same rects also go through Draw with smoothing on. The flag is then reset so every
        // iteration's direct call starts from the same state.
        picture.SetSmoothStretching(true);
        Target viaDraw(5, 5);
        picture.Draw(viaDraw.Canvas(), rect);
        EXPECT_EQ(viaDraw.Pixels(), Background(5, 5));
        picture.SetSmoothStretching(false);
    }
}

// ---- Tiling --------------------------------------------------------------------------

TEST(TfcBitmapTileDraw, CoversTheRectWithCopiesFromItsOrigin) {
    Rows tile = Solid(10, 10, 0);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x)
            tile[std::size_t(y)][std::size_t(x)] =
                std::uint32_t(x * 25) << 16 | std::uint32_t(y * 25) << 8 | std::uint32_t(x + 10 * y);
    TfcBitmap picture;
    SetPicture(picture, tile);

    struct Case {
        TRect rect;
        std::vector<std::pair<int, int>> corners;
    };
    // The expectation places whole tiles that are not cut at the rect's right or bottom: with the
    // first rect, the tile at (20, 10) reaches x 29 and y 19. For the rect at (3, 2), the copies
    // start at (-3, -2).
    const Case cases[] = {
        {Rect(0, 0, 25, 15), {{0, 0}, {10, 0}, {20, 0}, {0, 10}, {10, 10}, {20, 10}}},
        {Rect(3, 2, 25, 15), {{-3, -2}, {7, -2}, {17, -2}, {-3, 8}, {7, 8}, {17, 8}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("rect at " + std::to_string(c.rect.Left) + ", " + std::to_string(c.rect.Top));
        Target target(35, 25);
        picture.TileDraw(target.Canvas(), c.rect);
        Rows expected = Background(35, 25);
        for (const auto& [x, y] : c.corners)
            expected = Place(expected, tile, x, y);
        EXPECT_EQ(target.Pixels(), expected);
    }
}

// ---- Transparent drawing ------------------------------------------------------------

TEST(TfcBitmapTransparentDraw, PixelsOfTheKeyColourLeaveTheCanvasUnchanged) {
    const std::uint32_t k = 0x102030, a = 0x405060, grey = 0xC0C0C0;
    const Rows picture = {{k, a, k}, {grey, k, 0x708090}};
    struct Case {
        const char* name;
        TColor transparentColor;
        std::uint32_t key;
    };
    // The key is taken from the top-left pixel when TransparentColor is clNone, from the given
    // colour otherwise, and clBtnFace is expected to resolve to the grey 0xC0C0C0.
    const Case cases[] = {
        {"top-left pixel", clNone, k},
        {"TransparentColor", test::ColorOf(a), a},
        {"TransparentColor as a system colour", clBtnFace, grey},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TfcBitmap bitmap;
        SetPicture(bitmap, picture);
        bitmap.SetTransparent(true);
        bitmap.SetTransparentColor(c.transparentColor);
        Target target(6, 4);
        // The 3 x 2 bounds match the picture, so this is the unstretched transparent path.
        bitmap.Draw(target.Canvas(), Bounds(2, 1, 3, 2));
        EXPECT_EQ(target.Pixels(), Place(Background(6, 4), picture, 2, 1, c.key));

        Target direct(6, 4);
        // Calling TransparentDraw directly must match Draw with Transparent set.
        bitmap.TransparentDraw(direct.Canvas(), Bounds(2, 1, 3, 2));
        EXPECT_EQ(direct.Pixels(), target.Pixels());
    }
}

TEST(TfcBitmapTransparentDraw, StretchedDrawKeysOnTheTopLeftOfTheStretchedPicture) {
    // TransparentColor names the right pixel, but a stretched draw keys on the stretched top-left pixel.
    struct Case {
        bool smooth;
        Rows drawn;
        std::uint32_t key;
    };
    for (const Case& c : {Case{false, kRampPlain4, 0x00FF10}, Case{true, kRampSmooth4, 0x00FF10}}) {
        SCOPED_TRACE(c.smooth ? "smooth" : "plain");
        TfcBitmap bitmap;
        SetPicture(bitmap, kRamp);
        bitmap.SetTransparent(true);
        bitmap.SetTransparentColor(test::ColorOf(0xFF00F0));
        bitmap.SetSmoothStretching(c.smooth);
        Target target(5, 3);
        // The 2 x 1 ramp goes onto a 4 x 1 area. The plain stretch hides its first two pixels,
        // both 0x00FF10. The smooth one hides only the first, because the blended pixels differ
        // from the key.
        bitmap.Draw(target.Canvas(), Rect(1, 1, 5, 2));
        EXPECT_EQ(target.Pixels(), Place(Background(5, 3), c.drawn, 1, 1, c.key));
    }
}

// ---- The mask --------------------------------------------------------------------------

TEST(TfcBitmapMask, MaskBitmapIsAMonochromePictureOfTheKey) {
    TfcBitmap bitmap;
    // With no TransparentColor, the top-left colour 0x102030 is the key: its pixels become black
    // and every other pixel becomes white.
    SetPicture(bitmap, {{0x102030, 0x405060, 0x102030}, {0x405060, 0x102030, 0x708090}});
    const TBitmap* mask = bitmap.GetMaskBitmap();
    ASSERT_NE(mask, nullptr);
    EXPECT_TRUE(mask->Monochrome());
    EXPECT_EQ(Read(*mask), (Rows{{0x000000, 0xFFFFFF, 0x000000}, {0xFFFFFF, 0x000000, 0xFFFFFF}}));

    TfcBitmap keyed;
    SetPicture(keyed, {{0x102030, 0x405060, 0x102030}, {0x405060, 0x102030, 0x708090}});
    // With 0x405060 named as the key, the black and white swap for the first two colours, while
    // 0x708090 stays white in both masks.
    keyed.SetTransparentColor(test::ColorOf(0x405060));
    EXPECT_EQ(Read(*keyed.GetMaskBitmap()),
              (Rows{{0xFFFFFF, 0x000000, 0xFFFFFF}, {0x000000, 0xFFFFFF, 0xFFFFFF}}));
}

TEST(TfcBitmapMask, IsKeptThroughPixelChangesAndRebuiltAfterALoadAssignmentOrResize) {
    const std::uint32_t k = 0x102030, a = 0x405060, b = 0x708090;
    const Rows before = {{k, a}, {k, b}};
    const Rows after = {{k, a}, {b, b}};  // the lower-left pixel no longer has the key colour
    struct Case {
        const char* name;
        std::function<void(TfcBitmap&)> reload;
    };
    const Case cases[] = {
        {"SetSize", [&](TfcBitmap& bitmap) { SetPicture(bitmap, after); }},
        {"Assign",
         [&](TfcBitmap& bitmap) {
             TfcBitmap source;
             SetPicture(source, after);
             source.SetTransparent(true);
             bitmap.Assign(&source);
         }},
        {"LoadFromBitmap",
         [&](TfcBitmap& bitmap) {
             TBitmap source;
             SetPicture(source, after);
             bitmap.LoadFromBitmap(source);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TfcBitmap bitmap;
        SetPicture(bitmap, before);
        bitmap.SetTransparent(true);
        const TBitmap* mask = bitmap.GetMaskBitmap();

        // A pixel changed in place: the cached mask still hides the lower-left pixel.
        bitmap.ScanLine(1)[0] = Px(b);
        // Writing through ScanLine does not rebuild the mask: the same mask object comes back.
        EXPECT_EQ(bitmap.GetMaskBitmap(), mask);
        Target kept(2, 2);
        bitmap.Draw(kept.Canvas(), Rect(0, 0, 2, 2));
        const Rows background = Background(2, 2);
        // The stale mask still hides the lower-left pixel even though it now holds b rather than
        // the key.
        EXPECT_EQ(kept.Pixels(), (Rows{{background[0][0], a}, {background[1][0], b}}));

        // After the reload, the mask is rebuilt from the new pixels. The top-left is still k, so
        // only k pixels are hidden, and the lower-left b is now drawn.
        c.reload(bitmap);
        Target rebuilt(2, 2);
        bitmap.Draw(rebuilt.Canvas(), Rect(0, 0, 2, 2));
        EXPECT_EQ(rebuilt.Pixels(), Place(Background(2, 2), after, 0, 0, k));
    }
}

TEST(TfcBitmapMask, MaskTakesRedInTheHighByteAndLeavesThePaddingAlone) {
    TfcBitmap bitmap;
    SetPicture(bitmap, {{0x102030, 0x302010, 0x102030}, {0x102031, 0x112030, 0x102030}});
    // Three 3-byte pixels fill 9 bytes of each row, and the rest up to BytesPerRow is padding; it
    // is set to 0xAB here so any write to it shows.
    for (int y = 0; y < 2; ++y)
        std::fill_n(bitmap.Bits() + y * bitmap.BytesPerRow() + 9, 3, std::uint8_t(0xAB));

    // 0x302010 has red and blue swapped, so it stays white, which shows the value is read with red
    // in the high byte. 0x102031 and 0x112030 each differ in one channel and are white too.
    bitmap.Mask(0x102030);  // red 0x10, green 0x20, blue 0x30

    EXPECT_EQ(Read(bitmap), (Rows{{0x000000, 0xFFFFFF, 0x000000}, {0xFFFFFF, 0xFFFFFF, 0x000000}}));
    for (int y = 0; y < 2; ++y)
        EXPECT_EQ(std::vector<std::uint8_t>(bitmap.Bits() + y * 12 + 9, bitmap.Bits() + y * 12 + 12),
                  std::vector<std::uint8_t>(3, 0xAB));
}

// ---- Empty buffers -------------------------------------------------------------------

TEST(TfcBitmapDraw, EmptyBufferDrawsNothing) {
    struct Case {
        const char* name;
        std::function<void(TfcBitmap&, TCanvas&)> draw;
    };
    // Every drawing path must leave the canvas untouched when the bitmap has no pixels.
    const Case cases[] = {
        {"canvas Draw", [](TfcBitmap& b, TCanvas& c) { c.Draw(1, 1, b); }},
        {"stretched", [](TfcBitmap& b, TCanvas& c) { b.Draw(c, Rect(0, 0, 4, 3)); }},
        {"smooth",
         [](TfcBitmap& b, TCanvas& c) {
             b.SetSmoothStretching(true);
             b.Draw(c, Rect(0, 0, 4, 3));
         }},
        {"transparent stretched",
         [](TfcBitmap& b, TCanvas& c) {
             b.SetTransparent(true);
             b.Draw(c, Rect(0, 0, 4, 3));
         }},
        {"transparent",
         [](TfcBitmap& b, TCanvas& c) {
             b.SetTransparent(true);
             // The 0 x 0 rect equals the empty buffer's own size, unlike the 4 x 3 rect of the
             // stretched transparent case.
             b.Draw(c, Rect(0, 0, 0, 0));
         }},
        {"StretchDraw", [](TfcBitmap& b, TCanvas& c) { b.StretchDraw(c, Rect(0, 0, 4, 3)); }},
        {"SmoothStretchDraw", [](TfcBitmap& b, TCanvas& c) { b.SmoothStretchDraw(c, Rect(0, 0, 4, 3)); }},
        {"TileDraw", [](TfcBitmap& b, TCanvas& c) { b.TileDraw(c, Rect(0, 0, 4, 3)); }},
        {"TransparentDraw", [](TfcBitmap& b, TCanvas& c) { b.TransparentDraw(c, Rect(0, 0, 4, 3)); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TfcBitmap empty;
        Target target(4, 3);
        c.draw(empty, target.Canvas());
        EXPECT_EQ(target.Pixels(), Background(4, 3));
    }
}

// ---- Resize --------------------------------------------------------------------------

TEST(TfcBitmapResize, ToTheCurrentSizeChangesNothing) {
    TfcBitmap bitmap;
    SetPicture(bitmap, kPicture);
    bitmap.SetSmoothStretching(true);
    // Saving the pixel pointer lets the test confirm that Resize to the same size keeps the same
    // buffer.
    const std::uint8_t* bits = bitmap.Bits();
    test::Notifications changes(bitmap);
    bitmap.Resize(3, 2);
    EXPECT_EQ(bitmap.Bits(), bits);
    EXPECT_EQ(Read(bitmap), kPicture);
    // No notification may fire when nothing changed.
    EXPECT_EQ(changes.links, 0);
}

TEST(TfcBitmapResize, StretchesThePictureToTheNewSize) {
    struct Case {
        const char* name;
        Rows source;
        bool smooth;
        int width, height;
        Rows expected;
    };
    const Case cases[] = {
        {"smooth 2 x 1 to 4 x 1", kRamp, true, 4, 1, kRampSmooth4},
        {"plain 2 x 1 to 4 x 1", kRamp, false, 4, 1, kRampPlain4},
        {"smooth 3 x 2 to 5 x 4", kPicture, true, 5, 4, SmoothResample(kPicture, 5, 4)},
        {"plain 3 x 2 to 2 x 5", kPicture, false, 2, 5, PlainStretch(kPicture, 2, 5)},
        {"to width 0", kPicture, true, 0, 4, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TfcBitmap bitmap;
        SetPicture(bitmap, c.source);
        bitmap.SetSmoothStretching(c.smooth);
        bitmap.Resize(c.width, c.height);
        EXPECT_EQ(bitmap.Width(), c.expected.empty() ? 0 : c.width);
        EXPECT_EQ(Read(bitmap), c.expected);
        // Resize keeps the smoothing setting it stretched with.
        EXPECT_EQ(bitmap.SmoothStretching(), c.smooth);
    }
}

// ---- Palettes --------------------------------------------------------------------------

// Table: dark red, green, dark blue, then white.
TfcBitmap::TColorTable PaletteTable(bool zeroFirstEntry) {
    TfcBitmap::TColorTable table;
    // The remaining 253 entries are white, so any colour far from the first three maps to white.
    table.fill({255, 255, 255, 0});
    // Entries are written blue, green, red, reserved, so {0, 0, 200, 0} is red 200, which appears
    // as 0xC80000 in the mapped result.
    table[0] = zeroFirstEntry ? TRGBQuad{0, 0, 0, 0} : TRGBQuad{0, 0, 200, 0};
    table[1] = {0, 180, 0, 0};
    table[2] = {160, 0, 0, 0};
    return table;
}

// The rows with every pixel replaced by its nearest table colour (squared distance, first of equals).
Rows MapToTable(Rows rows, const TfcBitmap::TColorTable& table) {
    for (auto& row : rows)
        for (auto& pixel : row) {
            const std::uint32_t original = pixel;
            // -1 means no entry has been seen yet. Replacing only on a strictly smaller distance
            // keeps the first of equally near entries.
            long best = -1;
            for (const TRGBQuad& q : table) {
                // The pixels' top byte is zero, so shifting by 16 leaves just red.
                const long dr = long(q.Red) - long(original >> 16),
                           dg = long(q.Green) - long(original >> 8 & 0xFF),
                           db = long(q.Blue) - long(original & 0xFF);
                // Example: 0xF0F0F8 is 15 * 15 + 15 * 15 + 7 * 7 = 499 from white, nearer than any
                // of the three dark entries.
                const long distance = dr * dr + dg * dg + db * db;
                if (best >= 0 && distance >= best) continue;
                best = distance;
                pixel = std::uint32_t(q.Red) << 16 | std::uint32_t(q.Green) << 8 | q.Blue;
            }
        }
    return rows;
}

TEST(TfcBitmapDraw, RespectPaletteOnAPaletteDisplayDrawsTheTablesNearestColours) {
    const Rows picture = {{0xBE140A, 0x10A020, 0xF0F0F8}};
    // The reference mapping is checked against hand-picked results before being trusted.
    ASSERT_EQ(MapToTable(picture, PaletteTable(false)), (Rows{{0xC80000, 0x00B400, 0xFFFFFF}}));
    struct Case {
        const char* name;
        int displayBits;
        bool respectPalette;
        bool zeroFirstEntry;
        int drawnWidth;
        bool smooth;
        bool mapsColours;
    };
    // Colours are mapped only on displays of 8 bits or fewer, with RespectPalette on and a first
    // table entry that is not all zero. Stretched and smoothly stretched draws map their resampled
    // pixels.
    const Case cases[] = {
        {"8-bit display", 8, true, false, 3, false, true},
        {"4-bit display", 4, true, false, 3, false, true},
        {"8-bit display, stretched", 8, true, false, 6, false, true},
        {"8-bit display, smoothly stretched", 8, true, false, 6, true, true},
        {"24-bit display", 24, true, false, 3, false, false},
        {"24-bit display, smoothly stretched", 24, true, false, 6, true, false},
        {"palette not respected", 8, false, false, 3, false, false},
        {"first table entry all zero", 8, true, true, 3, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TfcBitmap bitmap;
        SetPicture(bitmap, picture);
        bitmap.SetSmoothStretching(c.smooth);
        bitmap.SetRespectPalette(c.respectPalette);
        bitmap.ColorTable() = PaletteTable(c.zeroFirstEntry);
        Target target(7, 2);
        {
            // The display depth is forced only inside this block.
            test::DisplayDepth display(c.displayBits);
            bitmap.Draw(target.Canvas(), Rect(1, 0, 1 + c.drawnWidth, 1));
            EXPECT_EQ(bitmap.Palette(), nullptr) << "the palette lives for one draw only";
            // The canvas has its previous palette (none) back: later drawing is not mapped.
            TfcBitmap other;
            SetPicture(other, picture);
            // The second bitmap draws into the lower row after the first draw; the expectation has
            // it unmapped.
            other.Draw(target.Canvas(), Rect(0, 1, 3, 2));
        }
        const Rows stretched =
            c.smooth ? SmoothResample(picture, c.drawnWidth, 1) : PlainStretch(picture, c.drawnWidth, 1);
        const Rows drawn = c.mapsColours ? MapToTable(stretched, PaletteTable(false)) : stretched;
        // The top row holds the first bitmap's possibly mapped pixels at x 1, and the bottom row
        // holds the plain picture at x 0.
        EXPECT_EQ(target.Pixels(), Place(Place(Background(7, 2), drawn, 1, 0), picture, 0, 1));
    }
}

TEST(TfcBitmapCreateColorPalette, BuildsA256ColourPaletteUnlessTheFirstEntryIsAllZero) {
    struct Case {
        const char* name;
        TRGBQuad first;
        bool builds;
    };
    const Case cases[] = {
        {"first entry coloured", {0, 0, 1, 0}, true},
        {"only the reserved byte set", {0, 0, 0, 7}, true},
        {"first entry all zero", {0, 0, 0, 0}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TfcBitmap bitmap;
        for (int i = 0; i < 256; ++i)
            bitmap.ColorTable()[std::size_t(i)] = {std::uint8_t(i), std::uint8_t(255 - i),
                                                   std::uint8_t(i ^ 0x5A), 0};
        // The first entry alone decides whether a palette is built. A set reserved byte counts as
        // non-zero even with all colour bytes zero.
        bitmap.ColorTable()[0] = c.first;
        bitmap.CreateColorPalette();
        if (!c.builds) {
            EXPECT_EQ(bitmap.Palette(), nullptr);
            continue;
        }
        ASSERT_NE(bitmap.Palette(), nullptr);
        // The built palette is expected to carry version 0x300 and one entry per table slot, each
        // made from red, green and blue with the reserved byte dropped.
        EXPECT_EQ(bitmap.Palette()->version, 0x300);
        ASSERT_EQ(bitmap.Palette()->entries.size(), 256u);
        for (std::size_t i = 0; i < 256; ++i) {
            const TRGBQuad& q = bitmap.ColorTable()[i];
            ASSERT_EQ(bitmap.Palette()->entries[i], RGB(q.Red, q.Green, q.Blue)) << "entry " << i;
        }
        // An existing palette is kept.
        const std::vector<TColor> built = bitmap.Palette()->entries;
        // Changing the table and calling again must leave the existing palette's entries as they
        // were.
        bitmap.ColorTable()[5] = {1, 2, 3, 0};
        bitmap.CreateColorPalette();
        EXPECT_EQ(bitmap.Palette()->entries, built);
    }
}

// ---- Several threads ---------------------------------------------------------------------

// Index of the first differing byte, or -1.
std::ptrdiff_t FirstDifference(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b) {
    // Vectors of different lengths report index 0, so a size mismatch can never read as equal.
    if (a.size() != b.size()) return 0;
    // std::mismatch reads b in step with a, which is in range because the sizes were checked
    // above.
    const auto [pa, pb] = std::mismatch(a.begin(), a.end(), b.begin());
    return pa == a.end() ? -1 : pa - a.begin();
}

TEST(TfcBitmapDrawThreads, OneAndTwoThreadsGiveIdenticalBytes) {
    // A large source with odd sizes gives rows that do not split evenly between threads. The cases
    // cover both reduction and enlargement.
    const Rows source = Noise(1501, 1100, 7);
    TfcBitmap picture;
    SetPicture(picture, source);
    // The thread count is saved and restored at the end so later tests run with the usual setting.
    const int savedThreads = omp_get_max_threads();

    struct Case {
        bool smooth;
        int width, height;
    };
    for (const Case c :
         {Case{true, 701, 900}, Case{true, 2101, 1301}, Case{false, 701, 900}, Case{false, 2101, 1301}}) {
        SCOPED_TRACE(std::string(c.smooth ? "smooth" : "plain") + " into " + std::to_string(c.width) + " x " +
                     std::to_string(c.height));
        picture.SetSmoothStretching(c.smooth);
        const auto render = [&](int threads) {
            omp_set_num_threads(threads);
            TfcBitmap target;
            // A fresh target for each render keeps the two runs from sharing any pixels.
            target.SetSize(c.width, c.height);
            picture.Draw(target.Canvas(), Rect(0, 0, c.width, c.height));
            // The raw bytes, row padding included, are compared as well as the decoded pixels.
            return std::pair{std::vector<std::uint8_t>(target.Bits(), target.Bits() + target.ImageSize()),
                             Read(target)};
        };
        const auto [oneThread, onePixels] = render(1);
        const auto [twoThreads, twoPixels] = render(2);
        EXPECT_EQ(FirstDifference(oneThread, twoThreads), -1);
        // EXPECT_TRUE on the comparison reports only the message, not the two multi-million-pixel
        // pictures.
        EXPECT_TRUE(onePixels == (c.smooth ? SmoothResample(source, c.width, c.height)
                                           : PlainStretch(source, c.width, c.height)))
            << "the picture differs from the expected resample";
    }
    omp_set_num_threads(savedThreads);
}

}  // namespace
}  // namespace pixmerge
