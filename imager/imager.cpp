#include "imager.h"

#include "bitmap_image.h"

#include <QCoreApplication>
#include <QPaintEvent>
#include <QPainter>

namespace pixmerge {

// Both callbacks are queued to this widget, so dropped when it is gone. A run starts once the event that
// requested it has been handled, so that the settings one action changes make one run.
TfcImager::TfcImager(QWidget* parent)
    : QWidget(parent),
      core_(this),
      worker_(
          core_.BitmapOptions(),
          [this] {
              QMetaObject::invokeMethod(
                  this, [this] { worker_.Start(); }, Qt::QueuedConnection);
          },
          [this] {
              QMetaObject::invokeMethod(
                  this, [this] { worker_.Collect(); }, Qt::QueuedConnection);
          }) {
    core_.BitmapOptions().SetRunner(&worker_);
    // The control paints its whole rectangle.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setGeometry(0, 0, 100, 100);
}

TfcImager::~TfcImager() {
    core_.BitmapOptions().SetRunner(nullptr);
    core_.SetHost(nullptr);
}

void TfcImager::paintEvent(QPaintEvent*) {
    frame_.ChangeSize(width(), height());
    if (frame_.Empty()) return;
    TCanvas& canvas = frame_.Canvas();
    const QColor background = palette().color(backgroundRole());
    canvas.SetBrushColor(RGB(background.red(), background.green(), background.blue()));
    canvas.FillRect(Rect(0, 0, width(), height()));
    core_.Paint(canvas);
    QPainter(this).drawImage(0, 0, ImageOf(frame_));
}

void TfcImager::resizeEvent(QResizeEvent*) {
    SyncBounds();
}
void TfcImager::moveEvent(QMoveEvent*) {
    SyncBounds();
}

void TfcImager::mouseDoubleClickEvent(QMouseEvent*) {
    emit doubleClicked();
}

// A geometry change made by Qt (a layout, the parent) goes through the core's SetBounds.
void TfcImager::SyncBounds() {
    if (applyingBounds_) return;
    const QRect g = geometry();
    core_.SetBounds(g.x(), g.y(), g.width(), g.height());
}

bool TfcImager::HasParent() const {
    return parentWidget() != nullptr;
}

// The core invalidates its bounds in the parent: here that is the whole widget.
void TfcImager::InvalidateRect(const TRect&, bool) {
    update();
}

// Paints the pending invalid areas of the parent's window at once, and nothing else.
void TfcImager::UpdateParent() {
    if (parentWidget()) QCoreApplication::sendPostedEvents(parentWidget()->window(), QEvent::UpdateRequest);
}

bool TfcImager::ParentOpaque() const {
    return parentWidget() && parentWidget()->testAttribute(Qt::WA_OpaquePaintEvent);
}

void TfcImager::SetParentOpaque(bool value) {
    if (parentWidget()) parentWidget()->setAttribute(Qt::WA_OpaquePaintEvent, value);
}

void TfcImager::ApplyBounds(const TRect& bounds) {
    applyingBounds_ = true;
    setGeometry(bounds.Left, bounds.Top, bounds.Width(), bounds.Height());
    applyingBounds_ = false;
}

}  // namespace pixmerge
