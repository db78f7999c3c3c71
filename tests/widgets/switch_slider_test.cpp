// The switch slider: steps from a label list, code changes that clamp without
// a signal, user moves by keys, click and drag that snap to a step and raise
// the signal, and what a screen reader sees and sets.

#include "widgets/switch_slider.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QAccessibleValueInterface>
#include <QSignalSpy>
#include <QTest>

#include <vector>

namespace pixmerge {
namespace {

// Eleven labels, A to K, give steps 0 to 10. The spies count positionChanged and clicked
// separately, because code, keys and mouse raise them differently.
class SwitchSliderTest : public testing::Test {
protected:
    SwitchSliderTest() {
        slider.SetLabels("A,B,C,D,E,F,G,H,I,J,K");
        slider.resize(230, slider.sizeHint().height());
    }

    // The point is rounded to whole pixels, so an offset of a fraction of a pixel may land on the
    // step's own mark.
    QPoint At(int step, double offset = 0) const {
        return (slider.StepPoint(step) + QPointF(offset, 0)).toPoint();
    }

    TiSwitchSlider slider;
    QSignalSpy changes{&slider, &TiSwitchSlider::positionChanged};
    QSignalSpy clicks{&slider, &TiSwitchSlider::clicked};
};

TEST_F(SwitchSliderTest, HasOneStepPerLabel) {
    EXPECT_EQ(slider.Maximum(), 10);
    slider.SetPosition(2);
    EXPECT_EQ(slider.DisplayText(), "C");
    slider.SetLabels("0,25,50,75,100");
    EXPECT_EQ(slider.Labels(), QStringList({"0", "25", "50", "75", "100"}));
    EXPECT_EQ(slider.Maximum(), 4);
    EXPECT_EQ(slider.DisplayText(), "50");
}

TEST_F(SwitchSliderTest, CodeChangesClampAndRaiseNoSignal) {
    slider.SetPosition(5);
    EXPECT_EQ(slider.Position(), 5);
    slider.SetPosition(15);
    EXPECT_EQ(slider.Position(), 10);
    slider.SetPosition(-3);
    EXPECT_EQ(slider.Position(), 0);
    // Position 9 is beyond the four steps that five labels allow, so the relabel must clamp it to
    // 4 and still raise no signal.
    slider.SetPosition(9);
    slider.SetLabels("0,25,50,75,100");
    EXPECT_EQ(slider.Position(), 4);
    EXPECT_EQ(changes.count(), 0);
    EXPECT_EQ(clicks.count(), 0);
}

struct KeyCase {
    Qt::Key key;
    int start;
    int expected;
};

TEST_F(SwitchSliderTest, KeysMoveOneOrTwoStepsWithinTheRowAndSignalEachChange) {
    // PageUp and PageDown move two steps and clamp at the ends: from 9, PageUp gives 10, not 11,
    // and from 1, PageDown gives 0. Arrow keys at an end leave the position as it is.
    const std::vector<KeyCase> cases = {
        {Qt::Key_Right, 5, 6},   {Qt::Key_Up, 5, 6},       {Qt::Key_Left, 5, 4},    {Qt::Key_Down, 5, 4},
        {Qt::Key_PageUp, 5, 7},  {Qt::Key_PageDown, 5, 3}, {Qt::Key_PageUp, 9, 10}, {Qt::Key_PageDown, 1, 0},
        {Qt::Key_Right, 10, 10}, {Qt::Key_Left, 0, 0},     {Qt::Key_Home, 6, 0},    {Qt::Key_End, 6, 10},
    };
    for (const KeyCase& c : cases) {
        slider.SetPosition(c.start);
        // The spy is cleared for each case, so only the signal from this key is counted.
        changes.clear();
        QTest::keyClick(&slider, c.key);
        EXPECT_EQ(slider.Position(), c.expected) << "key " << c.key << " from " << c.start;
        // A key that leaves the position unchanged, such as Right at 10, must raise nothing.
        if (c.expected == c.start) {
            EXPECT_EQ(changes.count(), 0) << "key " << c.key << " from " << c.start;
        } else {
            ASSERT_EQ(changes.count(), 1) << "key " << c.key << " from " << c.start;
            EXPECT_EQ(changes[0][0].toInt(), c.expected);
        }
    }
}

TEST_F(SwitchSliderTest, AClickOnALabelSnapsToItsStep) {
    // Clicks 3 pixels either side of step 3's mark both snap to step 3.
    QTest::mouseClick(&slider, Qt::LeftButton, {}, At(3, 3));
    EXPECT_EQ(slider.Position(), 3);
    QTest::mouseClick(&slider, Qt::LeftButton, {}, At(3, -3));
    EXPECT_EQ(slider.Position(), 3);
    QTest::mouseClick(&slider, Qt::LeftButton, {}, At(10));
    EXPECT_EQ(slider.Position(), 10);
    EXPECT_EQ(clicks.count(), 3);
    ASSERT_EQ(changes.count(), 2);  // the second click chose the step it already had
    EXPECT_EQ(changes[0][0].toInt(), 3);
    EXPECT_EQ(changes[1][0].toInt(), 10);
}

TEST_F(SwitchSliderTest, ADraggedThumbSnapsToTheNearestStepOnRelease) {
    // The spacing is the distance between neighbouring marks. Releasing 0.7 of a spacing past step
    // 6 is 0.3 from step 7, so step 7 is chosen.
    const double spacing = slider.StepPoint(1).x() - slider.StepPoint(0).x();
    QTest::mousePress(&slider, Qt::LeftButton, {}, At(0));
    QTest::mouseMove(&slider, At(6, spacing * 0.7));
    EXPECT_EQ(changes.count(), 0);  // nothing chosen while dragging
    QTest::mouseRelease(&slider, Qt::LeftButton, {}, At(6, spacing * 0.7));
    EXPECT_EQ(slider.Position(), 7);
    ASSERT_EQ(changes.count(), 1);
    EXPECT_EQ(changes[0][0].toInt(), 7);
    // A press, move and release count as a single click.
    EXPECT_EQ(clicks.count(), 1);
}

TEST_F(SwitchSliderTest, ScreenReadersSeeASliderWithItsCaptionAndCanSetIt) {
    slider.setAccessibleName(" Sponge ");
    slider.SetLabels("0,25,50,75,100");
    slider.SetPosition(1);
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(&slider);
    ASSERT_NE(accessible, nullptr);
    EXPECT_EQ(accessible->role(), QAccessible::Slider);
    EXPECT_EQ(accessible->text(QAccessible::Name), " Sponge ");
    // The Value text is the label at the position, while the value interface below reports the
    // step index, 1.
    EXPECT_EQ(accessible->text(QAccessible::Value), "25");
    QAccessibleValueInterface* value = accessible->valueInterface();
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(value->currentValue().toInt(), 1);
    EXPECT_EQ(value->minimumValue().toInt(), 0);
    EXPECT_EQ(value->maximumValue().toInt(), 4);
    // The minimum step size of 1 comes from the slider's kArrowStep.
    EXPECT_EQ(value->minimumStepSize().toInt(), 1);
    value->setCurrentValue(3);
    EXPECT_EQ(slider.Position(), 3);
    ASSERT_EQ(changes.count(), 1);  // a change by assistive technology is the user's
    EXPECT_EQ(changes[0][0].toInt(), 3);
}

}  // namespace
}  // namespace pixmerge
