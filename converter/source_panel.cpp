/*
 * Builds the left column of the main panel and chains its controls: a drive choice sets the folder
 * list's folder, a folder change sets the file list's folder, and the type combo's text becomes
 * the file list's mask. The window reads the result through CurrentSource, Sources and Folder, and
 * SetEnabled locks all four controls during a run.
 */
#include "converter/source_panel.h"

#include "converter/file_lists.h"
#include "converter/list_settings.h"
#include "widgets/colours.h"
#include "widgets/controls.h"
#include "widgets/labels.h"

#include <QComboBox>
#include <QDir>
#include <QLabel>

#include <initializer_list>

namespace pixmerge {

TSourcePanel::TSourcePanel(QWidget* mainPanel) {
    QLabel* caption = Label3D(mainPanel, "EsLabel1", "Source Image", QRect(10, 2, 145, 26), 16);
    SetColour(caption, QPalette::WindowText, kAqua);
    // The first item joins every type, so the list can show all of them at once; the combo is
    // editable, so a typed mask reaches the list as well.
    fileTypes_ = EditableCombo(mainPanel, "ComboBox1",
                               {"*.JPG;*.PCX;*.BMP;*.PNG;*.TIF", "*.JPG", "*.PCX", "*.BMP", "*.PNG", "*.TIF"},
                               "Select file type", QRect(8, 29, 144, 22));
    fileTypes_->setMaxVisibleItems(15);
    fileTypes_->setAccessibleName("File type");
    // All three lists start at the process's current folder.
    const QString folder = QDir::currentPath();
    sourceFiles_ = PlaceList(mainPanel, new TFileListBox(true), "FileListBox1", "Source files",
                             QRect(8, 56, 144, 165), kSourceListColour);
    // The file list's first mask is kListedFilesMask, not the combo's text.
    sourceFiles_->SetMask(kListedFilesMask);
    sourceFiles_->SetDirectory(folder);
    sourceFolders_ = PlaceList(mainPanel, new TDirectoryListBox, "DirectoryListBox1", "Source folders",
                               QRect(8, 228, 144, 132), kSourceListColour);
    sourceFolders_->SetDirectory(folder);
    sourceDrives_ = PlaceList(mainPanel, new TDriveComboBox, "DriveComboBox1", "Source drive",
                              QRect(8, 360, 144, 21), kSourceListColour);
    sourceDrives_->SetDrive(folder);

    // Each change passes on down the chain: drive to folders, folders to files.
    connect(sourceDrives_, &TDriveComboBox::changed, this, &TSourcePanel::DriveComboBox1Change);
    connect(sourceFolders_, &TDirectoryListBox::changed, this, &TSourcePanel::DirectoryListBox1Change);
    // editTextChanged follows both a picked item and typed text.
    connect(fileTypes_, &QComboBox::editTextChanged, this, &TSourcePanel::ComboBox1Change);
}

QString TSourcePanel::CurrentSource() const {
    return sourceFiles_->FileName();
}

std::vector<TConversionSource> TSourcePanel::Sources() const {
    const QStringList items = sourceFiles_->Items();
    std::vector<TConversionSource> sources;
    sources.reserve(std::size_t(items.size()));
    for (int i = 0; i < items.size(); ++i)
        sources.push_back({items[i].toStdString(), sourceFiles_->Selected(i)});
    return sources;
}

QString TSourcePanel::Folder() const {
    return sourceFolders_->Directory();
}

void TSourcePanel::Reread() {
    // Update reads the file list again, e.g. after a run has written files into its folder.
    sourceFiles_->Update();
}

void TSourcePanel::SetEnabled(bool enabled) {
    for (QWidget* control :
         std::initializer_list<QWidget*>{fileTypes_, sourceFiles_, sourceFolders_, sourceDrives_})
        control->setEnabled(enabled);
}

void TSourcePanel::DriveComboBox1Change() {
    sourceFolders_->SetDirectory(sourceDrives_->Drive());
}

void TSourcePanel::DirectoryListBox1Change() {
    sourceFiles_->SetDirectory(sourceFolders_->Directory());
}

void TSourcePanel::ComboBox1Change() {
    sourceFiles_->SetMask(fileTypes_->currentText());
}

}  // namespace pixmerge
