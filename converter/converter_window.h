#pragma once
// TQEV_ImageConverter_Main: the image converter, a fixed-size tool window. The
// user picks image files in a source folder, previews one, chooses a target
// format with its save options, and a target folder or a file name; Convert
// writes every selected file in that format. A bitmap can become the desktop
// wallpaper. Three option groups (save and display resolution, dithering) lie
// beyond the designed right edge; a button in the status bar widens the window
// to show them.

#include "converter/conversion_run.h"

#include <QString>
#include <QWidget>

#include <array>
#include <memory>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QSpinBox;

namespace pixmerge {

class TDirectoryListBox;
class TDriveComboBox;
class TFileListBox;
class TFormState;
class TPMultiImage;
class TRadioGroup;
class TShadowButton;
class TSunkenTextLabel;

class TQEV_ImageConverter_Main : public QWidget, private TConversionSteps {
    Q_OBJECT

public:
    // A tool window of the owner's.
    explicit TQEV_ImageConverter_Main(QWidget* owner);
    // Saves the window's placement unless closing did.
    ~TQEV_ImageConverter_Main() override;

    // "Trevalo.INI" in the settings folder: the window's placement.
    static QString SettingsFile();

    TPMultiImage& MultiImage1() { return *MultiImage1_; }
    // Whether the converted bitmap becomes the wallpaper; mirrors "Use as Wallpaper".
    bool UseAsWallpaper() const { return UseAsWallpaper_; }
    // Where a wallpaper conversion writes: the registry's "WinDir", else the user's wallpaper folder.
    const QString& WindowsFolder() const { return WindowsFolder_; }

    // Enables the format and Save As groups when a source is selected (clearing the format when not), and
    // Convert, the full-screen button and Stretch Image when a format is chosen as well.
    void UpdateConvertControls();
    // The step guides, or else the preview panel.
    void ShowStepGuides(bool show);
    void ShowWallpaperDisplay(bool show);
    // The target file, folder and drive lists, or else the file name edit.
    void ShowTargetFolderLists(bool show);
    // Whether "Trevalo_IsRunning" in the registry begins with "1".
    static bool IsTrevaloRunning();
    // The viewer stretches its picture while Stretch Image is checked.
    void SstretchOnOff();
    void MoveToTopLeft();
    void MoveToBottomLeft();
    void MoveToTopRight();
    void MoveToBottomRight();
    // The previewed picture in the full-screen slide view, until the user clicks.
    void ShowFullScreen();
    // The conversion run: every selected source file written in the chosen format, then the lists read
    // again and the format cleared. The wait cursor shows throughout; Esc, or the program quitting, ends it
    // after the current file.
    void ConvertSelectedFiles();
    // The viewer's progress report on the bar and in the first status panel; pending messages run (user
    // input stays queued) whenever they change. CancelProcess is set when the program is terminating.
    void MultiImage1Progress(int percent, const QString& message, bool& CancelProcess);

    // Widened, the window shows the save resolution, display resolution and dither groups.
    bool Widened() const { return widened_; }
    void SetWidened(bool widened);

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void BuildTopPanel();
    void BuildStatusBar();
    void BuildSourceControls(QWidget* parent);
    void BuildPreviewAndGuides(QWidget* parent);
    void BuildTargetGroup(QWidget* parent);
    void BuildHiddenOptions(QWidget* parent);
    void ConnectHandlers();
    void FormCreate();
    void FormActivate();
    void SaveState();
    bool ProgramTerminating() const;

    // The run's steps.
    void Starting(int number, int count) override;
    bool LoadSource(const std::string& path) override;
    bool SaveTarget(TImageFileFormat format, const std::string& path) override;
    void SetWallpaper(const std::string& path) override;
    void Report(const std::string& message) override;
    bool CancelRequested() override;
    // The item with the focus in the source list when it is selected, as a full path; else empty.
    QString CurrentSource() const;
    void MoveTo(bool right, bool bottom);

    void DriveComboBox1Change();
    void DirectoryListBox1Change();
    void ComboBox1Change();
    void FileListBox1Change();
    void DriveComboBox2Change();
    void DirectoryListBox2Change();
    void FileListBox2Change();
    void lmd_rgConvertToClick();
    void QualitySpinChange();
    void SmoothSpinChange();
    void CheckBox2Click();
    void TiffComboChange();
    void lmd_chkUseAsWallpaperClick();
    void lmd_rgWallpaperDisplayModeChange(int index);
    void ahm_btnUseSavedAsFileNameClick();
    void ahm_btnConvertClick();
    void DitherClick();
    void SaveRes();
    void ResClick();

    bool UseAsWallpaper_ = false;
    QString WindowsFolder_;
    bool widened_ = false;
    std::unique_ptr<TFormState> OvcFormState1_;
    bool stateSaved_ = false;
    // Set during a run by Esc, and by the application's request to quit.
    bool runCancelled_ = false;
    bool quitRequested_ = false;

    QWidget* lbpTopPanel_ = nullptr;
    TShadowButton* ahm_btnExit_ = nullptr;
    TSunkenTextLabel* lmd_lfSystem_ = nullptr;
    QWidget* StatusBar1_ = nullptr;
    std::array<QLabel*, 2> statusPanels_{};
    QProgressBar* ProgressBar1_ = nullptr;
    TShadowButton* btnMoreOptions_ = nullptr;
    QWidget* lbpMain_ = nullptr;

    QComboBox* ComboBox1_ = nullptr;
    TFileListBox* FileListBox1_ = nullptr;
    TDirectoryListBox* DirectoryListBox1_ = nullptr;
    TDriveComboBox* DriveComboBox1_ = nullptr;
    TRadioGroup* lmd_rgConvertTo_ = nullptr;
    QWidget* pnlImage_ = nullptr;
    TPMultiImage* MultiImage1_ = nullptr;
    QCheckBox* SStretch_ = nullptr;
    TShadowButton* ahm_btnZoomIn_ = nullptr;
    TShadowButton* ahm_btnConvert_ = nullptr;
    QLabel* imgTolvane_ = nullptr;
    // elStep1 to elStep4 and elPointerStep1 to elPointerStep4.
    std::vector<QLabel*> stepGuides_;

    QWidget* lmd_gbTargetFolder_ = nullptr;
    QLabel* QualityLabel_ = nullptr;
    QSpinBox* QualitySpin_ = nullptr;
    QSpinBox* SmoothSpin_ = nullptr;
    QLabel* SmoothLabel_ = nullptr;
    QLabel* Label3_ = nullptr;
    QComboBox* TiffCombo_ = nullptr;
    QCheckBox* CheckBox2_ = nullptr;
    QCheckBox* lmd_chkUseAsWallpaper_ = nullptr;
    QLineEdit* txtSaveAsFileName_ = nullptr;
    TShadowButton* ahm_btnUseSavedAsFileName_ = nullptr;
    TFileListBox* FileListBox2_ = nullptr;
    TRadioGroup* lmd_rgWallpaperDisplayMode_ = nullptr;
    TDirectoryListBox* DirectoryListBox2_ = nullptr;
    TDriveComboBox* DriveComboBox2_ = nullptr;

    QWidget* LMDGroupBox1_ = nullptr;
    QCheckBox* CheckBox1_ = nullptr;
    TRadioGroup* lmd_rgSaveResolution_ = nullptr;
    TRadioGroup* lmd_rgDisplayResolution_ = nullptr;
};

}  // namespace pixmerge
