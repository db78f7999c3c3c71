/*
 * Runs Qt's own file dialogs and message boxes for the rest of the program, behind the TDialogs
 * interface. Dialogs() returns whatever Current() points at: the Qt implementation by default, or
 * the object a live TDialogsOverride installed. The open dialog gains a preview column, which
 * TPreviewPane fills by calling the caller's previewer. Both file dialogs preselect the start
 * folder, the filter that matches the start name, and the name itself. Ask maps its answers onto
 * button roles so that the first answer is the default and the last is the answer to Esc.
 */
#include "platform/dialogs.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

namespace pixmerge {
namespace {

// The highlighted file's picture and line beside the open dialog's list. Previews are made one at a time
// on a worker thread; when the highlight moves on meanwhile, that result is dropped and the file
// highlighted then is previewed next, so the files passed over are never read.
class TPreviewPane : public QWidget {
public:
    // The previewer is kept by value and called only through QtConcurrent::run, so it runs on
    // worker threads, never on the thread that owns the labels.
    TPreviewPane(TFilePreviewer previewer, QWidget* parent)
        : QWidget(parent), previewer_(std::move(previewer)) {
        auto* layout = new QVBoxLayout(this);
        picture_->setObjectName("previewPicture");
        picture_->setFixedSize(200, 200);
        picture_->setAlignment(Qt::AlignCenter);
        text_->setObjectName("previewText");
        text_->setAlignment(Qt::AlignHCenter);
        layout->addWidget(picture_);
        layout->addWidget(text_);
        layout->addStretch();
        // The watcher lives on the GUI thread, so Finished runs there and may touch the labels.
        connect(&watcher_, &QFutureWatcher<TFilePreview>::finished, this, &TPreviewPane::Finished);
    }

    void Preview(const QString& file) {
        // A folder or a vanished path becomes an empty wish: the pane stays blank, and Start then
        // launches nothing.
        wanted_ = QFileInfo(file).isFile() ? file : QString();
        picture_->clear();
        text_->clear();
        // While a preview is being made, only wanted_ changes; Finished sees the difference and
        // starts the next one.
        if (!watcher_.isRunning()) Start();
    }

private:
    void Start() {
        making_ = wanted_;
        // The bounds are the label's fixed 200 by 200 size.
        if (!making_.isEmpty()) watcher_.setFuture(QtConcurrent::run(previewer_, making_, picture_->size()));
    }

    void Finished() {
        // Example: highlighting a, then b, then c while a is being made leaves wanted_ at c. The
        // result for a is dropped, c is made next, and b is never read.
        if (making_ != wanted_) {
            Start();
            return;
        }
        const TFilePreview preview = watcher_.result();
        picture_->setPixmap(QPixmap::fromImage(preview.picture));
        text_->setText(preview.text);
    }

    TFilePreviewer previewer_;
    QLabel* picture_ = new QLabel(this);
    QLabel* text_ = new QLabel(this);
    QString wanted_;
    QString making_;
    QFutureWatcher<TFilePreview> watcher_;
};

// Qt's own dialog, whatever the desktop's: its name filters ignore letter case, and it takes the preview.
class TFileDialog : public QFileDialog {
public:
    // Parented to the active window, if there is one; an empty directory opens the dialog on the
    // working folder unless Run sets another.
    TFileDialog(const QString& title, const QString& filter)
        : QFileDialog(QApplication::activeWindow(), title, QString(), filter) {
        // The non-native dialog has a Qt layout, which ChooseFileToOpen extends with the preview
        // pane.
        setOption(DontUseNativeDialog);
    }

    std::optional<QString> Run(const TFilePlace& start) {
        // An empty folder leaves the directory as the constructor set it.
        if (!start.folder.isEmpty()) setDirectory(start.folder);
        if (!start.name.isEmpty()) {
            // The filter follows the name's extension, so a start name "shot.JPG" selects a filter
            // listing "*.jpg" rather than the first filter.
            SelectFilterOf(start.name);
            selectFile(start.name);
        }
        // Cancelling, closing the dialog or accepting with no file selected all give nothing.
        if (exec() != Accepted || selectedFiles().isEmpty()) return std::nullopt;
        return selectedFiles().constFirst();
    }

private:
    // The first filter whose patterns take the name.
    void SelectFilterOf(const QString& name) {
        for (const QString& filter : nameFilters()) {
            // For "Images (*.png *.jpg)" this keeps "*.png *.jpg"; a filter without parentheses
            // yields no patterns and never matches.
            const QString patterns = filter.section(u'(', 1).section(u')', 0, 0);
            // QDir::match ignores letter case, as the dialog's own name filters do.
            if (QDir::match(patterns.split(u' ', Qt::SkipEmptyParts), name)) {
                selectNameFilter(filter);
                return;
            }
        }
    }
};

class TQtDialogs : public TDialogs {
public:
    std::optional<QString> ChooseFileToOpen(const QString& title, const QString& filter,
                                            const TFilePlace& start, const TFilePreviewer& preview) override {
        TFileDialog dialog(title, filter);
        dialog.setFileMode(QFileDialog::ExistingFile);
        auto* pane = new TPreviewPane(preview, &dialog);
        auto* grid = qobject_cast<QGridLayout*>(dialog.layout());
        // The pane takes a new column to the right of the dialog's grid and spans every row.
        grid->addWidget(pane, 0, grid->columnCount(), grid->rowCount(), 1);
        // currentChanged also reports folders; Preview blanks the pane for those.
        QObject::connect(&dialog, &QFileDialog::currentChanged, pane, &TPreviewPane::Preview);
        // The name put in the name field is selected, not highlighted.
        if (!start.name.isEmpty()) pane->Preview(QDir(start.folder).filePath(start.name));
        // The pane is a child of the dialog and is destroyed with it when this returns.
        return dialog.Run(start);
    }

    std::optional<QString> ChooseFileToSave(const QString& title, const QString& filter,
                                            const QString& defaultExtension,
                                            const TFilePlace& start) override {
        TFileDialog dialog(title, filter);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        // A name typed without an extension gets this suffix.
        dialog.setDefaultSuffix(defaultExtension);
        return dialog.Run(start);
    }

    void ShowMessage(const QString& caption, const QString& text, QMessageBox::Icon icon) override {
        QMessageBox box(icon, caption, text, QMessageBox::Ok, QApplication::activeWindow());
        box.exec();
    }

    int Ask(const QString& caption, const QString& text, const QStringList& answers,
            QMessageBox::Icon icon) override {
        QMessageBox box(icon, caption, text, QMessageBox::NoButton, QApplication::activeWindow());
        QList<QAbstractButton*> buttons;
        // The first answer gets AcceptRole, the last gets RejectRole, and those between get
        // ActionRole. {"Yes","No","Cancel"} gives Accept, Action, Reject; {"OK","Cancel"} gives
        // Accept, Reject; a single answer is both default and escape.
        for (const QString& answer : answers)
            buttons.append(box.addButton(answer, buttons.empty() ? QMessageBox::AcceptRole
                                                 : buttons.size() + 1 < answers.size()
                                                     ? QMessageBox::ActionRole
                                                     : QMessageBox::RejectRole));
        box.setDefaultButton(static_cast<QPushButton*>(buttons.first()));
        box.setEscapeButton(buttons.last());
        box.exec();
        const qsizetype chosen = buttons.indexOf(box.clickedButton());
        // A clicked button that is not among the answers counts as the last answer, as Esc would.
        return int(chosen < 0 ? buttons.size() - 1 : chosen);
    }

    void ShowReport(const QString& caption, const QString& text, const QString& details,
                    QMessageBox::Icon icon) override {
        QMessageBox box(icon, caption, text, QMessageBox::Ok, QApplication::activeWindow());
        box.setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        box.setDetailedText(details);
        box.exec();
    }
};

// Returning a reference to the pointer lets TDialogsOverride swap it. Both statics are built on
// first use, and the Qt dialogs remain the fallback.
TDialogs*& Current() {
    static TQtDialogs qtDialogs;
    static TDialogs* current = &qtDialogs;
    return current;
}

}  // namespace

void ShowErrorBox(const std::exception& error) {
    // Goes through Dialogs(), so an installed override receives error boxes too.
    Dialogs().ShowMessage(kApplicationTitle, QString::fromUtf8(error.what()), QMessageBox::Critical);
}

TFilePlace PlaceOf(const QString& file) {
    const QFileInfo info(file);
    // absolutePath turns a relative file's folder into an absolute one, so the next run opens in
    // the same place.
    return {info.absolutePath(), info.fileName()};
}

TDialogs& Dialogs() {
    return *Current();
}

// Overrides nest: each one restores the pointer it replaced, so they are to be destroyed in the
// reverse order of their creation.
TDialogsOverride::TDialogsOverride(TDialogs& dialogs) : previous_(Current()) {
    Current() = &dialogs;
}

TDialogsOverride::~TDialogsOverride() {
    Current() = previous_;
}

}  // namespace pixmerge
