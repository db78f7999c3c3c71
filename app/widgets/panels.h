#pragma once
// Frames drawn in the window's own style: a panel with a lowered one-pixel
// bevel, and a transparent group box with an inset frame whose caption sits
// 15 pixels in from the left.

#include <QGroupBox>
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

}  // namespace pixmerge
