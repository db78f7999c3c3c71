#pragma once
// TPixmergeApplication: the application object. An exception that escapes an
// event handler is shown in an error box captioned "QEV Pixmerge", and the
// program goes on.

#include <QApplication>

#include <exception>

namespace pixmerge {

// The program's name, which captions its message boxes.
inline const QString kApplicationTitle = QStringLiteral("QEV Pixmerge");

// The error's text in an error box.
void ShowErrorBox(const std::exception& error);

class TPixmergeApplication : public QApplication {
public:
    TPixmergeApplication(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;
};

}  // namespace pixmerge
