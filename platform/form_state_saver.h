#pragma once
// When a window's settings are written: when the window is closed and, if they
// were not written before, when the saver is destroyed. A window keeps its
// saver as the last of its members, so that at destruction its controls and
// state keepers are still there to be read. A failure to write is shown in an
// error box; the window closes all the same.

#include <QObject>

#include <functional>

class QWidget;

namespace pixmerge {

class TFormStateSaver : public QObject {
public:
    // save writes the window's settings file; it may throw.
    TFormStateSaver(QWidget& form, std::function<void()> save);
    ~TFormStateSaver() override;

    TFormStateSaver(const TFormStateSaver&) = delete;
    TFormStateSaver& operator=(const TFormStateSaver&) = delete;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Save();

    std::function<void()> save_;
    bool saved_ = false;
};

}  // namespace pixmerge
