#pragma once
// A stand-in for the windows' dialogs: each file dialog is answered with the
// next file in line (cancelled when there is none), each question with the
// next answer in line, and messages, questions and reports are recorded.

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
    // Answered with the next answer in line, else with the first (the default).
    int Ask(const QString& caption, const QString& text, const QStringList& offered,
            QMessageBox::Icon icon) override {
        questions.push_back({caption, text + "\n[" + offered.join("|") + "]", icon});
        if (answers.empty()) return 0;
        const int answer = answers.front();
        answers.pop_front();
        return answer;
    }
    void ShowReport(const QString& caption, const QString& text, const QString& details,
                    QMessageBox::Icon icon) override {
        reports.push_back({caption, text + "\n" + details, icon});
    }

    std::deque<QString> files;
    std::vector<TMessage> messages;
    std::deque<int> answers;
    std::vector<TMessage> questions, reports;  // a question's text ends with its answers: "[Go On|Stop]"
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
