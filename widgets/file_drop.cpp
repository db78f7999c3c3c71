/*
 * Watches one widget's drag-and-drop events through an event filter and turns a drop of exactly
 * one local file into a call of the stored callback with its path. The same check runs on drag
 * enter and on drop, so the highlight frame shows only for drags the drop would take; leaving and
 * dropping both hide it.
 */
#include "widgets/file_drop.h"

#include "widgets/colours.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>

#include <optional>

namespace pixmerge {
namespace {

// The path of the one local file a drag carries.
std::optional<QString> DroppedFile(const QMimeData* data) {
    // A drag with several files, a non-local address or no URLs at all gives nothing, so the area
    // refuses it.
    if (!data || !data->hasUrls() || data->urls().size() != 1) return std::nullopt;
    const QUrl url = data->urls().constFirst();
    if (!url.isLocalFile()) return std::nullopt;
    return url.toLocalFile();
}

}  // namespace

TFileDropTarget::TFileDropTarget(QWidget* area, std::function<void(const QString& path)> onDrop)
    : QObject(area), area_(area), highlight_(new QFrame(area)), onDrop_(std::move(onDrop)) {
    area->setAcceptDrops(true);
    area->installEventFilter(this);
    highlight_->setObjectName(area->objectName() + "DropHighlight");
    highlight_->setFrameStyle(QFrame::Box | QFrame::Plain);
    highlight_->setLineWidth(3);
    SetColour(highlight_, QPalette::WindowText, kYellow);
    // The frame lies over the area's children, so mouse events must pass through it to them.
    highlight_->setAttribute(Qt::WA_TransparentForMouseEvents);
    highlight_->hide();
}

bool TFileDropTarget::eventFilter(QObject* watched, QEvent* event) {
    if (watched != area_) return false;
    switch (event->type()) {
        case QEvent::DragEnter: {
            auto* drag = static_cast<QDragEnterEvent*>(event);
            // An unaccepted enter leaves Qt to refuse the drag, so no drop follows.
            if (!DroppedFile(drag->mimeData())) return false;
            drag->acceptProposedAction();
            // Sized at each enter so the frame follows any resize of the area, and raised above
            // children added since.
            highlight_->setGeometry(area_->rect());
            highlight_->raise();
            highlight_->show();
            return true;
        }
        case QEvent::DragLeave: highlight_->hide(); return false;
        case QEvent::Drop: {
            highlight_->hide();
            auto* drop = static_cast<QDropEvent*>(event);
            const std::optional<QString> path = DroppedFile(drop->mimeData());
            if (!path) return false;
            drop->acceptProposedAction();
            onDrop_(*path);
            return true;
        }
        default: return false;
    }
}

}  // namespace pixmerge
