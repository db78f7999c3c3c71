#include "app/application.h"

#include <QMessageBox>

#include <exception>

namespace pixmerge {

TPixmergeApplication::TPixmergeApplication(int& argc, char** argv) : QApplication(argc, argv) {
    setApplicationName("QEV Pixmerge");
}

bool TPixmergeApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& error) {
        QMessageBox::critical(nullptr, applicationName(), QString::fromUtf8(error.what()));
    }
    return false;
}

}  // namespace pixmerge
