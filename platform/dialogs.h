#pragma once
// The file dialogs and message boxes the windows run. Qt's are used unless a
// test installs its own answers with TDialogsOverride.

#include <QImage>
#include <QMessageBox>
#include <QSize>
#include <QString>
#include <QStringList>

#include <exception>
#include <functional>
#include <optional>

namespace pixmerge {

// The program's name, which captions its message boxes.
inline const QString kApplicationTitle = QStringLiteral("QEV Pixmerge");

// The error's text in an error box captioned with the program's name.
void ShowErrorBox(const std::exception& error);

// Where a file dialog opens: a folder (empty: the working folder) and the name in its name field.
struct TFilePlace {
    QString folder;
    QString name;
};

// The folder and name of a chosen file, for the dialog's next run.
TFilePlace PlaceOf(const QString& file);

// What the open dialog shows of the highlighted file: a picture within the bounds asked for (null for
// none) and a line under it.
struct TFilePreview {
    QImage picture;
    QString text;
};

// Makes a file's preview on a worker thread; it must not throw.
using TFilePreviewer = std::function<TFilePreview(const QString& file, QSize bounds)>;

class TDialogs {
public:
    virtual ~TDialogs() = default;

    // The chosen file, or nothing when the user cancels. Filters are Qt name filters, ";;" between them;
    // the first is selected, and extensions match in any letter case.
    virtual std::optional<QString> ChooseFileToOpen(const QString& title, const QString& filter,
                                                    const TFilePlace& start,
                                                    const TFilePreviewer& preview) = 0;
    // A name typed without extension gets the default extension; choosing an existing file asks, in the
    // dialog, whether to replace it.
    virtual std::optional<QString> ChooseFileToSave(const QString& title, const QString& filter,
                                                    const QString& defaultExtension,
                                                    const TFilePlace& start) = 0;
    // A box with an OK button.
    virtual void ShowMessage(const QString& caption, const QString& text, QMessageBox::Icon icon) = 0;
    // A question with a button for each answer; the first is the default, and the last is the answer to Esc
    // and to closing the box. The index of the answer.
    virtual int Ask(const QString& caption, const QString& text, const QStringList& answers,
                    QMessageBox::Icon icon) = 0;
    // A box with an OK button whose text and details (shown on request) can be selected and copied.
    virtual void ShowReport(const QString& caption, const QString& text, const QString& details,
                            QMessageBox::Icon icon) = 0;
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
