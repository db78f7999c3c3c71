/*
 * Holds the constant description of the six adjustment groups and the functions that turn a
 * group's controls into bitmap settings. The table is built once on first use and indexed by the
 * enumeration's value, so its order must stay Blend, Contrast, Rotation, Saturation, Sharpen,
 * Sponge. A slider step becomes a knob value through StepKnobValue; a knob position goes through
 * TruncatedPosition and WriteAdjustment into the TfcBitmapOptions setting, and ReadAdjustment
 * reads that setting back.
 */
#include "adjustment_groups.h"

#include <cmath>

namespace pixmerge {

// Each entry lists as many step values as its slider has labels: eleven for Blend, Contrast and
// Sharpen, ten for Rotation and Saturation, five for Sponge. Contrast starts at step 5, whose
// value 0 is the "no change" step.
const std::array<TAdjustmentGroup, 6>& AdjustmentGroups() {
    // Rotation step I gives 360, as its hint says; step J has no value.
    // clang-format off
    static const std::array<TAdjustmentGroup, 6> groups = {{
        {TAdjustment::Blend, "lmd_gbAlphaBlend", " Blend ",
         "ikAlphaBlend", 0, 255,
         "issAlphaBlend", "A,B,C,D,E,F,G,H,I,J,K", 0,
         "Adjust the percentage of blending of the 2 bitmaps. A:0, B:25, C:50, D:75, E:100, F:125, "
         "G:150, H:175, I:200, J:225, K:255",
         {0, 25, 50, 75, 100, 125, 150, 175, 200, 225, 255}},
        {TAdjustment::Contrast, "lmd_gbContrast", " Contrast ",
         "ikContrast", -250, 250,
         "issContrast", "A,B,C,D,E,F,G,H,I,J,K", 5,
         "Contrast settings, negative values (A-E) appears faded. F: No change, G-K: sharper contrast.",
         {-250, -200, -150, -100, -50, 0, 50, 100, 150, 200, 250}},
        {TAdjustment::Rotation, "lmd_gbRotation", " Rotation ",
         "ikRotation", 0, 360,
         "issRotation", "A,B,C,D,E,F,G,H,I,J", 0,
         "Rotate Image. A:0, B:45, C:90, D:135, E:180, F:225, G:270, H:315, I:360",
         {0, 45, 90, 135, 180, 225, 270, 315, 360, std::nullopt}},
        {TAdjustment::Saturation, "lmd_gbSaturation", " Saturation ",
         "ikSaturation", -1, 4000,
         "issSaturation", "A,B,C,D,E,F,G,H,I,J", 0,
         "A: No, B:Black & White. This property determines color intensity.   A high value (500 "
         "and above) causes the image to appear awash in color. Low values make image appear more "
         "grayscale.",
         {-1, 0, 500, 1000, 1500, 2000, 2500, 3000, 3500, 4000}},
        {TAdjustment::Sharpen, "lmd_gbSharpen", " Sharpen ",
         "ikSharpen", 0, 250,
         "issSharpen", "A,B,C,D,E,F,G,H,I,J,K", 0,
         "",
         {0, 25, 50, 75, 100, 125, 150, 175, 200, 225, 250}},
        {TAdjustment::Sponge, "lmd_gbSponge", " Sponge ",
         "ikSponge", 0, 100,
         "issSponge", "0,25,50,75,100", 0,
         "",
         {0, 25, 50, 75, 100}},
    }};
    // clang-format on
    return groups;
}

const TAdjustmentGroup& AdjustmentGroupOf(TAdjustment adjustment) {
    // The enumerator's value is the array index: Blend is 0 and Sponge is 5, matching the table's
    // order.
    return AdjustmentGroups()[std::size_t(adjustment)];
}

std::optional<double> StepKnobValue(TAdjustment adjustment, int step) {
    const std::vector<std::optional<int>>& steps = AdjustmentGroupOf(adjustment).stepValues;
    // Negative steps, steps past the list and empty entries all give nothing; Rotation step 9 (J)
    // and step 10 both return nullopt, so the knob stays where it is.
    if (step < 0 || std::size_t(step) >= steps.size() || !steps[std::size_t(step)]) return std::nullopt;
    return double(*steps[std::size_t(step)]);
}

int TruncatedPosition(double position) {
    // Truncation toward zero: 49.9 gives 49, -0.7 gives 0 and -1.5 gives -1.
    return int(std::trunc(position));
}

void WriteAdjustment(TfcBitmapOptions& options, TAdjustment adjustment, int value) {
    switch (adjustment) {
        case TAdjustment::Blend:
            options.AlphaBlend().SetAmount(0);
            // Only the low 8 bits survive: 255 stays 255, 256 becomes 0 and -1 becomes 255.
            options.AlphaBlend().SetAmount(std::uint8_t(value & 0xFF));
            return;
        case TAdjustment::Contrast: options.SetContrast(value); return;
        case TAdjustment::Rotation: options.Rotation().SetAngle(value); return;
        case TAdjustment::Saturation: options.SetSaturation(value); return;
        case TAdjustment::Sharpen: options.SetSharpen(value); return;
        case TAdjustment::Sponge: options.SetSponge(value); return;
    }
}

int ReadAdjustment(TfcBitmapOptions& options, TAdjustment adjustment) {
    switch (adjustment) {
        case TAdjustment::Blend: return options.AlphaBlend().Amount();
        case TAdjustment::Contrast: return options.Contrast();
        case TAdjustment::Rotation: return options.Rotation().Angle();
        case TAdjustment::Saturation: return options.Saturation();
        case TAdjustment::Sharpen: return options.Sharpen();
        case TAdjustment::Sponge: return options.Sponge();
    }
    // Reached only for a value outside the six enumerators, which reads as 0.
    return 0;
}

}  // namespace pixmerge
