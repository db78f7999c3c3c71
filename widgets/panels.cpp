#include "widgets/panels.h"

#include <qdrawutil.h>
#include <QPainter>
#include <QPainterPath>

namespace pixmerge {

void TBevelPanel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    qDrawShadeRect(&painter, rect(), palette(), true, 1, 0);
}

void TInsetGroupBox::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QFontMetrics metrics(font());
    const QRect caption(kCaptionIndent, 0, metrics.horizontalAdvance(title()), metrics.height());
    // The frame runs through the caption's middle and breaks for it.
    QPainterPath outside;
    outside.addRect(rect());
    QPainterPath captionArea;
    captionArea.addRect(caption);
    painter.setClipPath(outside.subtracted(captionArea));
    const QRect frame = rect().adjusted(0, metrics.height() / 2, 0, 0);
    QPalette shades = palette();
    shades.setColor(QPalette::Dark, QColor(0, 0, 0, 150));
    shades.setColor(QPalette::Light, QColor(255, 255, 255, 110));
    qDrawShadeRect(&painter, frame, shades, true, 1, 0);
    painter.setClipping(false);
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(caption, Qt::AlignLeft | Qt::AlignVCenter, title());
}

void SetTexture(QWidget* widget, const QPixmap& texture) {
    QPalette palette = widget->palette();
    palette.setBrush(QPalette::Window, QBrush(texture));
    widget->setPalette(palette);
    widget->setAutoFillBackground(true);
}

}  // namespace pixmerge
