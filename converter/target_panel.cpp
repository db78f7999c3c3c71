/*
 * Builds the Save As group: the wallpaper check box, the name edit with its "..." button, the
 * target file list in the same place as the edit, the wallpaper mode group that covers the list,
 * and the folder and drive lists. ShowTargetFiles shows either the file list or the name edit;
 * checking "Use as Wallpaper" shows the modes and hides the lists, leaving the name edit. A change
 * or click in the target file list previews that file in the shared viewer, and a mode choice is
 * applied to the desktop at once.
 */
#include "converter/target_panel.h"

#include "converter/file_lists.h"
#include "converter/list_settings.h"
#include "converter/multi_image.h"
#include "platform/desktop_wallpaper.h"
#include "platform/dialogs.h"
#include "widgets/colours.h"
#include "widgets/controls.h"
#include "widgets/fonts.h"
#include "widgets/labels.h"
#include "widgets/panels.h"
#include "widgets/radio_group.h"
#include "widgets/wait_cursor.h"

#include <QDir>
#include <QLineEdit>

#include <exception>

namespace pixmerge {

TTargetPanel::TTargetPanel(QWidget* saveAsGroup, TPMultiImage& viewer) : viewer_(viewer) {
    QWidget* group = saveAsGroup;
    useAsWallpaper_ = CheckBox(group, "lmd_chkUseAsWallpaper", "Use as &Wallpaper", QRect(29, 63, 108, 17));
    nameEdit_ = new QLineEdit(group);
    nameEdit_->setObjectName("txtSaveAsFileName");
    nameEdit_->setAccessibleName("Save As File Name");
    nameEdit_->setToolTip("The converted image will be saved as this file name...");
    nameEdit_->setFont(PixelFont(TTypeface::Sans, 11, true));
    SetTextBackground(nameEdit_, kTargetListColour);
    nameEdit_->setGeometry(9, 116, 114, 22);
    TShadowButton* nameButton =
        ShadowButton(group, "ahm_btnUseSavedAsFileName", "...", QRect(126, 118, 19, 19));
    nameButton->setAccessibleName("Type a file name or pick a target file");
    // Under the target file list: it reads only while the list is hidden.
    Label3D(group, "EsLabel2", "Save As File Name", QRect(12, 140, 111, 19), 12);

    const QString folder = QDir::currentPath();
    targetFiles_ = PlaceList(group, new TFileListBox(false), "FileListBox2", "Target files",
                             QRect(9, 142, 137, 97), kTargetListColour);
    targetFiles_->SetMask(kListedFilesMask);
    targetFiles_->SetDirectory(folder);
    // The file list shows first and the name edit is hidden.
    ShowTargetFiles(true);
    wallpaperModes_ = RadioGroup(group, "lmd_rgWallpaperDisplayMode", " Wallpaper Display ",
                                 {"&Center", "&Tile", "&Stretch"}, 1, QRect(16, 160, 125, 77));
    // It shows over the target file list, which would read through a transparent group.
    SetTexture(wallpaperModes_, PanelTexture());
    // The wallpaper box and its modes stay hidden until ShowWallpaperChoice(true).
    ShowWallpaperChoice(false);
    targetFolders_ = PlaceList(group, new TDirectoryListBox, "DirectoryListBox2", "Target folders",
                               QRect(9, 244, 137, 84), kTargetListColour);
    targetFolders_->SetDirectory(folder);
    targetDrives_ = PlaceList(group, new TDriveComboBox, "DriveComboBox2", "Target drive",
                              QRect(9, 329, 137, 20), kTargetListColour);
    targetDrives_->SetDrive(folder);

    // Drive, folder and file list are chained as on the source side.
    connect(targetDrives_, &TDriveComboBox::changed, this, &TTargetPanel::DriveComboBox2Change);
    connect(targetFolders_, &TDirectoryListBox::changed, this, &TTargetPanel::DirectoryListBox2Change);
    connect(targetFiles_, &TFileListBox::changed, this, &TTargetPanel::FileListBox2Change);
    // A click on the current file previews it again too, since SetImageName loads again for the
    // same name.
    connect(targetFiles_, &TFileListBox::clicked, this, &TTargetPanel::FileListBox2Change);
    // A check box's click comes from the user only.
    connect(useAsWallpaper_, &QCheckBox::clicked, this, &TTargetPanel::lmd_chkUseAsWallpaperClick);
    connect(wallpaperModes_, &TRadioGroup::changed, this, &TTargetPanel::lmd_rgWallpaperDisplayModeChange);
    connect(nameButton, &QPushButton::clicked, this, &TTargetPanel::ahm_btnUseSavedAsFileNameClick);
}

bool TTargetPanel::UseAsWallpaper() const {
    return useAsWallpaper_->isChecked();
}

void TTargetPanel::UncheckUseAsWallpaper() {
    // Already unchecked: nothing to do. Otherwise setChecked emits no clicked, so the handler is
    // called directly to bring the lists back.
    if (!useAsWallpaper_->isChecked()) return;
    useAsWallpaper_->setChecked(false);
    lmd_chkUseAsWallpaperClick();
}

void TTargetPanel::ShowWallpaperChoice(bool show) {
    useAsWallpaper_->setVisible(show);
    ShowWallpaperDisplay(show);
}

void TTargetPanel::ShowWallpaperDisplay(bool show) {
    wallpaperModes_->setVisible(show);
}

void TTargetPanel::ShowTargetFolderLists(bool show) {
    ShowTargetFiles(show);
    targetFolders_->setVisible(show);
    targetDrives_->setVisible(show);
}

bool TTargetPanel::TargetFilesShown() const {
    // isHidden reads the list's own flag, so the answer holds even while the whole group is
    // hidden.
    return !targetFiles_->isHidden();
}

QString TTargetPanel::Name() const {
    return nameEdit_->text();
}

void TTargetPanel::SetName(const QString& name) {
    nameEdit_->setText(name);
}

QString TTargetPanel::Folder() const {
    return targetFolders_->Directory();
}

void TTargetPanel::Reread() {
    targetFiles_->Update();
}

void TTargetPanel::ShowTargetFiles(bool show) {
    targetFiles_->setVisible(show);
    nameEdit_->setVisible(!show);
}

void TTargetPanel::DriveComboBox2Change() {
    targetFolders_->SetDirectory(targetDrives_->Drive());
}

void TTargetPanel::DirectoryListBox2Change() {
    targetFiles_->SetDirectory(targetFolders_->Directory());
}

// The step guides are not touched: while they show, the preview stays hidden.
void TTargetPanel::FileListBox2Change() {
    // The wait cursor lasts only for this call; the decode itself goes on off the user-interface
    // thread.
    const TWaitCursor hourglass;
    viewer_.SetImageName(targetFiles_->FileName());
}

void TTargetPanel::lmd_chkUseAsWallpaperClick() {
    const bool checked = useAsWallpaper_->isChecked();
    ShowWallpaperDisplay(checked);
    // Checked: the modes show and the file, folder and drive lists hide, with the name edit shown
    // in the file list's place; unchecked reverses it.
    ShowTargetFolderLists(!checked);
}

void TTargetPanel::lmd_rgWallpaperDisplayModeChange(int index) {
    // -1 means no mode is chosen.
    if (index == -1) return;
    try {
        SetWallpaperMode(WallpaperMode(index));
    } catch (const std::exception& error) {
        // An error from setting the wallpaper goes to an error box instead of leaving the slot.
        ShowErrorBox(error);
    }
}

void TTargetPanel::ahm_btnUseSavedAsFileNameClick() {
    // Toggles: a hidden file list comes back, a shown one gives way to the name edit.
    ShowTargetFiles(targetFiles_->isHidden());
    // Focus goes to the edit only when it is visible and enabled.
    if (nameEdit_->isVisible() && nameEdit_->isEnabled()) nameEdit_->setFocus();
}

}  // namespace pixmerge
