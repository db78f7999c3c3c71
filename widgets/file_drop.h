#pragma once
// Lets an area of a window take a file dropped from a file manager: while a
// drag carrying one local file is over the area a yellow frame shows around it,
// and the drop hands the file's path on.

#include <QFrame>
#include <QObject>
#include <QString>

#include <functional>

namespace pixmerge {

class TFileDropTarget : public QObject {
public:
    // Owned by area; onDrop gets the dropped file's path.
    TFileDropTarget(QWidget* area, std::function<void(const QString& path)> onDrop);

    bool Highlighted() const { return highlight_->isVisible(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* area_;
    QFrame* highlight_;
    std::function<void(const QString& path)> onDrop_;
};

}  // namespace pixmerge
