#pragma once
// TiSwitchSlider: a row of lettered steps with a thumb that snaps to them. The
// position is the step number from 0. As with the other controls, setting the
// position from code raises no signal; the user's moves (click, drag, keys:
// arrows one step, page keys two) and assistive technology raise
// positionChanged when the step changes, and a mouse click raises clicked.

#include <QStringList>
#include <QWidget>

#include <optional>

namespace pixmerge {

class TiSwitchSlider : public QWidget {
    Q_OBJECT

public:
    explicit TiSwitchSlider(QWidget* parent = nullptr);

    // Comma-separated, one label per step: "A,B,C" or "0,25,50". Keeps the
    // position within the new steps, without a signal.
    void SetLabels(const QString& labels);
    const QStringList& Labels() const { return labels_; }

    int Position() const { return position_; }
    // From code: clamps to the steps and raises no signal.
    void SetPosition(int step);
    // As the user moves it: clamps, and raises positionChanged when the step changes.
    void Choose(int step);

    int Minimum() const { return 0; }
    int Maximum() const { return int(labels_.size()) - 1; }

    // The label of the current step.
    QString DisplayText() const { return labels_[position_]; }
    // Centre of a step's label, below the track.
    QPointF StepPoint(int step) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    static constexpr int kArrowStep = 1;
    static constexpr int kPageStep = 2;

signals:
    void positionChanged(int position);
    void clicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    // Clamps and stores; false when the step stays the same.
    bool Store(int step);
    int WidestLabel() const;
    // Width of the thumb or of the widest label, whichever is more.
    int Widest() const;
    // Distance of the first and last step from the sides: room for the thumb and the labels.
    double Margin() const;
    double StepX(int step) const;
    int NearestStep(double x) const;

    QStringList labels_{""};
    int position_ = 0;
    // The thumb's centre while the user drags it.
    std::optional<double> dragX_;
};

}  // namespace pixmerge
