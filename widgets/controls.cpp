#include "widgets/controls.h"

#include "widgets/colours.h"
#include "widgets/fonts.h"
#include "widgets/panels.h"

namespace pixmerge {

QGroupBox* GroupBox(QWidget* parent, const QString& name, const QString& caption, QRect geometry) {
    auto* box = new TInsetGroupBox(caption, parent);
    box->setObjectName(name);
    box->setGeometry(geometry);
    box->setFont(PixelFont(TTypeface::Comic, 13, true, true));
    SetColour(box, QPalette::WindowText, kAqua);
    return box;
}

QCheckBox* CheckBox(QWidget* parent, const char* name, const QString& caption, QRect geometry) {
    auto* box = new QCheckBox(caption, parent);
    box->setObjectName(name);
    box->setGeometry(geometry);
    box->setFont(PixelFont(TTypeface::Comic, 13, true, true));
    box->setLayoutDirection(Qt::RightToLeft);  // the box to the right of the text
    box->setFocusPolicy(Qt::TabFocus);
    SetColour(box, QPalette::WindowText, kAqua);
    box->adjustSize();
    return box;
}

QComboBox* Selector(QWidget* parent, const char* name, const QStringList& items, QRect geometry) {
    auto* combo = new QComboBox(parent);
    combo->setObjectName(name);
    combo->addItems(items);
    combo->setGeometry(geometry);
    combo->setFont(PixelFont(TTypeface::Sans, 11, true));
    for (const QPalette::ColorRole face : {QPalette::Button, QPalette::Base})
        SetColour(combo, face, kYellow);
    for (const QPalette::ColorRole text : {QPalette::ButtonText, QPalette::Text})
        SetColour(combo, text, kBlue);
    return combo;
}

QPushButton* ShadowButton(QWidget* parent, const char* name, const QString& caption, QRect geometry) {
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(name);
    button->setGeometry(geometry);
    button->setFlat(true);
    button->setFont(PixelFont(TTypeface::Sans, 11));
    SetColour(button, QPalette::ButtonText, Qt::white);
    return button;
}

}  // namespace pixmerge
