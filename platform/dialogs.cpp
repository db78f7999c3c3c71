#include "platform/dialogs.h"

#include <QApplication>
#include <QFileDialog>

namespace pixmerge {
namespace {

class TQtDialogs : public TDialogs {
public:
    std::optional<QString> ChooseFileToOpen(const QString& title, const QString& filter,
                                            const QString& folder) override {
        QFileDialog dialog(QApplication::activeWindow(), title, folder, filter);
        dialog.setFileMode(QFileDialog::ExistingFile);
        return Run(dialog);
    }

    std::optional<QString> ChooseFileToSave(const QString& title, const QString& filter,
                                            const QString& defaultExtension) override {
        QFileDialog dialog(QApplication::activeWindow(), title, QString(), filter);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setDefaultSuffix(defaultExtension);
        dialog.setOption(QFileDialog::DontConfirmOverwrite);
        return Run(dialog);
    }

    void ShowMessage(const QString& caption, const QString& text, QMessageBox::Icon icon) override {
        QMessageBox box(icon, caption, text, QMessageBox::Ok, QApplication::activeWindow());
        box.exec();
    }

private:
    static std::optional<QString> Run(QFileDialog& dialog) {
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
        return dialog.selectedFiles().constFirst();
    }
};

TDialogs*& Current() {
    static TQtDialogs qtDialogs;
    static TDialogs* current = &qtDialogs;
    return current;
}

}  // namespace

void ShowErrorBox(const std::exception& error) {
    Dialogs().ShowMessage(kApplicationTitle, QString::fromUtf8(error.what()), QMessageBox::Critical);
}

TDialogs& Dialogs() {
    return *Current();
}

TDialogsOverride::TDialogsOverride(TDialogs& dialogs) : previous_(Current()) {
    Current() = &dialogs;
}

TDialogsOverride::~TDialogsOverride() {
    Current() = previous_;
}

}  // namespace pixmerge
