#include "converter/viewer_conversion.h"

#include "converter/format_panel.h"
#include "converter/multi_image.h"
#include "converter/source_panel.h"
#include "converter/target_panel.h"
#include "platform/desktop_wallpaper.h"
#include "platform/dialogs.h"

#include <QApplication>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>

#include <algorithm>
#include <array>
#include <exception>

namespace pixmerge {
namespace {

// While a run lasts: Esc cancels it and is taken, other input to the windows is dropped (an error box of the
// run takes its input as usual), and the application's request to quit is noted (its event loop ends only
// after the run).
class TRunInputGuard : public QObject {
public:
    TRunInputGuard(bool& cancelled, bool& quitRequested)
        : cancelled_(cancelled), quitRequested_(quitRequested) {
        QCoreApplication::instance()->installEventFilter(this);
    }
    ~TRunInputGuard() override { QCoreApplication::instance()->removeEventFilter(this); }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        const QEvent::Type type = event->type();
        if (type == QEvent::Quit) quitRequested_ = true;
        if (QApplication::activeModalWidget()) return false;
        if (type == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape)
            cancelled_ = true;
        return std::ranges::find(kUserInput, type) != kUserInput.end();
    }

    static constexpr std::array kUserInput{QEvent::KeyPress,
                                           QEvent::KeyRelease,
                                           QEvent::ShortcutOverride,
                                           QEvent::MouseButtonPress,
                                           QEvent::MouseButtonRelease,
                                           QEvent::MouseButtonDblClick,
                                           QEvent::Wheel};

private:
    bool& cancelled_;
    bool& quitRequested_;
};

}  // namespace

TConversionRequest ConversionRequest(const TSourcePanel& source, const TFormatPanel& format,
                                     const TTargetPanel& target, const QString& windowsFolder) {
    TConversionRequest request;
    request.sources = source.Sources();
    request.sourceFolder = source.Folder().toStdString();
    request.format = format.ChosenFormat();
    request.targetListVisible = target.TargetFilesShown();
    request.nameEdit = target.Name().toStdString();
    request.useAsWallpaper = target.UseAsWallpaper();
    request.windowsFolder = windowsFolder.toStdString();
    request.targetFolder = target.Folder().toStdString();
    return request;
}

TViewerConversion::TViewerConversion(TPMultiImage& viewer, QLabel& filePanel)
    : viewer_(viewer), filePanel_(filePanel) {}

void TViewerConversion::Run(const TConversionRequest& request) {
    cancelled_ = false;
    quitRequested_ = false;
    const TRunInputGuard guard(cancelled_, quitRequested_);
    RunConversion(request, *this);
}

bool TViewerConversion::ProgramTerminating() const {
    return quitRequested_ || QCoreApplication::closingDown();
}

void TViewerConversion::Starting(int number, int count) {
    filePanel_.setText(QString("%1/%2").arg(number).arg(count));
}

bool TViewerConversion::LoadSource(const std::string& path) {
    const QString file = QString::fromStdString(path);
    if (viewer_.LoadImageName(file)) return true;
    // A failed read has shown its error box; a file gone since it was listed has not.
    if (!QFileInfo::exists(file)) Report("Cannot read \"" + path + "\": the file no longer exists.");
    return false;
}

bool TViewerConversion::SaveTarget(TImageFileFormat format, const std::string& path) {
    return viewer_.SaveAs(format, QString::fromStdString(path));
}

void TViewerConversion::SetWallpaper(const std::string& path) {
    try {
        ApplyDesktopWallpaper(QString::fromStdString(path));
    } catch (const std::exception& error) {
        ShowErrorBox(error);
    }
}

void TViewerConversion::Report(const std::string& message) {
    Dialogs().ShowMessage(kApplicationTitle, QString::fromStdString(message), QMessageBox::Critical);
}

// Lets the queued input through the guard, which takes only Esc from it.
bool TViewerConversion::CancelRequested() {
    QCoreApplication::processEvents();
    return cancelled_ || ProgramTerminating();
}

}  // namespace pixmerge
