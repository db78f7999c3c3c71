#include "platform/form_state_saver.h"

#include "platform/dialogs.h"

#include <QEvent>
#include <QWidget>

#include <exception>
#include <utility>

namespace pixmerge {

TFormStateSaver::TFormStateSaver(QWidget& form, std::function<void()> save) : save_(std::move(save)) {
    form.installEventFilter(this);
}

TFormStateSaver::~TFormStateSaver() {
    if (!saved_) Save();
}

// Before the window's own close handling: the window is still shown as it was.
bool TFormStateSaver::eventFilter(QObject*, QEvent* event) {
    if (event->type() == QEvent::Close) Save();
    return false;
}

void TFormStateSaver::Save() {
    saved_ = true;
    try {
        save_();
    } catch (const std::exception& error) {
        ShowErrorBox(error);
    }
}

}  // namespace pixmerge
