#pragma once
// Bringing a picture to the colour depth of a load or save setting.

#include "image_file.h"
#include "progress.h"

namespace pixmerge::codecs {

// Which colours a reduced picture may use.
enum class ColorReduction {
    TrueColor,     // 24 bits, nothing reduced
    BlackWhite,    // 1 bit: black and white
    SystemVga16,   // 4 bits: the fixed 16-colour VGA palette
    Optimised16,   // 4 bits: the 16 colours that fit the picture best
    Optimised256,  // 8 bits: the 256 colours that fit the picture best
    Gray256,       // 8 bits: a ramp of 256 greys
};

// What a picture is written as: its colours, the bits per pixel the file stores
// them with (which may be more than the colours need), and for JPEG grey or colour.
struct SaveDepth {
    ColorReduction colors = ColorReduction::TrueColor;
    int storedBits = 24;
    bool gray = false;
};

// The display depth the automatic settings follow: 4, 8 or 24, from the engine's
// display bits per pixel (4 or fewer give 4, 16 or more give 24, else 8).
int DisplayDepth();

ColorReduction LoadReduction(TLoadResolution resolution);
SaveDepth SaveDepthFor(TImageFileFormat format, TSaveResolution resolution);

// Bits per pixel of a reduction's colours: 1, 4, 8 or 24.
int BitsOf(ColorReduction reduction);

// A new picture with the colours of the reduction, at its depth (pf1bit, pf4bit,
// pf8bit with the colour table, or pf24bit), dithered with Floyd-Steinberg error
// diffusion when dither is true. The long reductions report their progress.
void ReduceColors(const TBitmap& source, ColorReduction reduction, bool dither, TBitmap& result,
                  const ProgressSpan& progress = {});

}  // namespace pixmerge::codecs
