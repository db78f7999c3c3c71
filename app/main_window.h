#pragma once
// TQEV_Pixmerge_Main: the main window. The main and overlay pictures, the
// blended image fciBlendedImage, and the adjustment controls that drive its
// effect settings: six knob-and-slider groups, two check boxes and the draw
// style and flip selectors. The menu bar and two buttons run the picture
// commands: load, blend, copy, wrap back and save.

#include "app/adjustment_groups.h"
#include "engine/bitmap.h"
#include "engine/fc_bitmap.h"
#include "platform/dialogs.h"

#include <QWidget>

#include <array>
#include <memory>
#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QMenuBar;
class QScrollArea;
class QSplitter;

namespace pixmerge {

class TfcImager;
class TiKnob;
class TiSwitchSlider;
class TCentredMenuBar;
class TAboutBox;
class TFormState;
class TComponentState;
class TQEV_ImageConverter_Main;
class TFormStateSaver;
class TFullSlide;

class TQEV_Pixmerge_Main : public QWidget {
    Q_OBJECT

public:
    // The slide view is the one the converter window shows its pictures in.
    explicit TQEV_Pixmerge_Main(TFullSlide& fullSlide, QWidget* parent = nullptr);
    // Saves the window's settings unless closing did.
    ~TQEV_Pixmerge_Main() override;

    // "QEV Pixmerge.ini" in the settings folder: the window's place and state, "Shrink to fit" and the draw
    // style.
    static QString SettingsFile();

    TfcImager& BlendedImage() { return *fciBlendedImage_; }
    const TfcBitmap& MainPicture() const { return *mainPicture_; }
    const TfcBitmap& OverlayPicture() const { return *overlayPicture_; }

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
    // A picture file chosen in the open dialog into the main picture and the imager.
    void LoadMainImage();
    // A picture file chosen in the open dialog into the overlay picture and the blend bitmap.
    void LoadOverlayImage();
    // The same for a given file (one dropped on a pane); a failed load shows its error and changes nothing.
    void LoadMainImageFrom(const QString& path);
    void LoadOverlayImageFrom(const QString& path);
    // The work bitmap onto the clipboard.
    void CopyBlendedImage();
    // The work bitmap, through the clipboard, into the main picture.
    void WrapBlendedImage();
    // The work bitmap into a picture file chosen in the save dialog, in the format of its extension.
    void SaveBlendedImage();
    // The blended image at the scroll box's top left: its whole client area with
    // "Shrink to fit" checked, otherwise 800 x 600 and scrolled.
    void UpdateBlendedImageLayout();
    // The wallpaper display group shows while "Set as Desktop Wallpaper" is checked.
    void ShowWallpaperOptions();
    // Centres the image area and the adjustment row for a window whose outer
    // width, frame included, is outerWidth.
    void LayOutForOuterWidth(int outerWidth);
    // The Help menu: a note that there is no help yet, the maker's web site and mail address.
    void ShowHelpContents();
    void VisitWebsite();
    void SendMail();
    // "Image&Converter": the converter window, created on the first use and owned by this window, shown
    // without being modal; later uses show the same window as it was left.
    void ahm_mnuImageConverterClick();
    // The converter window; null until the first use of "Image&Converter".
    TQEV_ImageConverter_Main* ImageConverter() const { return QEV_ImageConverter_Main_; }

protected:
    bool event(QEvent* event) override;

private:
    struct TGroupControls {
        TiKnob* knob;
        TiSwitchSlider* slider;
    };

    void BuildMenuBar();
    void BuildImagePanes(QWidget* parent);
    void BuildAdjustmentGroups(QWidget* parent);
    void BuildOptionControls(QWidget* parent);
    void FormCreate();
    void BuildStateKeepers();
    void OvcComponentState1RestoreState();
    // Writes the settings file: the window's placement and its stored properties.
    void SaveState();
    void FormActivate();
    void PlaceAtScreenCentre();
    // The open dialog's file; nothing when the user cancels.
    std::optional<QString> ChoosePictureFile();
    // The file's picture; nothing, after an error box, when it cannot be read.
    std::unique_ptr<TBitmap> LoadPictureFile(const QString& path);
    // Every knob operation except the blend's, which does not repaint.
    void ApplyKnob(TAdjustment adjustment);
    void Step(TAdjustment adjustment);
    TGroupControls& Group(TAdjustment adjustment);

    int layoutOuterWidth_ = 0;
    // Whether the focus left for another program since this window was last active.
    bool inAnotherProgram_ = false;
    std::unique_ptr<TFormState> OvcFormState1_;
    std::unique_ptr<TComponentState> OvcComponentState1_;
    // Shared with the blended image as its picture and its overlay, without a copy: a new picture
    // replaces the old one, never changes it in place.
    std::shared_ptr<TfcBitmap> mainPicture_ = std::make_shared<TfcBitmap>();
    std::shared_ptr<TfcBitmap> overlayPicture_ = std::make_shared<TfcBitmap>();
    TAboutBox* lmdAboutDlg_Pixmerge_ = nullptr;
    // Not null once created: the converter is created once.
    TQEV_ImageConverter_Main* QEV_ImageConverter_Main_ = nullptr;
    TCentredMenuBar* menuStrip_ = nullptr;
    QMenuBar* AHMMainMenu1_ = nullptr;
    QLabel* imgMainImage_ = nullptr;
    QLabel* imgOverlayImage_ = nullptr;
    // Where each dialog opens: the folder and name of the file last chosen in it.
    TFilePlace dlgOpenImage_;
    TFilePlace dlgSaveImage_;
    QWidget* lbpImageAdjustmentsMain_ = nullptr;
    QSplitter* lmd_spnlImages_ = nullptr;
    QCheckBox* lmd_chkShrinkToFit_ = nullptr;
    QScrollArea* LMDScrollBox1_ = nullptr;
    TfcImager* fciBlendedImage_ = nullptr;
    std::array<TGroupControls, 6> groups_{};
    std::array<QWidget*, 6> groupBoxes_{};
    QCheckBox* lmd_chkEmbossed_ = nullptr;
    QCheckBox* lmd_chkInverted_ = nullptr;
    QWidget* lmd_gbBitmapDrawStyle_ = nullptr;
    QWidget* lmd_gbFlipImage_ = nullptr;
    QComboBox* lmd_cbxBitmapDrawStyle_ = nullptr;
    QComboBox* lmd_cbxFlipImage_ = nullptr;
    QCheckBox* lmd_chkSetAsDesktopWallpaper_ = nullptr;
    QWidget* lmd_gbWallpaperDisplayStyle_ = nullptr;
    QComboBox* lmd_cbxWallpaperDisplayStyle_ = nullptr;
    TFullSlide& fullSlide_;
    // Last, so that it saves while the controls and state keepers are still there.
    std::unique_ptr<TFormStateSaver> stateSaver_;
};

}  // namespace pixmerge
