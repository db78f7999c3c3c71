#pragma once
// A stand-in for the windows' dialogs: each file dialog is answered with the
// next file in line (cancelled when there is none), and messages are recorded.

#include "platform/dialogs.h"

#include <deque>
#include <optional>
#include <vector>

namespace pixmerge {

struct TMessage {
    QString caption;
    QString text;
    QMessageBox::Icon icon;
};

class TAnsweringDialogs : public TDialogs {
public:
    std::optional<QString> ChooseFileToOpen(const QString& title, const QString& filter,
                                            const TFilePlace& start, const TFilePreviewer&) override {
        openTitle = title;
        openFilter = filter;
        openStart = start;
        return Next();
    }
    std::optional<QString> ChooseFileToSave(const QString&, const QString& filter,
                                            const QString& defaultExtension,
                                            const TFilePlace& start) override {
        saveFilter = filter;
        saveExtension = defaultExtension;
        saveStart = start;
        return Next();
    }
    void ShowMessage(const QString& caption, const QString& text, QMessageBox::Icon icon) override {
        messages.push_back({caption, text, icon});
    }

    std::deque<QString> files;
    std::vector<TMessage> messages;
    QString openTitle, openFilter, saveFilter, saveExtension;
    TFilePlace openStart, saveStart;

private:
    std::optional<QString> Next() {
        if (files.empty()) return std::nullopt;
        const QString file = files.front();
        files.pop_front();
        return file;
    }
};

}  // namespace pixmerge
