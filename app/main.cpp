// qev-pixmerge: the desktop program. The splash shows while the main window is
// created; the window appears when the event loop starts. Files on the command line
// (the desktop entry's %F) are opened as the main picture and the overlay; --help and
// --version are answered without a display, a bad option without a window.

#include "app/application.h"
#include "app/command_line.h"
#include "app/main_window.h"
#include "app/splash_screen.h"
#include "converter/full_slide.h"
#include "engine/stop_cleanup.h"

#include <QFile>

#include <memory>

int main(int argc, char** argv) {
    using Action = pixmerge::TCommandLine::Action;
    const pixmerge::TCommandLine early = pixmerge::ReadCommandLine({argv + 1, argv + argc});
    if (early.action == Action::Help || early.action == Action::Version)
        return pixmerge::AnswerCommandLine(early, PIXMERGE_VERSION);
    // Half-written files are removed and Ghostscript runs ended on every way out: a stop
    // by a signal (the handler), the normal end and Qt's exit on a lost display (the exit
    // hook), a crash or an exception that escapes main (the SIGABRT handler). A save that
    // fails removes its own file; an exception in an event shows the error box and goes on.
    pixmerge::InstallStopCleanup();
    // Qt needs its application object before any window, so it comes first.
    pixmerge::TPixmergeApplication application(argc, argv);
    // Read again without the options Qt took.
    const pixmerge::TCommandLine line = pixmerge::ReadCommandLine({argv + 1, argv + argc});
    if (line.action != Action::Open) return pixmerge::AnswerCommandLine(line, PIXMERGE_VERSION);
    // The slide view outlives the main window, whose converter shows pictures in it.
    std::unique_ptr<pixmerge::TFullSlide> slide;
    std::unique_ptr<pixmerge::TQEV_Pixmerge_Main> window;
    try {
        const auto splash = std::make_unique<pixmerge::TSplashScreen>();
        splash->PlaceAtScreenCorner();
        splash->show();
        splash->repaint();
        QApplication::processEvents();
        // Hidden until the converter shows a picture full screen.
        slide = std::make_unique<pixmerge::TFullSlide>();
        window = std::make_unique<pixmerge::TQEV_Pixmerge_Main>(*slide);
        splash->close();
    } catch (const std::exception& error) {
        pixmerge::ShowErrorBox(error);
        return 1;
    }
    window->show();
    window->activateWindow();
    if (line.files.size() > 0) window->LoadMainImageFrom(QFile::decodeName(line.files[0].c_str()));
    if (line.files.size() > 1) window->LoadOverlayImageFrom(QFile::decodeName(line.files[1].c_str()));
    return QApplication::exec();
}
