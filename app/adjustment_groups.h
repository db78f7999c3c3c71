#pragma once
// The main window's six adjustment groups, without their widgets: each a knob
// that sets one effect setting continuously and a switch slider whose lettered
// steps jump the knob to fixed values. The window builds its groups from this
// table and runs their operations through the functions below.

#include "imager/bitmap_options.h"

#include <array>
#include <optional>
#include <string_view>
#include <vector>

namespace pixmerge {

enum class TAdjustment { Blend, Contrast, Rotation, Saturation, Sharpen, Sponge };

struct TAdjustmentGroup {
    TAdjustment adjustment;
    std::string_view boxName;
    std::string_view caption;  // as the group box shows it, blanks included
    std::string_view knobName;
    double knobMinimum;
    double knobMaximum;
    std::string_view sliderName;
    std::string_view sliderLabels;  // comma-separated, one per step
    int sliderInitialStep;
    std::string_view sliderHint;
    // The knob value of each step, by step number; an empty entry changes nothing.
    std::vector<std::optional<int>> stepValues;
};

// In the order the window lays them out: Blend, Contrast, Rotation, Saturation, Sharpen, Sponge.
const std::array<TAdjustmentGroup, 6>& AdjustmentGroups();
const TAdjustmentGroup& AdjustmentGroupOf(TAdjustment adjustment);

// The knob value a slider step sets; nothing for a step outside the table or without a value.
std::optional<double> StepKnobValue(TAdjustment adjustment, int step);

// A knob position as a setting takes it: truncated toward zero, never rounded.
int TruncatedPosition(double position);

// Writes a knob's truncated position into the setting its group drives. The blend
// amount is first set to 0 and then to the low 8 bits of the value, so that the
// pipeline runs again even when the amount stays (a newly loaded overlay blends in).
void WriteAdjustment(TfcBitmapOptions& options, TAdjustment adjustment, int value);

// The setting's current value, which the window gives the knob at start.
int ReadAdjustment(TfcBitmapOptions& options, TAdjustment adjustment);

}  // namespace pixmerge
