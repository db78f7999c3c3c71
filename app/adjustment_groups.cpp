#include "adjustment_groups.h"

#include <cmath>

namespace pixmerge {

namespace {

// Steps of 25 from `first`, `count` of them, then `last`.
std::vector<std::optional<int>> Steps(int first, int count, std::optional<int> last) {
    std::vector<std::optional<int>> steps;
    for (int i = 0; i < count; ++i)
        steps.push_back(first + 25 * i);
    if (last) steps.push_back(last);
    return steps;
}

std::vector<std::optional<int>> ContrastSteps() {
    std::vector<std::optional<int>> steps;
    for (int value = -250; value <= 250; value += 50)
        steps.push_back(value);
    return steps;
}

// Rotation: 0 to 315 in eighths; step I gives 360, as its hint says; step J has no value.
std::vector<std::optional<int>> RotationSteps() {
    std::vector<std::optional<int>> steps;
    for (int value = 0; value <= 360; value += 45)
        steps.push_back(value);
    steps.push_back(std::nullopt);
    return steps;
}

// Saturation: off (-1), colourless (0), then 500 to 4000 in steps of 500.
std::vector<std::optional<int>> SaturationSteps() {
    std::vector<std::optional<int>> steps = {-1};
    for (int value = 0; value <= 4000; value += 500)
        steps.push_back(value);
    return steps;
}

}  // namespace

const std::array<TAdjustmentGroup, 6>& AdjustmentGroups() {
    static const std::array<TAdjustmentGroup, 6> groups = {{
        {TAdjustment::Blend, " Blend ", "ikAlphaBlend", 0, 255, "issAlphaBlend", "A,B,C,D,E,F,G,H,I,J,K", 0,
         Steps(0, 10, 255)},
        {TAdjustment::Contrast, " Contrast ", "ikContrast", -250, 250, "issContrast", "A,B,C,D,E,F,G,H,I,J,K",
         5, ContrastSteps()},
        {TAdjustment::Rotation, " Rotation ", "ikRotation", 0, 360, "issRotation", "A,B,C,D,E,F,G,H,I,J", 0,
         RotationSteps()},
        {TAdjustment::Saturation, " Saturation ", "ikSaturation", -1, 4000, "issSaturation",
         "A,B,C,D,E,F,G,H,I,J", 0, SaturationSteps()},
        {TAdjustment::Sharpen, " Sharpen ", "ikSharpen", 0, 250, "issSharpen", "A,B,C,D,E,F,G,H,I,J,K", 0,
         Steps(0, 11, std::nullopt)},
        {TAdjustment::Sponge, " Sponge ", "ikSponge", 0, 100, "issSponge", "0,25,50,75,100", 0,
         Steps(0, 5, std::nullopt)},
    }};
    return groups;
}

const TAdjustmentGroup& AdjustmentGroupOf(TAdjustment adjustment) {
    return AdjustmentGroups()[std::size_t(adjustment)];
}

std::optional<double> StepKnobValue(TAdjustment adjustment, int step) {
    const std::vector<std::optional<int>>& steps = AdjustmentGroupOf(adjustment).stepValues;
    if (step < 0 || std::size_t(step) >= steps.size() || !steps[std::size_t(step)]) return std::nullopt;
    return double(*steps[std::size_t(step)]);
}

int TruncatedPosition(double position) {
    return int(std::trunc(position));
}

void WriteAdjustment(TfcBitmapOptions& options, TAdjustment adjustment, int value) {
    switch (adjustment) {
        case TAdjustment::Blend:
            options.AlphaBlend().SetAmount(0);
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
    return 0;
}

}  // namespace pixmerge
