#include "converter/file_lists.h"

#include "widgets/accessibility.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScopedValueRollback>
#include <QSignalBlocker>
#include <QStorageInfo>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QToolTip>

#include <algorithm>

namespace pixmerge {
namespace {

constexpr int kPathRole = Qt::UserRole;
constexpr int kLevelRole = Qt::UserRole + 1;
constexpr int kIndentPerLevel = 10;

QString AbsoluteFolder(const QString& folder) {
    return QDir::cleanPath(QDir(folder).absolutePath());
}

// The folder's absolute path when it names a folder other than the current one.
std::optional<QString> OtherFolder(const QString& current, const QString& folder) {
    const QString path = AbsoluteFolder(folder);
    if (path == current || !QFileInfo(path).isDir()) return std::nullopt;
    return path;
}

// By name, letter case ignored; names that differ only in case keep a fixed order.
void SortByName(QStringList& names) {
    std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
        const int order = a.compare(b, Qt::CaseInsensitive);
        return order != 0 ? order < 0 : a < b;
    });
}

bool LiesIn(const QString& folder, const QString& root) {
    return root == QLatin1String("/") || folder == root || folder.startsWith(root + QLatin1Char('/'));
}

// Draws an item indented by its level and, when it has no icon of its own,
// with the list's common icon; its tip is its whole name, which the narrow
// list cuts. The common icon and the tip are given here rather than to each
// item so that ten thousand items go into the list in one step.
class ListItemDelegate : public QStyledItemDelegate {
public:
    ListItemDelegate(QIcon icon, QObject* parent) : QStyledItemDelegate(parent), m_icon(std::move(icon)) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        QStyleOptionViewItem indented(option);
        indented.rect.adjust(Indent(index), 0, 0, 0);
        QStyledItemDelegate::paint(painter, indented, index);
    }

    // No wider than its indent: every item takes the list's width, and a long name is cut to fit it
    // rather than scrolled to.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        return {Indent(index), QStyledItemDelegate::sizeHint(option, index).height()};
    }

    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override {
        if (event->type() != QEvent::ToolTip || !index.isValid())
            return QStyledItemDelegate::helpEvent(event, view, option, index);
        QToolTip::showText(event->globalPos(), index.data(Qt::DisplayRole).toString(), view);
        return true;
    }

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        QStyledItemDelegate::initStyleOption(option, index);
        if (m_icon.isNull() || option->features.testFlag(QStyleOptionViewItem::HasDecoration)) return;
        option->features |= QStyleOptionViewItem::HasDecoration;
        option->icon = m_icon;
    }

private:
    static int Indent(const QModelIndex& index) { return index.data(kLevelRole).toInt() * kIndentPerLevel; }

    QIcon m_icon;
};

// Long names are cut in the middle, so that names alike at the start still
// differ where they end (the numbers of a camera's pictures).
void ShowItemsThrough(QListWidget& list, const QIcon& commonIcon) {
    list.setItemDelegate(new ListItemDelegate(commonIcon, &list));
    list.setTextElideMode(Qt::ElideMiddle);
}

struct Volume {
    QString root;
    QString label;
};

// Home and the root file system first, then the other volumes in mount order.
std::vector<Volume> BrowsableVolumes() {
    const QString home = AbsoluteFolder(QDir::homePath());
    std::vector<Volume> volumes{{home, TDriveComboBox::tr("Home")},
                                {QStringLiteral("/"), TDriveComboBox::tr("File System")}};
    for (const QStorageInfo& volume : QStorageInfo::mountedVolumes()) {
        const QString root = volume.rootPath();
        if (root == QLatin1String("/") || root == home || !volume.isValid() || !volume.isReady() ||
            !IsBrowsableVolume(root, volume.fileSystemType()))
            continue;
        volumes.push_back({root, volume.displayName()});
    }
    return volumes;
}

}  // namespace

bool IsBrowsableVolume(const QString& root, const QByteArray& fileSystemType) {
    static const QList<QByteArray> kSystemTypes{"tmpfs",           "devtmpfs",     "squashfs", "overlay",
                                                "ramfs",           "autofs",       "efivarfs", "fuse.portal",
                                                "fuse.gvfsd-fuse", "fuse.snapfuse"};
    if (kSystemTypes.contains(fileSystemType)) return false;
    if (LiesIn(root, QStringLiteral("/run")) && !LiesIn(root, QStringLiteral("/run/media"))) return false;
    for (const char* system : {"/snap", "/boot", "/var/lib/docker"})
        if (LiesIn(root, QLatin1String(system))) return false;
    return true;
}

// --- TDriveComboBox ---

TDriveComboBox::TDriveComboBox(QWidget* parent)
    : QComboBox(parent), m_drive(AbsoluteFolder(QDir::currentPath())) {
    InstallAccessibility();
    ReadVolumes();
    connect(this, &QComboBox::currentIndexChanged, this, &TDriveComboBox::Take);
}

QString TDriveComboBox::Drive() const {
    return m_drive;
}

void TDriveComboBox::SetDrive(const QString& folder) {
    setCurrentIndex(IndexOf(AbsoluteFolder(folder)));
}

QString TDriveComboBox::VolumeOf(const QString& folder) const {
    return itemData(IndexOf(AbsoluteFolder(folder)), kPathRole).toString();
}

void TDriveComboBox::showPopup() {
    ReadVolumes();
    QComboBox::showPopup();
}

// Keeps the chosen volume when it is still mounted, else takes the one that
// now holds its root.
void TDriveComboBox::ReadVolumes() {
    {
        const QSignalBlocker blocker(this);
        clear();
        for (const Volume& volume : BrowsableVolumes()) {
            const QString text = volume.label == volume.root
                                     ? volume.root
                                     : QStringLiteral("%1 (%2)").arg(volume.label, volume.root);
            addItem(text, volume.root);
            setItemData(count() - 1, volume.root, Qt::ToolTipRole);
        }
        setCurrentIndex(IndexOf(m_drive));
    }
    Take(currentIndex());
}

int TDriveComboBox::IndexOf(const QString& folder) const {
    int best = -1;
    for (int i = 0; i < count(); ++i) {
        const QString root = itemData(i, kPathRole).toString();
        if (LiesIn(folder, root) && (best < 0 || root.size() > itemData(best, kPathRole).toString().size()))
            best = i;
    }
    return best;
}

void TDriveComboBox::Take(int index) {
    const QString root = itemData(index, kPathRole).toString();
    if (root == m_drive) return;
    m_drive = root;
    emit changed();
}

// --- TDirectoryListBox ---

TDirectoryListBox::TDirectoryListBox(QWidget* parent) : QListWidget(parent) {
    ShowItemsThrough(*this, QIcon());
    connect(this, &QListWidget::itemActivated, this,
            [this](QListWidgetItem* item) { SetDirectory(item->data(kPathRole).toString()); });
    SetDirectory(QDir::currentPath());
}

const QString& TDirectoryListBox::Directory() const {
    return m_directory;
}

void TDirectoryListBox::SetDirectory(const QString& folder) {
    const std::optional<QString> path = OtherFolder(m_directory, folder);
    if (!path) return;
    m_directory = *path;
    Fill();
    emit changed();
}

// The ancestors from "/" down to the folder itself (the current item), then
// the folder's subfolders one level deeper; hidden folders are left out.
void TDirectoryListBox::Fill() {
    clear();
    const auto add = [this](const QIcon& icon, const QString& text, const QString& path, int level) {
        auto* item = new QListWidgetItem(icon, text, this);
        item->setData(kPathRole, path);
        item->setData(kLevelRole, level);
    };
    const QIcon open = style()->standardIcon(QStyle::SP_DirOpenIcon);
    const QStringList parts = m_directory.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    QString path = QStringLiteral("/");
    add(open, path, path, 0);
    for (int level = 1; level <= parts.size(); ++level) {
        path = QDir(path).filePath(parts[level - 1]);
        add(open, parts[level - 1], path, level);
    }
    setCurrentRow(count() - 1);

    QStringList subfolders = QDir(m_directory).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Unsorted);
    SortByName(subfolders);
    const QIcon closed = style()->standardIcon(QStyle::SP_DirClosedIcon);
    for (const QString& name : subfolders)
        add(closed, name, QDir(m_directory).filePath(name), int(parts.size()) + 1);
}

// --- TFileMask ---

TFileMask::TFileMask(const QString& mask) {
    QStringList alternatives;
    for (const QString& part : mask.split(QLatin1Char(';'))) {
        const QString pattern = part.trimmed();
        if (pattern.isEmpty()) continue;
        alternatives << QRegularExpression::wildcardToRegularExpression(pattern);
        if (pattern.endsWith(QLatin1String(".jpg"), Qt::CaseInsensitive))
            alternatives << QRegularExpression::wildcardToRegularExpression(pattern.chopped(1) + "eg");
        if (pattern.endsWith(QLatin1String(".tif"), Qt::CaseInsensitive))
            alternatives << QRegularExpression::wildcardToRegularExpression(pattern + "f");
    }
    // "(?!)" never matches: an empty mask lists nothing.
    m_expression =
        QRegularExpression(alternatives.isEmpty() ? QStringLiteral("(?!)") : alternatives.join('|'),
                           QRegularExpression::CaseInsensitiveOption);
}

bool TFileMask::Matches(const QString& fileName) const {
    return m_expression.match(fileName).hasMatch();
}

// --- TFileListBox ---

TFileListBox::TFileListBox(bool multiSelect, QWidget* parent)
    : QListWidget(parent), m_directory(AbsoluteFolder(QDir::currentPath())), m_mask(QStringLiteral("*")) {
    setSelectionMode(multiSelect ? ExtendedSelection : SingleSelection);
    setUniformItemSizes(true);
    ShowItemsThrough(*this, style()->standardIcon(QStyle::SP_FileIcon));
    connect(this, &QListWidget::currentRowChanged, this, [this] {
        if (!m_reading) emit changed();
    });
    Read();
}

const QString& TFileListBox::Directory() const {
    return m_directory;
}

void TFileListBox::SetDirectory(const QString& folder) {
    const std::optional<QString> path = OtherFolder(m_directory, folder);
    if (!path) return;
    m_directory = *path;
    Read();
}

const QString& TFileListBox::Mask() const {
    return m_mask;
}

void TFileListBox::SetMask(const QString& mask) {
    if (mask == m_mask) return;
    m_mask = mask;
    Read();
}

void TFileListBox::Update() {
    Read();
}

QStringList TFileListBox::Items() const {
    QStringList names;
    names.reserve(count());
    for (int i = 0; i < count(); ++i)
        names << item(i)->text();
    return names;
}

bool TFileListBox::Selected(int index) const {
    const QListWidgetItem* found = item(index);
    return found && found->isSelected();
}

QString TFileListBox::FileName() const {
    const QListWidgetItem* focused = currentItem();
    return focused && focused->isSelected() ? QDir(m_directory).filePath(focused->text()) : QString();
}

void TFileListBox::mousePressEvent(QMouseEvent* event) {
    m_selectionAtPress = CurrentSelection();
    QListWidget::mousePressEvent(event);
}

// A press on a selected item settles the selection only on release (it may
// start a drag), so the click is judged from press to release.
void TFileListBox::mouseReleaseEvent(QMouseEvent* event) {
    QListWidget::mouseReleaseEvent(event);
    const bool selectionChanged = m_selectionAtPress && *m_selectionAtPress != CurrentSelection();
    m_selectionAtPress.reset();
    if (selectionChanged) emit clicked();
}

void TFileListBox::keyPressEvent(QKeyEvent* event) {
    const SelectionState before = CurrentSelection();
    QListWidget::keyPressEvent(event);
    if (CurrentSelection() != before) emit clicked();
}

TFileListBox::SelectionState TFileListBox::CurrentSelection() const {
    std::vector<int> rows;
    for (const QModelIndex& index : selectionModel()->selectedIndexes())
        rows.push_back(index.row());
    std::sort(rows.begin(), rows.end());
    return {currentRow(), rows};
}

// Measured with ten thousand empty files: about 35 ms in all, of which the
// folder read takes some 20, so the list is read on the spot. The names go
// in with one addItems call; item by item would cost ten times as much.
void TFileListBox::Read() {
    const TFileMask mask(m_mask);
    QStringList names;
    for (QDirIterator entries(m_directory, QDir::Files); entries.hasNext();) {
        entries.next();
        if (mask.Matches(entries.fileName())) names << entries.fileName();
    }
    SortByName(names);
    {
        const QScopedValueRollback reading(m_reading, true);
        clear();
        addItems(names);
    }
    emit changed();
}

}  // namespace pixmerge
