// qev-pixmerge: the desktop program. The splash shows while the main window is
// created; the window appears when the event loop starts.

#include "app/application.h"
#include "app/main_window.h"
#include "app/splash_screen.h"
#include "engine/stop_cleanup.h"

#include <memory>

int main(int argc, char** argv) {
    // A stop by a signal removes half-written files and ends any Ghostscript run first.
    pixmerge::InstallStopCleanup();
    // Qt needs its application object before any window, so it comes first.
    pixmerge::TPixmergeApplication application(argc, argv);
    std::unique_ptr<pixmerge::TQEV_Pixmerge_Main> window;
    try {
        const auto splash = std::make_unique<pixmerge::TSplashScreen>();
        splash->PlaceAtScreenCorner();
        splash->show();
        splash->repaint();
        QApplication::processEvents();
        window = std::make_unique<pixmerge::TQEV_Pixmerge_Main>();
        splash->close();
    } catch (const std::exception& error) {
        pixmerge::ShowErrorBox(error);
        return 1;
    }
    window->show();
    window->activateWindow();
    return QApplication::exec();
}
