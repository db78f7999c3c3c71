#pragma once
// TiKnob: a rotary knob with a floating-point position kept within its range.
// Unlike the other controls, setting its position from code raises
// positionChanged as a user's turn does. Turned by dragging around its centre,
// the wheel and the keys (arrows 0.1, page keys 1). Shows the whole number its
// position stands for, truncated toward zero as the settings take it.

#include <QWidget>

#include <optional>

namespace pixmerge {

class TiKnob : public QWidget {
    Q_OBJECT

public:
    explicit TiKnob(QWidget* parent = nullptr);

    double Position() const { return position_; }
    // Clamps to the range; a changed position raises positionChanged before returning.
    void SetPosition(double value);

    double Minimum() const { return minimum_; }
    double Maximum() const { return maximum_; }
    // Swaps reversed bounds and pulls the position into the new range.
    void SetRange(double minimum, double maximum);

    // The position truncated toward zero, without decimals and never "-0".
    QString DisplayText() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // Angle swept from the minimum to the maximum; the gap is at the bottom.
    static constexpr double kSweepDegrees = 300;
    static constexpr double kArrowStep = 0.1;
    static constexpr double kPageStep = 1;

signals:
    void positionChanged(double position);
    void clicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    // A user's turn towards a position.
    void Turn(double target);
    QRectF BodyRect() const;
    // Clockwise angle from the top, -kSweepDegrees / 2 at the minimum.
    double AngleOf(double position) const;
    // The pointer's clockwise angle from the top around the centre; none near
    // the centre, where the angle jumps with every pixel.
    std::optional<double> PointerAngle(QPointF point) const;

    double position_ = 0;
    double minimum_ = 0;
    double maximum_ = 100;
    bool turning_ = false;
    // The pointer's angle at the last move of a drag.
    std::optional<double> dragAngle_;
};

}  // namespace pixmerge
