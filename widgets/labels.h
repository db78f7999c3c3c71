#pragma once
// Captions drawn with depth: 3-D labels with a hard shadow, and a title label
// whose text is pressed into a picture.

#include <QLabel>
#include <QPixmap>
#include <QWidget>

namespace pixmerge {

// A yellow italic label with a black shadow 5 pixels down and to the right.
QLabel* Label3D(QWidget* parent, const char* name, const QString& text, QRect geometry, int pixelSize);

// A step of a guide: a yellow box with aqua text and an arrow that points from
// the box to the control the step is about. The text and the arrow are two
// labels (named apart, shown and hidden apart); the arrow lies over the box at
// the given side. Returns the text's label.
enum class TArrowSide { Left, Right };
QLabel* StepGuide(QWidget* parent, const char* textName, const char* arrowName, const QString& text,
                  const QString& arrow, int arrowPixelSize, TArrowSide side, QRect geometry);

// Text pressed into a picture: a raised outer frame, the picture anchored at
// the top-right corner, and the text sunken (dark above-left, light below-right).
class TSunkenTextLabel : public QWidget {
public:
    TSunkenTextLabel(const QString& text, QPixmap background, QWidget* parent);

    const QString& Text() const { return text_; }
    void SetText(const QString& text);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString text_;
    QPixmap background_;
};

}  // namespace pixmerge
