// A title's type: the largest bold italic size, up to the designed one, in
// which the text fits its box, and never below 8 pixels.

#include "widgets/fonts.h"

#include <gtest/gtest.h>

namespace pixmerge {
namespace {

int Advance(const QFont& font, const QString& text) {
    return QFontMetrics(font).horizontalAdvance(text);
}

TEST(TitleFont, IsTheLargestSizeUpToTheDesignedOneInWhichTheTextFits) {
    struct TCase {
        const char* text;
        int width;
    };
    const TCase cases[] = {{"QEV", 200}, {" QEV Image Converter ", 194}, {" QEV Image Converter ", 120}};
    for (const auto& [text, width] : cases) {
        const QFont font = TitleFont(text, width, 24);
        EXPECT_TRUE(font.bold() && font.italic()) << text;
        ASSERT_LE(font.pixelSize(), 24) << text;
        EXPECT_LE(Advance(font, text), width) << text << " in " << width;
        if (font.pixelSize() == 24) continue;
        QFont larger = font;
        larger.setPixelSize(font.pixelSize() + 1);
        EXPECT_GT(Advance(larger, text), width) << text << " in " << width;
    }
    EXPECT_EQ(TitleFont("QEV", 200, 24).pixelSize(), 24);
    // No size fits: the smallest.
    EXPECT_EQ(TitleFont("A title far too long for its box", 10, 24).pixelSize(), 8);
}

}  // namespace
}  // namespace pixmerge
