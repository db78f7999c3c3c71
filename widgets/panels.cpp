/*
 * Paints bevelled frames with qDrawShadeRect and sets tiled window backgrounds through the
 * palette's Window brush. TexturedPanel combines both: a TBevelPanel filled with the texture
 * PanelTexture returns. That texture is drawn once into a static QImage and turned into a new
 * pixmap on each call.
 */
#include "widgets/panels.h"

#include "artwork/artwork.h"
#include "imager/bitmap_image.h"

#include <qdrawutil.h>
#include <QPainter>
#include <QPainterPath>

namespace pixmerge {

void TBevelPanel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // Sunken, one pixel wide and no middle line: the lowered one-pixel bevel.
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
    // Clipping out the caption's rectangle leaves the gap in the frame where the title goes.
    painter.setClipPath(outside.subtracted(captionArea));
    // The frame starts half a line down so its top edge passes through the caption's middle.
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
    // Without auto-fill the Window brush would not be painted behind the widget.
    widget->setAutoFillBackground(true);
}

// Drawn once and kept as an image: a pixmap may not outlive the application.
QPixmap PanelTexture() {
    static const QImage texture = [] {
        TfcBitmap bitmap;
        artwork::DrawPanelTexture(bitmap);
        // copy() gives the kept image pixels of its own, apart from the local bitmap that ends
        // with the lambda.
        return ImageOf(bitmap).copy();
    }();
    return QPixmap::fromImage(texture);
}

TBevelPanel* TexturedPanel(QWidget* parent, const char* name, QRect geometry) {
    auto* panel = new TBevelPanel(parent);
    panel->setObjectName(name);
    panel->setGeometry(geometry);
    SetTexture(panel, PanelTexture());
    return panel;
}

}  // namespace pixmerge
