#pragma once
// The colours of the program's windows, each defined once, and the one way the
// kit sets a colour of a widget's palette.

#include <QColor>
#include <QPalette>
#include <QWidget>

namespace pixmerge {

// Captions of group boxes and check boxes, the menus' side bar.
inline const QColor kAqua(0, 255, 255);
// 3-D labels and the faces of the selectors.
inline const QColor kYellow(255, 255, 0);
// The text of the selectors.
inline const QColor kBlue(0, 0, 255);
// Menu text and the dark end of the menus' side bar.
inline const QColor kNavy(0, 0, 128);

// Text of a control that is disabled.
inline const QColor kDimmed(128, 128, 128);

// The knobs' and switch sliders' faces with their marks, whatever the desktop's palette.
inline const QColor kKnobFace(239, 239, 239);
inline const QColor kKnobText(0, 0, 0);
inline const QColor kKnobEdge(159, 159, 159);
inline const QColor kKnobGroove(184, 184, 184);
inline const QColor kKnobPointer(48, 140, 198);

inline void SetColour(QWidget* widget, QPalette::ColorRole role, const QColor& colour) {
    QPalette palette = widget->palette();
    palette.setColor(role, colour);
    widget->setPalette(palette);
}

// The colour while enabled; dimmed while disabled.
inline void SetTextColour(QWidget* widget, const QColor& colour) {
    SetColour(widget, QPalette::WindowText, colour);
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Disabled, QPalette::WindowText, kDimmed);
    widget->setPalette(palette);
}

// A light background fixed for the text of a list or an edit, whatever the desktop's palette: black
// text on it, dimmed while disabled.
inline void SetTextBackground(QWidget* widget, const QColor& background) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Base, background);
    palette.setColor(QPalette::Text, Qt::black);
    palette.setColor(QPalette::Disabled, QPalette::Text, kDimmed);
    widget->setPalette(palette);
}

// The designed colours of a knob or a switch slider; the desktop's palette would turn them dark on a
// dark desktop.
inline void SetKnobColours(QWidget* widget) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Button, kKnobFace);
    palette.setColor(QPalette::ButtonText, kKnobText);
    palette.setColor(QPalette::Dark, kKnobEdge);
    palette.setColor(QPalette::Mid, kKnobGroove);
    palette.setColor(QPalette::Highlight, kKnobPointer);
    widget->setPalette(palette);
}

}  // namespace pixmerge
