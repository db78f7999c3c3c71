#pragma once
// A dark desktop palette (dark faces and backgrounds, light text) made the application's palette for one
// test and put back afterwards, and the contrast between two colours as readability guides measure it.

#include <QApplication>
#include <QColor>
#include <QPalette>

#include <algorithm>
#include <cmath>

namespace pixmerge::test {

class TDarkPalette {
public:
    TDarkPalette() : saved_(QApplication::palette()) {
        QPalette dark;
        const QColor face(53, 53, 53);
        for (const QPalette::ColorRole role : {QPalette::Window, QPalette::Button})
            dark.setColor(role, face);
        dark.setColor(QPalette::Base, QColor(35, 35, 35));
        dark.setColor(QPalette::AlternateBase, face);
        for (const QPalette::ColorRole role :
             {QPalette::WindowText, QPalette::Text, QPalette::ButtonText, QPalette::HighlightedText})
            dark.setColor(role, QColor(230, 230, 230));
        dark.setColor(QPalette::Highlight, QColor(42, 130, 218));
        dark.setColor(QPalette::Light, face.lighter(150));
        dark.setColor(QPalette::Midlight, face.lighter(125));
        dark.setColor(QPalette::Mid, face.darker(130));
        dark.setColor(QPalette::Dark, face.darker(150));
        dark.setColor(QPalette::Shadow, Qt::black);
        QApplication::setPalette(dark);
    }
    ~TDarkPalette() { QApplication::setPalette(saved_); }
    TDarkPalette(const TDarkPalette&) = delete;
    TDarkPalette& operator=(const TDarkPalette&) = delete;

private:
    QPalette saved_;
};

// From 1 (the same lightness) to 21 (black on white); text reads well from 4.5.
inline double ContrastRatio(const QColor& a, const QColor& b) {
    const auto luminance = [](const QColor& colour) {
        const auto linear = [](double channel) {
            return channel <= 0.03928 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * linear(colour.redF()) + 0.7152 * linear(colour.greenF()) +
               0.0722 * linear(colour.blueF());
    };
    const double lighter = std::max(luminance(a), luminance(b));
    const double darker = std::min(luminance(a), luminance(b));
    return (lighter + 0.05) / (darker + 0.05);
}

}  // namespace pixmerge::test
