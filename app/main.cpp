// qev-pixmerge: the desktop program.

#include "app/main_window.h"

#include <QApplication>
#include <QMessageBox>

#include <exception>

namespace {

// An exception that escapes an event handler is shown in an error box, and the program goes on.
class TPixmergeApplication : public QApplication {
public:
    using QApplication::QApplication;

    bool notify(QObject* receiver, QEvent* event) override {
        try {
            return QApplication::notify(receiver, event);
        } catch (const std::exception& error) {
            QMessageBox::critical(nullptr, "QEV Pixmerge", QString::fromUtf8(error.what()));
        }
        return false;
    }
};

}  // namespace

int main(int argc, char** argv) {
    TPixmergeApplication application(argc, argv);
    QApplication::setApplicationName("QEV Pixmerge");
    pixmerge::TQEV_Pixmerge_Main window;
    window.show();
    return QApplication::exec();
}
