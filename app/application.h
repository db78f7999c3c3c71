#pragma once
// TPixmergeApplication: the application object. An exception that escapes an
// event handler is shown in an error box captioned "QEV Pixmerge", and the
// program goes on.

#include "platform/dialogs.h"

#include <QApplication>

namespace pixmerge {

class TPixmergeApplication : public QApplication {
public:
    TPixmergeApplication(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;
};

}  // namespace pixmerge
