#include "app/application.h"

#include "platform/dialogs.h"

#include <exception>

namespace pixmerge {

TPixmergeApplication::TPixmergeApplication(int& argc, char** argv) : QApplication(argc, argv) {
    setApplicationName("QEV Pixmerge");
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
