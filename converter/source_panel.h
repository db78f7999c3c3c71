#pragma once
// The converter's source side, on the left of the main panel: the file type
// combo, whose text is the file list's mask, the file list, and the folder and
// drive lists that choose the file list's folder. A user's click in the file
// list is the window's to answer: it previews the file.

#include "converter/conversion_plan.h"

#include <QObject>
#include <QString>

#include <vector>

class QComboBox;
class QWidget;

namespace pixmerge {

class TDirectoryListBox;
class TDriveComboBox;
class TFileListBox;

class TSourcePanel : public QObject {
public:
    // Every list starts at the process's current folder.
    explicit TSourcePanel(QWidget* mainPanel);

    TFileListBox& Files() const { return *sourceFiles_; }
    // The item with the focus in the file list when it is selected, as a full path; else empty.
    QString CurrentSource() const;
    // The listed files, in order, with their selection.
    std::vector<TConversionSource> Sources() const;
    QString Folder() const;
    // Reads the file list again; its selection is lost.
    void Reread();
    // The type combo and the three lists.
    void SetEnabled(bool enabled);

private:
    void DriveComboBox1Change();
    void DirectoryListBox1Change();
    void ComboBox1Change();

    QComboBox* fileTypes_;
    TFileListBox* sourceFiles_;
    TDirectoryListBox* sourceFolders_;
    TDriveComboBox* sourceDrives_;
};

}  // namespace pixmerge
