#pragma once
// TQEV_ImageConverter_Main: the image converter, a fixed-size tool window. The
// user picks image files in a source folder, previews one, chooses a target
// format with its save options, and a target folder or a file name; Convert
// writes every selected file in that format. A bitmap can become the desktop
// wallpaper. Three option groups (save and display resolution, dithering) lie
// beyond the designed right edge; a button in the status bar widens the window
// to show them.
//
// The window composes its panels (source, format, preview, Save As target,
// more options) between a title strip and a status bar, and answers what
// concerns more than one of them; the run itself is TWindowConversion's.

#include <QString>
#include <QWidget>

#include <array>
#include <memory>

class QLabel;
class QProgressBar;
class QShortcut;

namespace pixmerge {

class TFormState;
class TFormStateSaver;
class TFormatPanel;
class TFullSlide;
class TMoreOptionsPanel;
class TPMultiImage;
class TPreviewPanel;
class TShadowButton;
class TSourcePanel;
class TSunkenTextLabel;
class TTargetPanel;
class TWindowConversion;

class TQEV_ImageConverter_Main : public QWidget {
    Q_OBJECT

public:
    // A tool window of the owner's; the full-screen button shows the preview in the slide view.
    TQEV_ImageConverter_Main(QWidget* owner, TFullSlide& fullSlide);
    // Saves the window's placement unless closing did.
    ~TQEV_ImageConverter_Main() override;

    // "Trevalo.INI" in the settings folder: the window's placement.
    static QString SettingsFile();

    TPMultiImage& MultiImage1() const;
    // Whether the converted bitmap becomes the wallpaper: "Use as Wallpaper" is checked.
    bool UseAsWallpaper() const;
    // Where a wallpaper conversion writes: the registry's "WinDir", else the user's wallpaper folder.
    const QString& WindowsFolder() const { return windowsFolder_; }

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
    // The previewed picture in the full-screen slide view, until the user clicks. While the preview
    // decodes, the window stays live and the view opens once the picture shows; not at all when a newer
    // name or a run supersedes the decode.
    void ShowFullScreen();
    // The conversion run: every selected source file written in the chosen format, several at once while
    // the window stays free; then the lists read again, the format cleared and the focus in the source
    // list. While it goes on, Convert reads "Stop"; it, Esc and closing the window end the run once the
    // files being converted are written, and the status bar shows the files done of all, the time left
    // and the file being converted.
    void ConvertSelectedFiles();
    bool Converting() const;
    TWindowConversion& Conversion() const { return *run_; }
    // Ends a run, as closing the window does.
    void StopConversion();

    // Widened, the window shows the save resolution, display resolution and dither groups.
    bool Widened() const { return widened_; }
    void SetWidened(bool widened);

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildTopPanel();
    void BuildStatusBar();
    void BuildMainPanel();
    void ConnectHandlers();
    void FormCreate();
    void FormActivate();
    void MoveTo(bool right, bool bottom);
    void ShowMoreButton();

    void FileListBox1Change();
    void lmd_rgConvertToClick();
    void ahm_btnConvertClick();
    void SetRunning(bool running);
    void ShowRunProgress(int done, int total, const QString& file, const QString& timeLeft);
    void RunFinished(const QString& status, const QString& summary);

    TFullSlide& fullSlide_;
    QMetaObject::Connection fullScreenWhenDecoded_;
    QString windowsFolder_;
    bool widened_ = false;

    QWidget* topPanel_ = nullptr;
    TSunkenTextLabel* title_ = nullptr;
    QWidget* statusBar_ = nullptr;
    std::array<QLabel*, 2> statusPanels_{};
    QProgressBar* progressBar_ = nullptr;
    TShadowButton* moreButton_ = nullptr;
    QWidget* mainPanel_ = nullptr;
    QWidget* saveAsGroup_ = nullptr;
    QLabel* logo_ = nullptr;

    std::unique_ptr<TSourcePanel> source_;
    std::unique_ptr<TFormatPanel> format_;
    std::unique_ptr<TPreviewPanel> preview_;
    std::unique_ptr<TTargetPanel> target_;
    std::unique_ptr<TMoreOptionsPanel> moreOptions_;
    QShortcut* stopKey_ = nullptr;
    std::unique_ptr<TWindowConversion> run_;
    std::unique_ptr<TFormState> formState_;
    // Last, so that it saves while the window is whole.
    std::unique_ptr<TFormStateSaver> stateSaver_;
};

}  // namespace pixmerge
