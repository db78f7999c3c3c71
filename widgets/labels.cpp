/*
 * Builds the kit's decorative captions. Label3D and StepGuide create QLabels parented to the given
 * widget, set their font and palette colour, and give them a drop shadow effect with no blur.
 * StepGuide lays an arrow label over a text label in one rectangle and returns the text label.
 * TSunkenTextLabel paints its picture, text and frame itself in paintEvent, repainting whenever
 * SetText changes the text.
 */
#include "widgets/labels.h"

#include "widgets/colours.h"
#include "widgets/fonts.h"

#include <QGraphicsDropShadowEffect>
#include <QPainter>

namespace pixmerge {

QLabel* Label3D(QWidget* parent, const char* name, const QString& text, QRect geometry, int pixelSize) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setGeometry(geometry);
    label->setFont(PixelFont(TTypeface::Comic, pixelSize, true, true));
    SetColour(label, QPalette::WindowText, kYellow);
    auto* shadow = new QGraphicsDropShadowEffect(label);
    shadow->setColor(Qt::black);
    shadow->setOffset(5, 5);
    // Zero blur makes the shadow a sharp copy of the text rather than a glow.
    shadow->setBlurRadius(0);
    label->setGraphicsEffect(shadow);
    return label;
}

QLabel* StepGuide(QWidget* parent, const char* textName, const char* arrowName, const QString& text,
                  const QString& arrow, int arrowPixelSize, TArrowSide side, QRect geometry) {
    const Qt::Alignment arrowSide = side == TArrowSide::Left ? Qt::AlignLeft : Qt::AlignRight;
    // The text keeps to the side away from the arrow so the two do not overlap in their shared
    // rectangle.
    const Qt::Alignment textSide = side == TArrowSide::Left ? Qt::AlignRight : Qt::AlignLeft;
    // Aqua on yellow, with a navy edge that keeps it legible.
    const auto guideLabel = [parent](const char* name, const QString& caption, const QFont& font, QRect place,
                                     Qt::Alignment alignment) {
        auto* label = new QLabel(caption, parent);
        label->setObjectName(name);
        label->setGeometry(place);
        label->setAlignment(alignment | Qt::AlignVCenter);
        label->setFont(font);
        SetColour(label, QPalette::WindowText, kAqua);
        auto* edge = new QGraphicsDropShadowEffect(label);
        edge->setColor(kNavy);
        edge->setOffset(1, 1);
        edge->setBlurRadius(0);
        label->setGraphicsEffect(edge);
        return label;
    };
    QLabel* box = guideLabel(textName, text, PixelFont(TTypeface::Comic, 27, true, true), geometry, textSide);
    // Only the text label fills a yellow background; the arrow label, made after it and so stacked
    // above it, stays transparent.
    box->setAutoFillBackground(true);
    SetColour(box, QPalette::Window, kYellow);
    QLabel* pointer = guideLabel(arrowName, arrow, PixelFont(TTypeface::Sans, arrowPixelSize, true),
                                 geometry.adjusted(3, 0, -3, 0), arrowSide);
    // Clicks pass through the arrow to the box beneath.
    pointer->setAttribute(Qt::WA_TransparentForMouseEvents);
    return box;
}

TSunkenTextLabel::TSunkenTextLabel(const QString& text, QPixmap background, QWidget* parent)
    : QWidget(parent), text_(text), background_(std::move(background)) {}

void TSunkenTextLabel::SetText(const QString& text) {
    text_ = text;
    update();
}

void TSunkenTextLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // Anchored right: a picture wider than the label loses its left part, a narrower one leaves
    // the label's left uncovered.
    painter.drawPixmap(width() - background_.width(), 0, background_);
    painter.setFont(font());
    const QRect area = rect();
    painter.setPen(QColor(0, 0, 40));
    // Three passes: dark shifted up-left, translucent white shifted down-right, then the face
    // colour on top, which makes the text look pressed in.
    painter.drawText(area.translated(-2, -2), Qt::AlignCenter, text_);
    painter.setPen(QColor(255, 255, 255, 200));
    painter.drawText(area.translated(1, 1), Qt::AlignCenter, text_);
    painter.setPen(QColor(255, 214, 120));
    painter.drawText(area, Qt::AlignCenter, text_);
    painter.setPen(Qt::white);
    // White top and left edges with dark right and bottom edges give the raised outer frame.
    painter.drawLine(0, 0, width() - 1, 0);
    painter.drawLine(0, 0, 0, height() - 1);
    painter.setPen(QColor(0, 0, 0, 160));
    painter.drawLine(width() - 1, 0, width() - 1, height() - 1);
    painter.drawLine(0, height() - 1, width() - 1, height() - 1);
}

}  // namespace pixmerge
