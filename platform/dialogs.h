#pragma once
// The file dialogs and message boxes the windows run. Qt's are used unless a
// test installs its own answers with TDialogsOverride.

#include <QMessageBox>
#include <QString>

#include <exception>
#include <optional>

namespace pixmerge {

// The program's name, which captions its message boxes.
inline const QString kApplicationTitle = QStringLiteral("QEV Pixmerge");

// The error's text in an error box captioned with the program's name.
void ShowErrorBox(const std::exception& error);

class TDialogs {
public:
    virtual ~TDialogs() = default;

    // The chosen file, or nothing when the user cancels. Filters are Qt name filters, ";;" between them.
    virtual std::optional<QString> ChooseFileToOpen(const QString& title, const QString& filter,
                                                    const QString& folder) = 0;
    // A name typed without extension gets the default extension; an existing file is replaced without a
    // question.
    virtual std::optional<QString> ChooseFileToSave(const QString& title, const QString& filter,
                                                    const QString& defaultExtension) = 0;
    // A box with an OK button.
    virtual void ShowMessage(const QString& caption, const QString& text, QMessageBox::Icon icon) = 0;
};

// The dialogs in use.
TDialogs& Dialogs();

// Puts other dialogs in use for its lifetime.
class TDialogsOverride {
public:
    explicit TDialogsOverride(TDialogs& dialogs);
    ~TDialogsOverride();
    TDialogsOverride(const TDialogsOverride&) = delete;
    TDialogsOverride& operator=(const TDialogsOverride&) = delete;

private:
    TDialogs* previous_;
};

}  // namespace pixmerge
