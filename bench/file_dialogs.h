#pragma once
// Dialogs for benchmarks of the main window: the open dialog is answered with a
// file; any message or question is a failure of the bench.

#include "platform/dialogs.h"

#include <optional>
#include <stdexcept>
#include <utility>

namespace pixmerge::bench {

class TFileDialogs : public TDialogs {
public:
    explicit TFileDialogs(QString file) : file_(std::move(file)) {}
    // The file the next open dialog answers with.
    void SetFile(QString file) { file_ = std::move(file); }
    std::optional<QString> ChooseFileToOpen(const QString&, const QString&, const TFilePlace&,
                                            const TFilePreviewer&) override {
        return file_;
    }
    std::optional<QString> ChooseFileToSave(const QString&, const QString&, const QString&,
                                            const TFilePlace&) override {
        return std::nullopt;
    }
    void ShowMessage(const QString&, const QString& text, QMessageBox::Icon) override {
        throw std::runtime_error(text.toStdString());
    }
    int Ask(const QString&, const QString& text, const QStringList&, QMessageBox::Icon) override {
        throw std::runtime_error(text.toStdString());
    }
    void ShowReport(const QString&, const QString& text, const QString&, QMessageBox::Icon) override {
        throw std::runtime_error(text.toStdString());
    }

private:
    QString file_;
};

}  // namespace pixmerge::bench
