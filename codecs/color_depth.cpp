// Colour depth tables of the load and save settings, and the colour reduction:
// fixed palettes by nearest colour with optional Floyd-Steinberg error diffusion,
// optimised palettes through libimagequant.

#include "color_depth.h"

#include "engine/canvas.h"
#include "engine/errors.h"
#include "engine/pixel_colors.h"

#include <libimagequant.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <vector>

namespace pixmerge::codecs {

int DisplayDepth() {
    const int bits = DisplayBitsPerPixel();
    return bits <= 4 ? 4 : bits >= 16 ? 24 : 8;
}

namespace {

// The reduction a display of the given depth (4, 8, 24) shows pictures with.
ColorReduction DisplayReduction() {
    switch (DisplayDepth()) {
        case 4: return ColorReduction::SystemVga16;
        case 8: return ColorReduction::Optimised256;
        default: return ColorReduction::TrueColor;
    }
}

// Gray256 and Optimised256 both give pf8bit, and TrueColor gives pf24bit.
TPixelFormat FormatOf(ColorReduction reduction) {
    switch (BitsOf(reduction)) {
        case 1: return TPixelFormat::pf1bit;
        case 4: return TPixelFormat::pf4bit;
        case 8: return TPixelFormat::pf8bit;
        default: return TPixelFormat::pf24bit;
    }
}

// result := an empty picture of the size at the palette depth, with the table;
// the caller fills every pixel with colours of the table.
void StartPalettePicture(TBitmap& result, TPixelFormat format, const std::vector<TRGBQuad>& table, int width,
                         int height) {
    // The picture is emptied, then given its depth and table, and only then sized, so its pixels
    // are laid out at the palette depth from the start.
    result.SetSize(0, 0);
    result.SetPixelFormat(format);
    result.SetColorTable(table.data(), int(table.size()));
    result.SetSize(width, height);
}

// Integer luma weights in thousandths, with +500 rounding to the nearest value; for example, white
// gives (299+587+114)*255/1000 = 255 exactly. The arguments come blue first, matching the pixel
// byte order.
std::uint8_t GrayOf(int blue, int green, int red) {
    return std::uint8_t((299 * red + 587 * green + 114 * blue + 500) / 1000);
}

// Entry i is grey level i, so each grey value is also its own table index.
std::vector<TRGBQuad> GrayRamp() {
    std::vector<TRGBQuad> ramp(256);
    for (int i = 0; i < 256; ++i)
        ramp[std::size_t(i)] = {std::uint8_t(i), std::uint8_t(i), std::uint8_t(i), 0};
    return ramp;
}

// Scan lines are read and written as three bytes per pixel, blue first, as in the other reductions
// here; all three bytes get the same grey.
void ReduceToGray(const TBitmap& source, TBitmap& result, const ProgressSpan& progress) {
    StartPalettePicture(result, TPixelFormat::pf8bit, GrayRamp(), source.Width(), source.Height());
    for (int y = 0; y < source.Height(); ++y) {
        const std::uint8_t* in = source.ScanLine(y);
        std::uint8_t* out = result.ScanLine(y);
        for (int x = 0; x < source.Width(); ++x, in += 3, out += 3)
            out[0] = out[1] = out[2] = GrayOf(in[0], in[1], in[2]);
        progress.Step(y + 1, source.Height());
    }
}

// n / 16, rounded half away from zero.
int SixteenthsRounded(int n) {
    // Examples: 24 gives 2, -24 gives -2, 7 gives 0 and 8 gives 1. Positive and negative errors
    // round alike.
    return n >= 0 ? (n + 8) / 16 : -((-n + 8) / 16);
}

// Nearest colour of a fixed table, each pixel on its own, or with the error of
// each pixel spread to its unvisited neighbours (7/16 right; 3/16, 5/16, 1/16
// below left, below, below right), rows from the top, pixels from the left.
void ReduceToTable(const TBitmap& source, TPixelFormat format, const std::vector<TRGBQuad>& table,
                   bool dither, TBitmap& result, const ProgressSpan& progress) {
    const int width = source.Width(), height = source.Height();
    StartPalettePicture(result, format, table, width, height);
    std::vector<TColor> colors;
    colors.reserve(table.size());
    for (const TRGBQuad& entry : table)
        colors.push_back(RGB(entry.Red, entry.Green, entry.Blue));
    // Without dithering, the pixels are copied unchanged, and MapToPalette replaces each one with
    // its nearest table colour in a single pass over the whole rectangle.
    if (!dither) {
        for (int y = 0; y < height; ++y)
            std::copy_n(source.ScanLine(y), 3 * std::size_t(width), result.ScanLine(y));
        MapToPalette(result.Surface(), Rect(0, 0, width, height), colors);
        return;
    }
    // Errors in sixteenths, per channel, for this row and the next, with a pixel of room at each end.
    std::vector<int> errors(3 * std::size_t(width + 2)), nextErrors(errors.size());
    for (int y = 0; y < height; ++y) {
        // After the previous swap this buffer holds the errors already used, so it is cleared
        // before this row adds to it.
        std::fill(nextErrors.begin(), nextErrors.end(), 0);
        const std::uint8_t* in = source.ScanLine(y);
        std::uint8_t* out = result.ScanLine(y);
        for (int x = 0; x < width; ++x) {
            int wanted[3];
            // The carried error is stored in sixteenths and converted here. The sum is clamped so
            // that accumulated errors cannot push a channel outside 0..255.
            for (int c = 0; c < 3; ++c)
                wanted[c] = std::clamp(
                    in[3 * x + c] + SixteenthsRounded(errors[3 * std::size_t(x + 1) + std::size_t(c)]), 0,
                    255);
            // NearestColorIndex takes red, green, blue, but the pixel arrays run blue, green, red,
            // hence the reversed indices.
            const TRGBQuad& chosen =
                table[std::size_t(NearestColorIndex(colors, wanted[2], wanted[1], wanted[0]))];
            PutColor(out + 3 * x, chosen);
            const int got[3] = {chosen.Blue, chosen.Green, chosen.Red};
            for (int c = 0; c < 3; ++c) {
                // The weights 7+3+5+1 add to 16, so the whole error is passed on. For example, an
                // error of 32 adds 224 to the right neighbour, which rounds to 14 when that pixel
                // is reached.
                const int error = wanted[c] - got[c];
                errors[3 * std::size_t(x + 2) + std::size_t(c)] += 7 * error;
                nextErrors[3 * std::size_t(x) + std::size_t(c)] += 3 * error;
                nextErrors[3 * std::size_t(x + 1) + std::size_t(c)] += 5 * error;
                nextErrors[3 * std::size_t(x + 2) + std::size_t(c)] += error;
            }
        }
        // After the swap, errors holds what this row passed down, and the old buffer is reused for
        // the next row.
        std::swap(errors, nextErrors);
        progress.Step(y + 1, height);
    }
}

// These deleters let unique_ptr release each libimagequant object on every path, including the
// throws below.
struct LiqAttrDeleter {
    void operator()(liq_attr* attr) const { liq_attr_destroy(attr); }
};
struct LiqImageDeleter {
    void operator()(liq_image* image) const { liq_image_destroy(image); }
};
struct LiqResultDeleter {
    void operator()(liq_result* result) const { liq_result_destroy(result); }
};

// libimagequant's percentages of a step onto the step's span; the step goes on.
int OnLiqProgress(float percent, void* span) {
    // The pointer is the ProgressSpan registered with the callback, so that span must outlive the
    // quantize and remap calls; choosing and mapping live until the function returns.
    static_cast<const ProgressSpan*>(span)->Step(std::lround(percent), 100);
    return 1;
}

// libimagequant asks for one row at a time. userInfo is the source picture given at creation, and
// each blue-first pixel becomes RGBA with full opacity.
void RgbaRow(liq_color rowOut[], int row, int width, void* userInfo) {
    const std::uint8_t* in = static_cast<const TBitmap*>(userInfo)->ScanLine(row);
    for (int x = 0; x < width; ++x, in += 3)
        rowOut[x] = {in[2], in[1], in[0], 255};
}

// The colours (at most maxColors) that fit the picture best, by libimagequant.
void ReduceOptimised(const TBitmap& source, TPixelFormat format, int maxColors, bool dither, TBitmap& result,
                     const ProgressSpan& progress) {
    const int width = source.Width(), height = source.Height();
    const std::unique_ptr<liq_attr, LiqAttrDeleter> attr(liq_attr_create());
    if (!attr) throw EOutOfResources("Not enough memory to choose the picture's colours.");
    liq_set_max_colors(attr.get(), maxColors);
    // Choosing the colours, then mapping the pixels to them.
    ProgressSpan choosing = progress.Part(0, 50), mapping = progress.Part(50, 100);
    liq_attr_set_progress_callback(attr.get(), OnLiqProgress, &choosing);
    const std::unique_ptr<liq_image, LiqImageDeleter> image(
        liq_image_create_custom(attr.get(), RgbaRow, const_cast<TBitmap*>(&source), width, height, 0));
    liq_result* quantized = nullptr;
    if (!image || liq_image_quantize(image.get(), attr.get(), &quantized) != LIQ_OK)
        throw EOutOfResources("The picture's colours could not be chosen.");
    // quantized becomes owned only after quantize succeeded, since it stays null otherwise.
    const std::unique_ptr<liq_result, LiqResultDeleter> owned(quantized);
    // The dithering level is set on the result before remapping: 1.0 is full dithering, 0.0 none.
    liq_set_dithering_level(quantized, dither ? 1.0f : 0.0f);
    liq_result_set_progress_callback(quantized, OnLiqProgress, &mapping);
    // One index byte per pixel, with the size computed in size_t so that large pictures do not
    // overflow int.
    std::vector<std::uint8_t> indices(std::size_t(width) * std::size_t(height));
    if (liq_write_remapped_image(quantized, image.get(), indices.data(), indices.size()) != LIQ_OK)
        throw EOutOfResources("The picture's colours could not be chosen.");
    const liq_palette* palette = liq_get_palette(quantized);
    // The table always has maxColors entries (16 or 256), whatever count libimagequant returned.
    std::vector<TRGBQuad> table(static_cast<std::size_t>(maxColors));
    for (unsigned i = 0; i < palette->count && i < table.size(); ++i)
        table[i] = {palette->entries[i].b, palette->entries[i].g, palette->entries[i].r, 0};
    // Entries the picture does not use repeat the first colour, so the table has no stray colours.
    for (std::size_t i = palette->count; i < table.size(); ++i)
        table[i] = table[0];
    StartPalettePicture(result, format, table, width, height);
    // Each index is looked up in the table and its colour written as three bytes, as
    // StartPalettePicture requires.
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* index = indices.data() + std::size_t(y) * std::size_t(width);
        std::uint8_t* out = result.ScanLine(y);
        for (int x = 0; x < width; ++x)
            PutColor(out + 3 * x, table[index[x]]);
    }
}

}  // namespace

// TrueColor, and any value outside the enum, reach the final 24.
int BitsOf(ColorReduction reduction) {
    switch (reduction) {
        case ColorReduction::BlackWhite: return 1;
        case ColorReduction::SystemVga16:
        case ColorReduction::Optimised16: return 4;
        case ColorReduction::Optimised256:
        case ColorReduction::Gray256: return 8;
        case ColorReduction::TrueColor: break;
    }
    return 24;
}

// lAutoMatic, and any value outside the enum, follow the display's depth.
ColorReduction LoadReduction(TLoadResolution resolution) {
    switch (resolution) {
        case TLoadResolution::lColorVga: return ColorReduction::SystemVga16;
        case TLoadResolution::lMonoChrome: return ColorReduction::BlackWhite;
        case TLoadResolution::lColor16: return ColorReduction::Optimised16;
        case TLoadResolution::lColor256: return ColorReduction::Optimised256;
        case TLoadResolution::lColorTrue: return ColorReduction::TrueColor;
        case TLoadResolution::lAutoMatic: break;
    }
    return DisplayReduction();
}

// Examples: BMP at sColor16 gives Optimised16 stored in 4 bits; TGA at sColor16 gives Optimised16
// stored in 8 bits; JPEG at sColor256 gives true colour in 24 bits.
SaveDepth SaveDepthFor(TImageFileFormat format, TSaveResolution resolution) {
    ColorReduction colors = ColorReduction::TrueColor;
    switch (resolution) {
        case TSaveResolution::sColorVga: colors = ColorReduction::SystemVga16; break;
        case TSaveResolution::sMonoChrome: colors = ColorReduction::BlackWhite; break;
        case TSaveResolution::sColor16: colors = ColorReduction::Optimised16; break;
        case TSaveResolution::sColor256: colors = ColorReduction::Optimised256; break;
        case TSaveResolution::sColorTrue: colors = ColorReduction::TrueColor; break;
        case TSaveResolution::sJpegGray: colors = ColorReduction::Gray256; break;
        case TSaveResolution::sAutoMatic: colors = DisplayReduction(); break;
    }
    if (format == TImageFileFormat::Jpeg) {
        // JPEG is colour or grey; the grey settings give grey, every other one colour.
        const bool gray = colors == ColorReduction::BlackWhite || colors == ColorReduction::Gray256;
        return {gray ? ColorReduction::Gray256 : ColorReduction::TrueColor, gray ? 8 : 24, gray};
    }
    // TGA stores 8 or 24 bits: fewer colours go into an 8-bit colour map.
    if (format == TImageFileFormat::Tga) return {colors, std::max(8, BitsOf(colors)), false};
    return {colors, BitsOf(colors), false};
}

void ReduceColors(const TBitmap& source, ColorReduction reduction, bool dither, TBitmap& result,
                  const ProgressSpan& progress) {
    // An empty source gives an empty result already at the reduction's pixel format, without
    // calling any reducer.
    if (source.Empty()) {
        result.SetSize(0, 0);
        result.SetPixelFormat(FormatOf(reduction));
        return;
    }
    switch (reduction) {
        case ColorReduction::TrueColor:
            // True colour only copies the picture and sets 24 bits per pixel; dither and progress
            // are unused.
            result.Assign(&source);
            result.SetPixelFormat(TPixelFormat::pf24bit);
            return;
        case ColorReduction::BlackWhite:
            // Black-and-white and VGA use the engine's default tables for 1 and 4 bits, searched
            // for the nearest colour.
            ReduceToTable(source, TPixelFormat::pf1bit, DefaultColorTable(1), dither, result, progress);
            return;
        case ColorReduction::SystemVga16:
            ReduceToTable(source, TPixelFormat::pf4bit, DefaultColorTable(4), dither, result, progress);
            return;
        case ColorReduction::Optimised16:
            // The optimised reductions throw EOutOfResources when libimagequant fails.
            ReduceOptimised(source, TPixelFormat::pf4bit, 16, dither, result, progress);
            return;
        case ColorReduction::Optimised256:
            ReduceOptimised(source, TPixelFormat::pf8bit, 256, dither, result, progress);
            return;
        // Gray256 ignores dither, since every grey has an exact entry in the ramp.
        case ColorReduction::Gray256: ReduceToGray(source, result, progress); return;
    }
}

}  // namespace pixmerge::codecs
