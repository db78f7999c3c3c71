#include "app/application.h"

#include "platform/dialogs.h"

#include <QToolTip>

#include <exception>

namespace pixmerge {

TPixmergeApplication::TPixmergeApplication(int& argc, char** argv) : QApplication(argc, argv) {
    setApplicationName("QEV Pixmerge");
    // Every tool tip of the program in bold 13-pixel type.
    QFont tipFont;
    tipFont.setFamilies({"DejaVu Sans"});
    tipFont.setPixelSize(13);
    tipFont.setBold(true);
    QToolTip::setFont(tipFont);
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
