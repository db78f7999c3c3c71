#pragma once
// TfcImager: the imager control as a Qt widget. All logic is in TfcImagerCore;
// the widget keeps the core's bounds and its own geometry in step, and paints
// by composing the frame with the engine's canvas in a buffer that Qt shows
// without converting a pixel. The pipeline runs on a worker thread: a setting
// returns at once, and the result is shown when it arrives.

#include "imager/imager_core.h"
#include "imager/pipeline_worker.h"

#include <QWidget>

namespace pixmerge {

class TfcImager : public QWidget, private TfcImagerHost {
    Q_OBJECT

public:
    explicit TfcImager(QWidget* parent = nullptr);
    ~TfcImager() override;

    TfcImagerCore& Core() { return core_; }
    // Whether a run is requested, under way, or its result not yet shown.
    bool ResultPending() { return worker_.Busy(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

signals:
    void doubleClicked();

private:
    // TfcImagerHost
    bool HasParent() const override;
    void InvalidateRect(const TRect& rect, bool erase) override;
    void UpdateParent() override;
    bool ParentOpaque() const override;
    void SetParentOpaque(bool value) override;
    void ApplyBounds(const TRect& bounds) override;

    void SyncBounds();

    TfcImagerCore core_;
    TfcBitmap frame_;
    // After the core, so that it ends first.
    TPipelineWorker worker_;
    bool applyingBounds_ = false;
};

}  // namespace pixmerge
