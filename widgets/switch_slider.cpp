/*
 * Draws and drives a row of labelled steps with a thumb that snaps to one of them. Every position
 * change goes through Store, which clamps the step, repaints and tells assistive technology;
 * Choose adds the positionChanged signal on top. The geometry starts from Margin, which sizes
 * itself to the widest label or the thumb. StepX spreads the steps evenly between the two margins,
 * and NearestStep inverts that mapping. A mouse press or move only records a free thumb position
 * for painting; the release snaps it to a step, and keys go through StepKeyTarget and then Choose.
 */
#include "widgets/switch_slider.h"

#include "widgets/accessibility.h"
#include "widgets/colours.h"
#include "widgets/step_keys.h"

#include <QAccessible>
#include <QKeyEvent>
#include <QLinearGradient>
#include <QPainter>
#include <QStyleOption>

#include <algorithm>
#include <cmath>

namespace pixmerge {
namespace {

constexpr int kThumbWidth = 10;
constexpr int kThumbHeight = 16;
constexpr int kGrooveHeight = 4;
constexpr int kLabelGap = 2;
constexpr int kLabelPadding = 4;

}  // namespace

TiSwitchSlider::TiSwitchSlider(QWidget* parent) : QWidget(parent) {
    InstallAccessibility();
    SetKnobColours(this);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void TiSwitchSlider::SetLabels(const QString& labels) {
    labels_ = labels.split(',');
    // Re-clamps the old position to the new steps without a signal: with five labels at position
    // 4, a switch to three labels leaves position 2.
    Store(position_);
    updateGeometry();
    update();
}

void TiSwitchSlider::SetPosition(int step) {
    Store(step);
}

void TiSwitchSlider::Choose(int step) {
    if (Store(step)) emit positionChanged(position_);
}

bool TiSwitchSlider::Store(int step) {
    // Clamping before the comparison means an out-of-range request that lands on the current step
    // reports no change. At position 2 with Maximum 2, step 5 becomes 2 and returns false.
    step = std::clamp(step, Minimum(), Maximum());
    if (step == position_) return false;
    position_ = step;
    update();
    // Assistive technology hears of every real change, whether it comes from SetPosition or from
    // Choose.
    QAccessibleValueChangeEvent change(this, position_);
    QAccessible::updateAccessibility(&change);
    return true;
}

int TiSwitchSlider::WidestLabel() const {
    int widest = 0;
    for (const QString& label : labels_)
        widest = std::max(widest, fontMetrics().horizontalAdvance(label));
    return widest;
}

int TiSwitchSlider::Widest() const {
    return std::max(kThumbWidth, WidestLabel());
}

double TiSwitchSlider::Margin() const {
    // Half the widest item plus one pixel, so a label or thumb centred on an end step stays inside
    // the widget. A widest of 30 gives a margin of 16.
    return Widest() / 2.0 + 1;
}

double TiSwitchSlider::StepX(int step) const {
    const double margin = Margin();
    // With a single step there is no spacing to divide by, so that step sits in the middle.
    if (Maximum() == 0) return width() / 2.0;
    // With width 200, margin 16 and Maximum 4, the spacing is 42, so step 2 lies at 16 + 84 = 100.
    return margin + step * (width() - 2 * margin) / Maximum();
}

int TiSwitchSlider::NearestStep(double x) const {
    if (Maximum() == 0) return 0;
    const double margin = Margin();
    const double spacing = (width() - 2 * margin) / Maximum();
    // Rounds to the closest step and clamps clicks beyond the ends. With the numbers above, x =
    // 130 gives 114 / 42 ≈ 2.7, which rounds to step 3.
    return std::clamp(int(std::lround((x - margin) / spacing)), Minimum(), Maximum());
}

QPointF TiSwitchSlider::StepPoint(int step) const {
    return {StepX(step), kThumbHeight + kLabelGap + fontMetrics().height() / 2.0};
}

QSize TiSwitchSlider::sizeHint() const {
    return {int(labels_.size()) * (Widest() + kLabelPadding), minimumSizeHint().height()};
}

QSize TiSwitchSlider::minimumSizeHint() const {
    return {int(2 * Margin()), kThumbHeight + kLabelGap + fontMetrics().height() + 1};
}

void TiSwitchSlider::paintEvent(QPaintEvent*) {
    QStyleOption option;
    option.initFrom(this);
    const QPalette& palette = option.palette;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);

    const double trackY = kThumbHeight / 2.0;
    const QRectF groove(QPointF(StepX(Minimum()), trackY - kGrooveHeight / 2.0),
                        QPointF(StepX(Maximum()), trackY + kGrooveHeight / 2.0));
    painter.setPen(palette.color(QPalette::Dark));
    painter.setBrush(palette.color(QPalette::Mid));
    painter.drawRoundedRect(groove, 2, 2);

    // Long labels ("100") get smaller type so that neighbours keep a gap between them.
    if (Maximum() > Minimum()) {
        const double spacing = StepX(Minimum() + 1) - StepX(Minimum());
        const int widest = WidestLabel();
        // Scales the font down by the ratio of the room to the widest label, but not below 7 px.
        // pixelSize is not positive for a point-sized font, so the size is read through QFontInfo
        // instead.
        if (widest > spacing - 2) {
            QFont smaller = font();
            const double size =
                smaller.pixelSize() > 0 ? smaller.pixelSize() : QFontInfo(smaller).pixelSize();
            smaller.setPixelSize(std::max(7, int(size * (spacing - 2) / widest)));
            painter.setFont(smaller);
        }
    }
    const double labelHeight = painter.fontMetrics().height();
    const double margin = Margin();
    for (int step = Minimum(); step <= Maximum(); ++step) {
        const QPointF centre = StepPoint(step);
        painter.setPen(palette.color(QPalette::WindowText));
        painter.drawLine(QPointF(centre.x(), trackY + kGrooveHeight), QPointF(centre.x(), kThumbHeight));
        // Coloured, not bold: a bold label would crowd its neighbours.
        if (step == position_) painter.setPen(palette.color(QPalette::Highlight));
        painter.drawText(QRectF(centre.x() - margin, kThumbHeight + kLabelGap, 2 * margin, labelHeight),
                         Qt::AlignCenter, labels_[step]);
    }

    // A drag is drawn where the pointer is, but never past the end steps; otherwise the thumb sits
    // on the stored step.
    const double thumbX = std::clamp(dragX_.value_or(StepX(position_)), StepX(Minimum()), StepX(Maximum()));
    const QRectF thumb(thumbX - kThumbWidth / 2.0, 0.5, kThumbWidth, kThumbHeight - 1);
    QLinearGradient shade(thumb.topLeft(), thumb.bottomLeft());
    const QColor face = palette.color(QPalette::Button);
    shade.setColorAt(0, face.lighter(130));
    shade.setColorAt(1, face.darker(125));
    const bool focused = option.state & QStyle::State_HasFocus;
    painter.setPen(QPen(palette.color(focused ? QPalette::Highlight : QPalette::Dark), focused ? 2 : 1));
    painter.setBrush(shade);
    painter.drawRoundedRect(thumb, 2, 2);
}

void TiSwitchSlider::keyPressEvent(QKeyEvent* event) {
    const auto target = StepKeyTarget(event->key(), position_, kArrowStep, kPageStep, Minimum(), Maximum());
    // StepKeyTarget does not clamp, but Choose does, so Page Up at the last step does nothing.
    // Keys the function does not handle go to QWidget's handler.
    if (!target) return QWidget::keyPressEvent(event);
    Choose(*target);
    event->accept();
}

void TiSwitchSlider::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
    // A press only starts the drag; the step changes on release.
    dragX_ = event->position().x();
    update();
}

void TiSwitchSlider::mouseMoveEvent(QMouseEvent* event) {
    // Moves are ignored unless a left-button drag is in progress.
    if (!dragX_) return;
    dragX_ = event->position().x();
    update();
}

void TiSwitchSlider::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !dragX_) return QWidget::mouseReleaseEvent(event);
    // The drag is cleared before Choose, so the repaint shows the thumb on the snapped step.
    dragX_.reset();
    update();
    Choose(NearestStep(event->position().x()));
    // clicked fires on any release inside the widget, even when the step did not change.
    if (rect().contains(event->position().toPoint())) emit clicked();
}

}  // namespace pixmerge
