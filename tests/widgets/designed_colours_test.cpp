// The knob and the switch slider keep their designed light faces on a dark desktop palette.

#include "widgets/colours.h"
#include "widgets/knob.h"
#include "widgets/switch_slider.h"

#include "tests/support/dark_palette.h"

#include <gtest/gtest.h>

#include <QImage>

#include <cstdlib>

namespace pixmerge {
namespace {

// Each channel within a few steps, for the smoothing of the painted edges and shades.
bool Near(const QColor& a, const QColor& b) {
    return std::abs(a.red() - b.red()) <= 3 && std::abs(a.green() - b.green()) <= 3 &&
           std::abs(a.blue() - b.blue()) <= 3;
}

TEST(DesignedColoursTest, AKnobShowsItsDesignedFaceOnADarkDesktop) {
    const test::TDarkPalette dark;
    TiKnob knob;
    knob.resize(100, 100);
    // The face is lit from the top left; the designed colour lies 0.84 of the body's radius (43) from the
    // light's centre, which is a third of the radius up and left of the middle: here, right of that centre.
    const QImage face = knob.grab().toImage();
    const QColor sampled = face.pixelColor(QPoint(50 - 14 + 36, 50 - 14));
    EXPECT_TRUE(Near(sampled, kKnobFace)) << sampled.name().toStdString();
}

TEST(DesignedColoursTest, ASwitchSlidersThumbStaysLightOnADarkDesktop) {
    const test::TDarkPalette dark;
    TiSwitchSlider slider;
    slider.SetLabels("A,B,C,D,E");
    slider.resize(120, slider.sizeHint().height());
    const QImage shown = slider.grab().toImage();
    // Near the top of the thumb, which stands on the first step.
    const QColor thumb = shown.pixelColor(QPoint(int(slider.StepPoint(0).x()), 4));
    EXPECT_GT(thumb.lightness(), 200) << thumb.name().toStdString();
}

}  // namespace
}  // namespace pixmerge
