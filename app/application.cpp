#include "app/application.h"

#include "app/widgets/fonts.h"
#include "platform/dialogs.h"

#include <QToolTip>

#include <exception>

namespace pixmerge {

TPixmergeApplication::TPixmergeApplication(int& argc, char** argv) : QApplication(argc, argv) {
    setApplicationName("QEV Pixmerge");
    // Every tool tip of the program in bold 13-pixel type.
    QToolTip::setFont(PixelFont(TTypeface::Sans, 13, true));
}

bool TPixmergeApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& error) {
        Dialogs().ShowMessage(applicationName(), QString::fromUtf8(error.what()), QMessageBox::Critical);
    }
    return false;
}

}  // namespace pixmerge
