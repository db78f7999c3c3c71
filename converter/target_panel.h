#pragma once
// The Save As group's own controls: where the converted files go. The target
// file, folder and drive lists, or a name typed in the name edit (the "..."
// button trades the file list for the edit and back); for BMP, "Use as
// Wallpaper" (checked, the files go to the Windows folder under the edited
// name and become the wallpaper) and the wallpaper display mode, which the
// desktop takes at once. The name edit shows exactly while the target file
// list does not. The chosen format's options share the group (TFormatPanel).

#include <QObject>
#include <QString>

class QCheckBox;
class QLineEdit;
class QWidget;

namespace pixmerge {

class TDirectoryListBox;
class TDriveComboBox;
class TFileListBox;
class TPMultiImage;
class TRadioGroup;

class TTargetPanel : public QObject {
public:
    // Every list starts at the process's current folder; a selected target file is previewed.
    TTargetPanel(QWidget* saveAsGroup, TPMultiImage& viewer);

    bool UseAsWallpaper() const;
    // Unchecks "Use as Wallpaper" with the effects of the user's unchecking it.
    void UncheckUseAsWallpaper();
    // BMP's options: "Use as Wallpaper" and the wallpaper display mode.
    void ShowWallpaperChoice(bool show);
    void ShowWallpaperDisplay(bool show);
    // The target file, folder and drive lists, or else the name edit.
    void ShowTargetFolderLists(bool show);
    // Whether the target file list shows; otherwise the converted files take the edited name.
    bool TargetFilesShown() const;
    QString Name() const;
    void SetName(const QString& name);
    QString Folder() const;
    // Reads the target file list again.
    void Reread();

private:
    // The file list, or else the name edit: the one place that shows or hides the edit.
    void ShowTargetFiles(bool show);

    void DriveComboBox2Change();
    void DirectoryListBox2Change();
    void FileListBox2Change();
    void lmd_chkUseAsWallpaperClick();
    void lmd_rgWallpaperDisplayModeChange(int index);
    void ahm_btnUseSavedAsFileNameClick();

    TPMultiImage& viewer_;
    QCheckBox* useAsWallpaper_;
    QLineEdit* nameEdit_;
    TFileListBox* targetFiles_;
    TRadioGroup* wallpaperModes_;
    TDirectoryListBox* targetFolders_;
    TDriveComboBox* targetDrives_;
};

}  // namespace pixmerge
