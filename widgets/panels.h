#pragma once
// Frames drawn in the window's own style: a panel with a lowered one-pixel
// bevel, a transparent group box with an inset frame whose caption sits
// 15 pixels in from the left, and textured backgrounds.

#include <QGroupBox>
#include <QPixmap>
#include <QWidget>

namespace pixmerge {

class TBevelPanel : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent* event) override;
};

class TInsetGroupBox : public QGroupBox {
public:
    using QGroupBox::QGroupBox;

    static constexpr int kCaptionIndent = 15;

protected:
    void paintEvent(QPaintEvent* event) override;
};

// The widget's background: the picture repeated from its top left.
void SetTexture(QWidget* widget, const QPixmap& texture);

// The windows' dark woven background.
QPixmap PanelTexture();

// A bevelled panel with the woven background, named and placed.
TBevelPanel* TexturedPanel(QWidget* parent, const char* name, QRect geometry);

}  // namespace pixmerge
