#pragma once
// The converter's drive, folder and file lists. The drive list offers the
// mounted volumes a user can browse (home, the root file system, removable
// media), each with its label. The folder list shows the path from the root
// down to the current folder and that folder's subfolders, and walks the tree
// on a double click or Enter. The file list shows the files of a folder that
// match its mask (";"-separated patterns, letter case ignored), sorted by name.
// Paths use "/". A name too long for its list is cut in the middle, and its
// tip shows it whole. Each list keeps Qt's accessible role (combo box, list);
// the window gives each its accessible name.

#include <QByteArray>
#include <QComboBox>
#include <QListWidget>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>
#include <vector>

namespace pixmerge {

// Whether a mounted volume is one a user browses rather than a system, snap or
// container mount (the list of mounts Qt gives holds those too).
bool IsBrowsableVolume(const QString& root, const QByteArray& fileSystemType);

class TDriveComboBox : public QComboBox {
    Q_OBJECT

public:
    // Starts on the volume that holds the process's current folder.
    explicit TDriveComboBox(QWidget* parent = nullptr);

    // The chosen volume's root folder.
    QString Drive() const;
    // Chooses the volume that holds the folder; raises changed() when that is
    // another volume than the chosen one.
    void SetDrive(const QString& folder);
    // The root of the listed volume that holds the folder: the longest root
    // the folder lies in.
    QString VolumeOf(const QString& folder) const;

    // The volumes are read again each time the list opens: media come and go.
    void showPopup() override;

signals:
    // The chosen volume changed (by the user or from code).
    void changed();

private:
    void ReadVolumes();
    int IndexOf(const QString& folder) const;
    void Take(int index);

    QString m_drive;
};

class TDirectoryListBox : public QListWidget {
    Q_OBJECT

public:
    // Starts at the process's current folder.
    explicit TDirectoryListBox(QWidget* parent = nullptr);

    const QString& Directory() const;
    // Shows the folder; raises changed() when it differs. A path that names no
    // folder is ignored.
    void SetDirectory(const QString& folder);

signals:
    void changed();

private:
    void Fill();

    QString m_directory;
};

// A file mask: ";"-separated wildcard patterns, matched whole and without
// regard to letter case. A pattern for ".jpg" or ".tif" also matches ".jpeg"
// or ".tiff", the other spellings of the same kinds. An empty mask matches
// nothing.
class TFileMask {
public:
    explicit TFileMask(const QString& mask);
    bool Matches(const QString& fileName) const;

private:
    QRegularExpression m_expression;
};

class TFileListBox : public QListWidget {
    Q_OBJECT

public:
    // Several items selectable (Ctrl and Shift) or one. Starts at the
    // process's current folder with the mask "*".
    explicit TFileListBox(bool multiSelect, QWidget* parent = nullptr);

    const QString& Directory() const;
    // Lists the folder when it differs; a path that names no folder is ignored.
    void SetDirectory(const QString& folder);
    const QString& Mask() const;
    // Lists the folder with the mask when it differs.
    void SetMask(const QString& mask);
    // Reads the folder again (the selection is lost).
    void Update();

    // The bare file names listed, in order.
    QStringList Items() const;
    // Whether the item at the index is selected.
    bool Selected(int index) const;
    // The full path of the item that has the focus when it is selected; empty otherwise.
    QString FileName() const;

signals:
    // The list was read again (raised once the new listing is in, before
    // SetDirectory, SetMask or Update returns), or the focused item changed.
    void changed();
    // A user's mouse or key press changed the selection or the focused item.
    void clicked();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    // The focused row and the selected rows, in order.
    using SelectionState = std::pair<int, std::vector<int>>;
    SelectionState CurrentSelection() const;
    void Read();

    QString m_directory;
    QString m_mask;
    bool m_reading = false;
    std::optional<SelectionState> m_selectionAtPress;
};

}  // namespace pixmerge
