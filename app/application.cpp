#include "app/application.h"

#include "platform/dialogs.h"
#include "widgets/fonts.h"

#include <QToolTip>

namespace pixmerge {

TPixmergeApplication::TPixmergeApplication(int& argc, char** argv) : QApplication(argc, argv) {
    // Also the windows' X11 class, which the desktop entry names as StartupWMClass.
    setApplicationName(kApplicationTitle);
    // The installed desktop entry's id: on Wayland it ties the window to its icon and dock entry.
    setDesktopFileName("com.example.QEVPixmerge");
    // Every tool tip of the program in bold 13-pixel type.
    QToolTip::setFont(PixelFont(TTypeface::Sans, 13, true));
}

bool TPixmergeApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& error) {
        ShowErrorBox(error);
    }
    return false;
}

}  // namespace pixmerge
