#pragma once
// The windows' standard controls, made in one style: inset group boxes with
// aqua captions, check boxes with the box to the right of the text, yellow
// selectors with blue text, shadow buttons with white text, plain aqua labels,
// editable combo boxes and lists in a colour of their own.

#include "widgets/colours.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>

namespace pixmerge {

QGroupBox* GroupBox(QWidget* parent, const QString& name, const QString& caption, QRect geometry);
// Sized to its text; the geometry gives its place, moved left when the box would not fit in the parent.
QCheckBox* CheckBox(QWidget* parent, const char* name, const QString& caption, QRect geometry);
QComboBox* Selector(QWidget* parent, const char* name, const QStringList& items, QRect geometry);
// A number field with up and down arrows, in the selectors' colours.
QSpinBox* SpinBox(QWidget* parent, const char* name, int minimum, int maximum, QRect geometry);
// Aqua text in the window's type, sized to the text; the geometry gives its place.
QLabel* PlainLabel(QWidget* parent, const char* name, const QString& text, QRect geometry);
// A combo box whose text can also be typed, showing the text at first. A typed text is taken as typed:
// it adds no item and is never completed to one.
QComboBox* EditableCombo(QWidget* parent, const char* name, const QStringList& items, const QString& text,
                         QRect geometry);

// A list (or any widget made without a parent) named, placed on parent and filled with the colour, on
// which its text reads dark.
template <class List>
List* PlaceList(QWidget* parent, List* list, const char* name, const QString& accessibleName, QRect geometry,
                const QColor& colour) {
    list->setObjectName(name);
    list->setAccessibleName(accessibleName);
    list->setGeometry(geometry);
    SetTextBackground(list, colour);
    list->setParent(parent);
    return list;
}

// White text (or an icon, when it has one) on a transparent face that still reads as a button: under the
// pointer a light face with a raised edge, pressed a sunken one, and a dotted
// ring when the keyboard brings the focus to it. A click does not take the focus.
class TShadowButton : public QPushButton {
    Q_OBJECT

public:
    explicit TShadowButton(const QString& caption, QWidget* parent = nullptr);

    // Where the caption is drawn, inside the edge and the focus ring.
    QRect ContentRect() const;
    // The caption with room for the edge and the focus ring.
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;

private:
    // Not the focus a window gives its first control when it opens.
    bool keyboardFocus_ = false;
};

// A caption wider than the designed geometry widens it evenly about its centre.
TShadowButton* ShadowButton(QWidget* parent, const char* name, const QString& caption, QRect geometry);

// A user's click runs the operation twice, as a click and as a change; a change
// made from code runs it once, unless the signals are blocked.
template <class Receiver>
void ConnectClickAndChange(QCheckBox* box, Receiver* receiver, void (Receiver::*operation)()) {
    QObject::connect(box, &QCheckBox::toggled, receiver, operation);
    QObject::connect(box, &QCheckBox::clicked, receiver, operation);
}

template <class Receiver>
void ConnectClickAndChange(QComboBox* combo, Receiver* receiver, void (Receiver::*operation)()) {
    QObject::connect(combo, &QComboBox::activated, receiver, operation);
    QObject::connect(combo, &QComboBox::currentIndexChanged, receiver, operation);
}

}  // namespace pixmerge
