#pragma once
// TQEV_Pixmerge_Main: the main window. The main and overlay pictures, the
// blended image fciBlendedImage, and the adjustment controls that drive its
// effect settings: six knob-and-slider groups, two check boxes and the draw
// style and flip selectors.

#include "app/adjustment_groups.h"
#include "engine/fc_bitmap.h"

#include <QWidget>

#include <array>

class QCheckBox;
class QComboBox;

namespace pixmerge {

class TfcImager;
class TiKnob;
class TiSwitchSlider;

class TQEV_Pixmerge_Main : public QWidget {
    Q_OBJECT

public:
    explicit TQEV_Pixmerge_Main(QWidget* parent = nullptr);

    TfcImager& BlendedImage() { return *fciBlendedImage_; }
    const TfcBitmap& MainPicture() const { return mainPicture_; }
    const TfcBitmap& OverlayPicture() const { return overlayPicture_; }

    // The knob operations: the truncated knob position into its setting.
    void ApplyBlendAmount();
    void ApplyContrast();
    void ApplyRotation();
    void ApplySaturation();
    void ApplySharpen();
    void ApplySponge();
    // The slider operations: the knob jumps to the value of the slider's step.
    void StepBlend();
    void StepContrast();
    void StepRotation();
    void StepSaturation();
    void StepSharpen();
    void StepSponge();
    void ApplyEmbossed();
    void ApplyInverted();
    void ApplyDrawStyle();
    void ApplyFlip();
    // Shows "Normal" and "Don't Flip" without applying them.
    void ResetStyleCombos();
    // The main picture into the imager, the overlay into its blend bitmap, and a fresh run.
    void BlendImages();

protected:
    bool event(QEvent* event) override;

private:
    struct TGroupControls {
        TiKnob* knob;
        TiSwitchSlider* slider;
    };

    void BuildImagePanes(QWidget* parent);
    void BuildAdjustmentGroups(QWidget* parent);
    void BuildOptionControls(QWidget* parent);
    void FormCreate();
    void FormActivate();
    // Every knob operation except the blend's, which does not repaint.
    void ApplyKnob(TAdjustment adjustment);
    void Step(TAdjustment adjustment);
    TGroupControls& Group(TAdjustment adjustment);

    TfcBitmap mainPicture_;
    TfcBitmap overlayPicture_;
    QWidget* lbpImageAdjustmentsMain_ = nullptr;
    QWidget* lmd_spnlImages_ = nullptr;
    TfcImager* fciBlendedImage_ = nullptr;
    std::array<TGroupControls, 6> groups_{};
    std::array<QWidget*, 6> groupBoxes_{};
    QCheckBox* lmd_chkEmbossed_ = nullptr;
    QCheckBox* lmd_chkInverted_ = nullptr;
    QWidget* lmd_gbBitmapDrawStyle_ = nullptr;
    QWidget* lmd_gbFlipImage_ = nullptr;
    QComboBox* lmd_cbxBitmapDrawStyle_ = nullptr;
    QComboBox* lmd_cbxFlipImage_ = nullptr;
};

}  // namespace pixmerge
