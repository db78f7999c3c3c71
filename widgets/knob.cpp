/*
 * A rotary knob whose every input path ends in SetPosition, which clamps into [minimum_, maximum_]
 * and only on a real change repaints, tells accessibility and emits positionChanged. Keys and the
 * wheel go through Turn, which rounds to a millionth first; a drag turns by the change in pointer
 * angle between one mouse move and the next. AngleOf maps the position onto a 300-degree sweep
 * centred on the top, and paintEvent draws ticks, a shaded body and a dot at that angle.
 */
#include "widgets/knob.h"

#include "widgets/accessibility.h"
#include "widgets/colours.h"
#include "widgets/step_keys.h"

#include <QAccessible>
#include <QKeyEvent>
#include <QPainter>
#include <QRadialGradient>
#include <QStyleOption>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

namespace pixmerge {
namespace {

// Ticks at both ends of the sweep and evenly between: 11 ticks over 300 degrees stand 30 degrees
// apart, from -150 to 150.
constexpr int kTicks = 11;
constexpr int kTickLength = 4;
constexpr int kTickGap = 3;
// Pixels around the centre where a drag does not turn the knob.
constexpr double kCentreDeadZone = 4;

double Radians(double degrees) {
    return degrees * std::numbers::pi / 180;
}

// The point at a clockwise angle from the top, at a distance from the centre.
QPointF PointAt(const QPointF& centre, double degrees, double radius) {
    // Sine for x and negated cosine for y because screen y grows downward: 90 degrees gives centre
    // plus (radius, 0), to the right.
    return centre + QPointF(radius * std::sin(Radians(degrees)), -radius * std::cos(Radians(degrees)));
}

}  // namespace

TiKnob::TiKnob(QWidget* parent) : QWidget(parent) {
    InstallAccessibility();
    SetKnobColours(this);
    setFocusPolicy(Qt::WheelFocus);
}

void TiKnob::SetPosition(double value) {
    value = std::clamp(value, minimum_, maximum_);
    // The exact comparison keeps a clamped repeat, such as Up at the maximum, from signalling
    // again.
    if (value == position_) return;
    position_ = value;
    update();
    QAccessibleValueChangeEvent change(this, position_);
    QAccessible::updateAccessibility(&change);
    emit positionChanged(position_);
}

void TiKnob::SetRange(double minimum, double maximum) {
    if (minimum > maximum) std::swap(minimum, maximum);
    minimum_ = minimum;
    maximum_ = maximum;
    update();
    // Re-clamping through SetPosition means a range that excludes the old position moves it and
    // emits positionChanged.
    SetPosition(position_);
}

QString TiKnob::DisplayText() const {
    // The cast truncates toward zero, and a whole number has no "-0".
    return QString::number(static_cast<long long>(position_));
}

QSize TiKnob::sizeHint() const {
    return {64, 64};
}

QSize TiKnob::minimumSizeHint() const {
    return {32, 32};
}

QRectF TiKnob::BodyRect() const {
    // Leaves tick gap and tick length on every side: a 64 by 64 widget gives a body 64 - 2 * 7 =
    // 50 pixels across.
    const double side = std::min(width(), height()) - 2 * (kTickLength + kTickGap);
    QRectF body(0, 0, side, side);
    body.moveCenter(QRectF(rect()).center());
    return body;
}

double TiKnob::AngleOf(double position) const {
    const double span = maximum_ - minimum_;
    // A zero span puts every position at the top and avoids dividing by zero. Example: range 0 to
    // 100, position 25 gives fraction 0.25 and angle 300 * -0.25 = -75.
    const double fraction = span > 0 ? (position - minimum_) / span : 0;
    return kSweepDegrees * (fraction - 0.5);
}

std::optional<double> TiKnob::PointerAngle(QPointF point) const {
    const QPointF offset = point - BodyRect().center();
    if (std::hypot(offset.x(), offset.y()) < kCentreDeadZone) return std::nullopt;
    // atan2(x, -y) measures clockwise from straight up: a point straight right gives 90, straight
    // below gives 180.
    return std::atan2(offset.x(), -offset.y()) * 180 / std::numbers::pi;
}

void TiKnob::paintEvent(QPaintEvent*) {
    QStyleOption option;
    option.initFrom(this);
    const QPalette& palette = option.palette;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);

    const QRectF body = BodyRect();
    const QPointF centre = body.center();
    const double radius = body.width() / 2;

    painter.setPen(QPen(palette.color(QPalette::WindowText), 1));
    for (int i = 0; i < kTicks; ++i) {
        const double angle = kSweepDegrees * (double(i) / (kTicks - 1) - 0.5);
        painter.drawLine(PointAt(centre, angle, radius + kTickGap),
                         PointAt(centre, angle, radius + kTickGap + kTickLength));
    }

    // Lit from the top left.
    QRadialGradient shade(centre - QPointF(radius / 3, radius / 3), radius * 1.4);
    const QColor face = palette.color(QPalette::Button);
    shade.setColorAt(0, face.lighter(140));
    shade.setColorAt(0.6, face);
    shade.setColorAt(1, face.darker(150));
    const bool focused = option.state & QStyle::State_HasFocus;
    painter.setPen(QPen(palette.color(focused ? QPalette::Highlight : QPalette::Dark), focused ? 2 : 1));
    painter.setBrush(shade);
    painter.drawEllipse(body);

    // An eighth of the radius but at least 2 pixels, set two dot radii inside the rim.
    const double dot = std::max(2.0, radius / 8);
    painter.setPen(Qt::NoPen);
    painter.setBrush(palette.color(QPalette::Highlight));
    painter.drawEllipse(PointAt(centre, AngleOf(position_), radius - 2 * dot), dot, dot);

    painter.setPen(palette.color(QPalette::ButtonText));
    painter.drawText(body, Qt::AlignCenter, DisplayText());
}

void TiKnob::Turn(double target) {
    // Rounding to a millionth keeps ten arrow steps from 0 at exactly 1, not 0.999...
    SetPosition(std::round(target * 1e6) / 1e6);
}

void TiKnob::keyPressEvent(QKeyEvent* event) {
    // Keys that give no target go to QWidget's handling, so they still reach the parent.
    const auto target = StepKeyTarget(event->key(), position_, kArrowStep, kPageStep, minimum_, maximum_);
    if (!target) return QWidget::keyPressEvent(event);
    Turn(*target);
    event->accept();
}

void TiKnob::wheelEvent(QWheelEvent* event) {
    // One page step per notch of 120.
    Turn(position_ + event->angleDelta().y() / 120.0 * kPageStep);
    event->accept();
}

void TiKnob::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
    turning_ = true;
    // A press near the centre stores no angle; turning then starts at the first move outside the
    // dead zone.
    dragAngle_ = PointerAngle(event->position());
}

void TiKnob::mouseMoveEvent(QMouseEvent* event) {
    if (!turning_) return;
    // Taken before the change: its handlers may run the next move.
    const std::optional<double> previous = std::exchange(dragAngle_, PointerAngle(event->position()));
    // A move into or out of the dead zone turns nothing but still updates dragAngle_.
    if (!previous || !dragAngle_) return;
    // The knob turns as far as the pointer turned, the shorter way round; it
    // stops at an end and turns back as soon as the pointer does.
    const double degrees = std::remainder(*dragAngle_ - *previous, 360.0);
    SetPosition(position_ + degrees / kSweepDegrees * (maximum_ - minimum_));
}

void TiKnob::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !turning_) return QWidget::mouseReleaseEvent(event);
    turning_ = false;
    // A release outside the widget ends the drag without clicked(); one inside emits it whether or
    // not the knob turned.
    if (rect().contains(event->position().toPoint())) emit clicked();
}

}  // namespace pixmerge
