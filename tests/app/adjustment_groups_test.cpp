// The adjustment groups' step tables, the truncation of knob positions, and what
// writing a knob's value does to the effect settings.

#include "app/adjustment_groups.h"
#include "imager/imager_core.h"

#include <gtest/gtest.h>

namespace pixmerge {
namespace {

// Blend's and Sponge's step tables have no step -1 or 11. Rotation's step 9 exists but holds no
// value. Each of these lookups gives an empty result.
TEST(AdjustmentGroups, AStepOutsideTheTableOrWithoutAValueSetsNothing) {
    for (TAdjustment adjustment : {TAdjustment::Blend, TAdjustment::Sponge}) {
        EXPECT_FALSE(StepKnobValue(adjustment, -1));
        EXPECT_FALSE(StepKnobValue(adjustment, 11));
    }
    EXPECT_FALSE(StepKnobValue(TAdjustment::Rotation, 9));
}

// Checks a few starting values against what the window shows. Then it checks that every group can
// be reached through AdjustmentGroupOf and that each step value fits its knob's range.
TEST(AdjustmentGroups, StartAsTheWindowShowsThem) {
    EXPECT_EQ(AdjustmentGroupOf(TAdjustment::Contrast).sliderInitialStep, 5);  // F: no change
    EXPECT_EQ(AdjustmentGroupOf(TAdjustment::Saturation).knobMinimum, -1);
    EXPECT_EQ(AdjustmentGroupOf(TAdjustment::Sponge).caption, " Sponge ");
    for (const TAdjustmentGroup& group : AdjustmentGroups()) {
        // AdjustmentGroupOf must return the table's own entry. If two groups shared one
        // adjustment, one of them would fail this address check.
        EXPECT_EQ(&AdjustmentGroupOf(group.adjustment), &group);
        for (const std::optional<int>& value : group.stepValues)
            if (value) {
                // Steps without a value are skipped, and the knob's name labels a failing group.
                EXPECT_TRUE(*value >= group.knobMinimum && *value <= group.knobMaximum) << group.knobName;
            }
    }
}

// Cuts the fraction off instead of rounding: 254.9 gives 254 and -249.99 gives -249, while whole
// numbers pass through unchanged.
TEST(TruncatedPosition, TruncatesTowardZero) {
    EXPECT_EQ(TruncatedPosition(-0.9), 0);
    EXPECT_EQ(TruncatedPosition(-0.5), 0);  // a colourless image, not saturation's off value -1
    EXPECT_EQ(TruncatedPosition(254.9), 254);
    EXPECT_EQ(TruncatedPosition(-249.99), -249);
    EXPECT_EQ(TruncatedPosition(360.0), 360);
}

// An imager holding a small picture, counting the pipeline's runs.
class AdjustmentWrites : public testing::Test {
protected:
    // The overlay matches the picture's 4 × 3 size. OnChange is hooked up last and the count is
    // then set to zero, so only a test's own writes are counted.
    AdjustmentWrites() {
        TfcBitmap picture, overlay;
        picture.SetSize(4, 3);
        overlay.SetSize(4, 3);
        core.SetBounds(0, 0, 4, 3);
        core.SetPreProcess(true);
        core.Picture().SetGraphic(&picture);
        options().AlphaBlend().SetBitmap(overlay);
        options().OnChange = [this](TfcBitmapOptions*) { ++runs; };
        runs = 0;
    }
    TfcBitmapOptions& options() { return core.BitmapOptions(); }

    TfcImagerCore core;
    int runs = 0;
};

TEST_F(AdjustmentWrites, EachGroupWritesItsSetting) {
    const std::pair<TAdjustment, int> writes[] = {{TAdjustment::Contrast, -120},  {TAdjustment::Rotation, 45},
                                                  {TAdjustment::Saturation, 500}, {TAdjustment::Sharpen, 3},
                                                  {TAdjustment::Sponge, 25},      {TAdjustment::Blend, 200}};
    for (const auto& [adjustment, value] : writes) {
        WriteAdjustment(options(), adjustment, value);
        EXPECT_EQ(ReadAdjustment(options(), adjustment), value) << AdjustmentGroupOf(adjustment).knobName;
    }
}

// Writing a value that a setting already holds runs nothing. A blend written twice at 50 runs once
// and then twice more, for 3 in all.
TEST_F(AdjustmentWrites, AnUnchangedValueRunsNoPipelineExceptTheBlendsNonZeroOne) {
    WriteAdjustment(options(), TAdjustment::Contrast, 0);
    WriteAdjustment(options(), TAdjustment::Blend, 0);
    EXPECT_EQ(runs, 0);
    WriteAdjustment(options(), TAdjustment::Blend, 50);
    EXPECT_EQ(runs, 1);
    // 50 again: to 0 and back, so a newly loaded overlay is blended in.
    WriteAdjustment(options(), TAdjustment::Blend, 50);
    EXPECT_EQ(runs, 3);
    // The low 8 bits.
    WriteAdjustment(options(), TAdjustment::Blend, 256 + 7);
    // 263 is 0x107, so its low byte leaves an amount of 7.
    EXPECT_EQ(options().AlphaBlend().Amount(), 7);
}

}  // namespace
}  // namespace pixmerge
