// The knob: its position kept in range and fractional, the keys, the wheel and
// a drag around the centre turning it, the truncated display text, the signal
// raised for code changes too, and what a screen reader sees and sets.

#include "widgets/knob.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QAccessibleValueInterface>
#include <QApplication>
#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>

#include <cmath>
#include <numbers>
#include <vector>

namespace pixmerge {
namespace {

class KnobTest : public testing::Test {
protected:
    KnobTest() {
        knob.resize(100, 100);
        knob.SetRange(0, 255);
    }

    // The point 40 pixels from the centre at a clockwise angle from the top.
    static QPoint At(double degrees) {
        const double radians = degrees * std::numbers::pi / 180;
        return QPointF(50 + 40 * std::sin(radians), 50 - 40 * std::cos(radians)).toPoint();
    }

    // Presses at the first angle, moves through the others and releases at the
    // last; the positions after each move.
    std::vector<double> Drag(const std::vector<double>& degrees) {
        QTest::mousePress(&knob, Qt::LeftButton, {}, At(degrees.front()));
        std::vector<double> positions;
        for (std::size_t i = 1; i < degrees.size(); ++i) {
            QTest::mouseMove(&knob, At(degrees[i]));
            positions.push_back(knob.Position());
        }
        QTest::mouseRelease(&knob, Qt::LeftButton, {}, At(degrees.back()));
        return positions;
    }

    TiKnob knob;
    QSignalSpy changes{&knob, &TiKnob::positionChanged};
    QSignalSpy clicks{&knob, &TiKnob::clicked};
};

TEST_F(KnobTest, KeepsFractionalPositionsAndClampsToItsRange) {
    knob.SetRange(-250, 250);
    knob.SetPosition(-0.9);
    EXPECT_EQ(knob.Position(), -0.9);
    knob.SetPosition(300);
    EXPECT_EQ(knob.Position(), 250);
    knob.SetPosition(-1000);
    EXPECT_EQ(knob.Position(), -250);
    knob.SetRange(10, 20);
    EXPECT_EQ(knob.Position(), 10);
    knob.SetRange(5, -5);  // reversed bounds are swapped
    EXPECT_EQ(knob.Minimum(), -5);
    EXPECT_EQ(knob.Maximum(), 5);
    EXPECT_EQ(knob.Position(), 5);
}

TEST_F(KnobTest, CodeChangesRaiseThePositionSignalOnlyWhenThePositionChanges) {
    knob.SetPosition(50);
    knob.SetPosition(50);
    knob.SetPosition(300);
    knob.SetPosition(400);  // clamps to the 255 it already has
    ASSERT_EQ(changes.count(), 2);
    EXPECT_EQ(changes[0][0].toDouble(), 50);
    EXPECT_EQ(changes[1][0].toDouble(), 255);
    EXPECT_EQ(clicks.count(), 0);
}

struct KeyCase {
    Qt::Key key;
    int presses;
    double start;
    double expected;
};

TEST_F(KnobTest, KeysStepByATenthAndByOneWithinTheRange) {
    const std::vector<KeyCase> cases = {
        {Qt::Key_Up, 10, 0, 1},  // exactly 1, not 0.999...: the operations truncate
        {Qt::Key_Right, 3, 0, 0.3},    {Qt::Key_Down, 1, 5, 4.9},   {Qt::Key_Left, 2, 0.1, 0},
        {Qt::Key_PageUp, 2, 7.5, 9.5}, {Qt::Key_PageDown, 3, 2, 0}, {Qt::Key_PageUp, 1, 254.5, 255},
        {Qt::Key_Home, 1, 80, 0},      {Qt::Key_End, 1, 80, 255},
    };
    for (const KeyCase& c : cases) {
        knob.SetPosition(c.start);
        for (int i = 0; i < c.presses; ++i)
            QTest::keyClick(&knob, c.key);
        EXPECT_DOUBLE_EQ(knob.Position(), c.expected) << "key " << c.key << " from " << c.start;
    }
    knob.SetPosition(0);
    for (int i = 0; i < 10; ++i)
        QTest::keyClick(&knob, Qt::Key_Up);
    EXPECT_EQ(static_cast<int>(knob.Position()), 1);
}

TEST_F(KnobTest, TheWheelTurnsOneStepPerNotch) {
    knob.SetPosition(100);
    for (int delta : {120, 120, -360}) {
        QWheelEvent wheel(QPointF(50, 50), knob.mapToGlobal(QPointF(50, 50)), {}, QPoint(0, delta),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(&knob, &wheel);
    }
    ASSERT_EQ(changes.count(), 4);
    EXPECT_EQ(changes[1][0].toDouble(), 101);
    EXPECT_EQ(changes[2][0].toDouble(), 102);
    EXPECT_EQ(knob.Position(), 99);
}

struct DragCase {
    double start;
    std::vector<double> degrees;
    std::vector<double> positions;
};

TEST_F(KnobTest, ADragTurnsByThePointersTurnAndNeverCrossesTheGap) {
    knob.SetRange(0, 300);  // one unit per degree of the sweep
    const std::vector<DragCase> cases = {
        // Pointing up; the pointer turns 45 degrees clockwise, then 90 back.
        {150, {90, 135, 45}, {195, 105}},
        // Pressed far from where the knob points, it does not jump there.
        {150, {-135, -130}, {155}},
        // Across the top the shorter way round: from -10 to 10 degrees is +20.
        {150, {-10, 10}, {170}},
        // From the minimum backwards, round through the gap.
        {0, {0, -60, -120, -170, 170, 120}, {0, 0, 0, 0, 0}},
        // From near the maximum past the end, through the gap, and back 20 degrees.
        {290, {90, 120, 150, 170, -170, -150, -170}, {300, 300, 300, 300, 300, 280}},
    };
    for (const DragCase& c : cases) {
        knob.SetPosition(c.start);
        const std::vector<double> positions = Drag(c.degrees);
        ASSERT_EQ(positions.size(), c.positions.size());
        for (std::size_t i = 0; i < positions.size(); ++i)
            EXPECT_NEAR(positions[i], c.positions[i], 1) << "from " << c.start << ", move " << i;
    }
}

TEST_F(KnobTest, AClickWithoutTurningRaisesOnlyTheClickSignal) {
    knob.SetPosition(100);
    changes.clear();
    QTest::mouseClick(&knob, Qt::LeftButton, {}, {70, 20});
    EXPECT_EQ(clicks.count(), 1);
    EXPECT_EQ(changes.count(), 0);
    EXPECT_EQ(knob.Position(), 100);
}

TEST_F(KnobTest, ShowsItsPositionTruncatedTowardZero) {
    knob.SetRange(-250, 250);
    const std::vector<std::pair<double, QString>> cases = {
        {249.9, "249"}, {100, "100"}, {2.5, "2"}, {3.5, "3"},   {0.1, "0"},
        {-0.4, "0"},    {-0.6, "0"},  {-1, "-1"}, {-1.6, "-1"}, {-249.99, "-249"},
    };
    for (const auto& [position, text] : cases) {
        knob.SetPosition(position);
        EXPECT_EQ(knob.DisplayText(), text) << position;
    }
}

TEST_F(KnobTest, ScreenReadersSeeADialWithItsCaptionAndCanSetIt) {
    knob.setAccessibleName(" Contrast ");
    knob.SetRange(-250, 250);
    knob.SetPosition(12.5);
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(&knob);
    ASSERT_NE(accessible, nullptr);
    EXPECT_EQ(accessible->role(), QAccessible::Dial);
    EXPECT_EQ(accessible->text(QAccessible::Name), " Contrast ");
    EXPECT_EQ(accessible->text(QAccessible::Value), "12");
    QAccessibleValueInterface* value = accessible->valueInterface();
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(value->currentValue().toDouble(), 12.5);
    EXPECT_EQ(value->minimumValue().toDouble(), -250);
    EXPECT_EQ(value->maximumValue().toDouble(), 250);
    EXPECT_EQ(value->minimumStepSize().toDouble(), 0.1);
    changes.clear();
    value->setCurrentValue(-40.25);
    EXPECT_EQ(knob.Position(), -40.25);
    EXPECT_EQ(changes.count(), 1);
    value->setCurrentValue(1000);
    EXPECT_EQ(knob.Position(), 250);
}

}  // namespace
}  // namespace pixmerge
