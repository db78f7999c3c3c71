#pragma once
// The converter's drive, folder and file lists. The drive list offers the
// mounted volumes a user can browse (home, the root file system, removable
// media), each with its label. The folder list shows the path from the root
// down to the current folder and that folder's subfolders, and walks the tree
// on a double click or Enter. The file list shows the files of a folder that
// match its mask (";"-separated patterns, letter case ignored), sorted by name;
// reading a large folder does not stall the window.

#include <QComboBox>
#include <QListWidget>
#include <QString>
#include <QStringList>

namespace pixmerge {

class TDriveComboBox : public QComboBox {
    Q_OBJECT

public:
    explicit TDriveComboBox(QWidget* parent = nullptr);

    // The chosen volume's root folder.
    QString Drive() const;
    // Chooses the volume that holds the folder; from code, raises changed().
    void SetDrive(const QString& folder);

signals:
    // The chosen volume changed (by the user or from code).
    void changed();
};

class TDirectoryListBox : public QListWidget {
    Q_OBJECT

public:
    explicit TDirectoryListBox(QWidget* parent = nullptr);

    const QString& Directory() const;
    // Shows the folder; raises changed() when it differs.
    void SetDirectory(const QString& folder);

signals:
    void changed();
};

class TFileListBox : public QListWidget {
    Q_OBJECT

public:
    // Several items selectable or one.
    explicit TFileListBox(bool multiSelect, QWidget* parent = nullptr);

    const QString& Directory() const;
    // Lists the folder (read again); raises changed().
    void SetDirectory(const QString& folder);
    const QString& Mask() const;
    // Lists the folder with the new mask; raises changed().
    void SetMask(const QString& mask);
    // Reads the folder again (the selection is lost); raises changed().
    void Update();

    // The bare file names listed, in order.
    QStringList Items() const;
    // Whether the item at the index is selected.
    bool Selected(int index) const;
    // The full path of the item that has the focus when it is selected; empty otherwise.
    QString FileName() const;

signals:
    // The list was read again, or the focused item changed.
    void changed();
    // A user's selection with the mouse or the keyboard.
    void clicked();
};

}  // namespace pixmerge
