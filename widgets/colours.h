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

}  // namespace pixmerge
