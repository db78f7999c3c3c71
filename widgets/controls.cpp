#include "widgets/controls.h"

#include "widgets/accessibility.h"
#include "widgets/colours.h"
#include "widgets/fonts.h"
#include "widgets/panels.h"

#include <qdrawutil.h>
#include <QFocusEvent>
#include <QPainter>

#include <algorithm>

namespace pixmerge {
namespace {

// The edge, a pixel of space, the focus ring and another pixel.
constexpr int kInset = 4;
// Kept between a check box and its parent's right edge, which is a group's frame.
constexpr int kEdgeGap = 4;

}  // namespace

QGroupBox* GroupBox(QWidget* parent, const QString& name, const QString& caption, QRect geometry) {
    auto* box = new TInsetGroupBox(caption, parent);
    box->setObjectName(name);
    box->setGeometry(geometry);
    box->setFont(PixelFont(TTypeface::Comic, 13, true, true));
    SetTextColour(box, kAqua);
    return box;
}

QCheckBox* CheckBox(QWidget* parent, const char* name, const QString& caption, QRect geometry) {
    auto* box = new QCheckBox(caption, parent);
    box->setObjectName(name);
    box->setGeometry(geometry);
    box->setFont(PixelFont(TTypeface::Comic, 13, true, true));
    box->setLayoutDirection(Qt::RightToLeft);  // the box to the right of the text
    box->setFocusPolicy(Qt::TabFocus);
    SetTextColour(box, kAqua);
    box->adjustSize();
    // The substitute type runs wider than the designed width: rather than lose its box (which is at the
    // right) past the parent's edge, it moves left as far as it must.
    const int overrun = box->geometry().right() + 1 + kEdgeGap - parent->width();
    if (overrun > 0) box->move(std::max(kEdgeGap, box->x() - overrun), box->y());
    return box;
}

QLabel* PlainLabel(QWidget* parent, const char* name, const QString& text, QRect geometry) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setGeometry(geometry);
    label->setFont(PixelFont(TTypeface::Sans, 11));
    SetTextColour(label, kAqua);
    label->adjustSize();  // the substitute type runs wider than the designed width
    return label;
}

QComboBox* EditableCombo(QWidget* parent, const char* name, const QStringList& items, const QString& text,
                         QRect geometry) {
    InstallAccessibility();
    auto* combo = new QComboBox(parent);
    combo->setObjectName(name);
    combo->setEditable(true);
    combo->setInsertPolicy(QComboBox::NoInsert);
    // Without a completer Enter keeps the typed text too: an item is taken only when it is the very text.
    combo->setCompleter(nullptr);
    combo->addItems(items);
    combo->setEditText(text);
    combo->setGeometry(geometry);
    return combo;
}

namespace {

// Blue bold text on a yellow face.
void SelectorLook(QWidget* widget, const char* name, QRect geometry) {
    widget->setObjectName(name);
    widget->setGeometry(geometry);
    widget->setFont(PixelFont(TTypeface::Sans, 11, true));
    for (const QPalette::ColorRole face : {QPalette::Button, QPalette::Base})
        SetColour(widget, face, kYellow);
    for (const QPalette::ColorRole text : {QPalette::ButtonText, QPalette::Text})
        SetColour(widget, text, kBlue);
}

}  // namespace

QComboBox* Selector(QWidget* parent, const char* name, const QStringList& items, QRect geometry) {
    InstallAccessibility();
    auto* combo = new QComboBox(parent);
    combo->addItems(items);
    SelectorLook(combo, name, geometry);
    return combo;
}

QSpinBox* SpinBox(QWidget* parent, const char* name, int minimum, int maximum, QRect geometry) {
    auto* spin = new QSpinBox(parent);
    spin->setRange(minimum, maximum);
    SelectorLook(spin, name, geometry);
    return spin;
}

TShadowButton::TShadowButton(const QString& caption, QWidget* parent) : QPushButton(caption, parent) {
    setFocusPolicy(Qt::TabFocus);
    setAttribute(Qt::WA_Hover);
}

QRect TShadowButton::ContentRect() const {
    return rect().marginsRemoved(QMargins(kInset, kInset, kInset, kInset));
}

QSize TShadowButton::sizeHint() const {
    return fontMetrics().size(Qt::TextShowMnemonic, text()) + QSize(2 * kInset, 2 * kInset);
}

void TShadowButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const bool pressed = isDown();
    if (!isEnabled()) {
        painter.setOpacity(0.5);
    } else if (pressed || underMouse()) {
        // Translucent, so the picture behind still shows through.
        QPalette edges;
        edges.setColor(QPalette::Light, QColor(255, 255, 255, 170));
        edges.setColor(QPalette::Dark, QColor(0, 0, 0, 170));
        const QBrush face(pressed ? QColor(0, 0, 0, 50) : QColor(255, 255, 255, 40));
        qDrawShadePanel(&painter, rect(), edges, pressed, 1, &face);
    }
    const QRect content = ContentRect().translated(pressed ? QPoint(1, 1) : QPoint());
    if (!icon().isNull()) icon().paint(&painter, content);
    painter.setPen(palette().color(QPalette::ButtonText));
    painter.drawText(content, Qt::AlignCenter | Qt::TextShowMnemonic, text());
    if (hasFocus() && keyboardFocus_) {
        painter.setPen(QPen(palette().color(QPalette::ButtonText), 1, Qt::DotLine));
        painter.drawRect(rect().adjusted(2, 2, -3, -3));
    }
}

void TShadowButton::focusInEvent(QFocusEvent* event) {
    const Qt::FocusReason reason = event->reason();
    keyboardFocus_ =
        reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason || reason == Qt::ShortcutFocusReason;
    QPushButton::focusInEvent(event);
}

TShadowButton* ShadowButton(QWidget* parent, const char* name, const QString& caption, QRect geometry) {
    auto* button = new TShadowButton(caption, parent);
    button->setObjectName(name);
    button->setFont(PixelFont(TTypeface::Sans, 11));
    SetColour(button, QPalette::ButtonText, Qt::white);
    const int side = (std::max(0, button->sizeHint().width() - geometry.width()) + 1) / 2;
    button->setGeometry(geometry.adjusted(-side, 0, side, 0));
    return button;
}

}  // namespace pixmerge
