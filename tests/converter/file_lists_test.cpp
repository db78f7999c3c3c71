/*
 * Exercises the converter's browsing widgets under GoogleTest and Qt Test: the wildcard file mask,
 * the file list, the folder list, the volume combo box and which mounts it offers, and how long
 * names are drawn, tipped and read out by assistive tools. Most tests fill a QTemporaryDir, point
 * a widget at it, then check its items, its focus and selection, and its changed and clicked
 * signals through QSignalSpy. Tests that click or hover first show the widget and wait until it is
 * exposed or active, because clicks are aimed at item rectangles that only exist once the widget
 * is laid out on screen.
 */
#include "converter/file_lists.h"

#include "tests/support/scoped_environment.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolTip>

// Lets GoogleTest print a QString in failure messages as quoted text rather than as raw bytes.
void PrintTo(const QString& text, std::ostream* out) {
    *out << testing::PrintToString(text.toStdString());
}

namespace pixmerge {
namespace {

// The converter's own mask; the tests expect it to take the .jpeg and .tiff spellings as well, but
// not .gif.
constexpr const char* kConverterMask = "*.JPG;*.PCX;*.BMP;*.PNG;*.TIF;*.TGA;*.EPS";

// Creates an empty file or truncates an existing one; a failed ASSERT only returns from this
// helper, so the calling test carries on.
void Touch(const QString& path) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
}

// Aims at the centre of the row's rectangle in viewport coordinates, so the list must be shown and
// laid out before this is called.
void ClickItem(QListWidget& list, int row, Qt::KeyboardModifiers modifiers = {}) {
    QTest::mouseClick(list.viewport(), Qt::LeftButton, modifiers,
                      list.visualItemRect(list.item(row)).center());
}

// A fixed size and a wait for exposure make item rectangles and synthesized mouse events match
// what is drawn.
void ShowList(QWidget& list) {
    list.resize(200, 300);
    list.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
}

// A scratch folder with a few picture files, a non-picture, a hidden picture
// and a folder whose name looks like a picture.
class FileListTest : public testing::Test {
protected:
    // The sorted result the tests expect, a.png b.JPG C.bmp e.JPEG f.tiff, depends on these:
    // notes.txt fails the mask, .hidden.jpg is hidden and folder.jpg is a directory, so none of
    // the three may be listed.
    void SetUp() override {
        ASSERT_TRUE(scratch.isValid());
        for (const char* name : {"b.JPG", "a.png", "C.bmp", "e.JPEG", "f.tiff", "notes.txt", ".hidden.jpg"})
            Touch(Path(name));
        ASSERT_TRUE(QDir(scratch.path()).mkdir("folder.jpg"));
    }

    QString Path(const QString& name) const { return QDir(scratch.path()).filePath(name); }

    // Deleted with its contents when the fixture is destroyed, so each test starts from the same
    // files.
    QTemporaryDir scratch;
};

TEST(FileMaskTest, MatchesWildcardsWithoutLetterCaseAndTheOtherSpellingsOfJpegAndTiff) {
    struct Case {
        const char* mask;
        const char* name;
        bool matches;
    };
    // Each row gives a mask, a name and whether it must match: case is ignored, *.JPG also takes
    // .jpeg and *.TIF takes .tiff, masks split on semicolons with spaces trimmed, ? stands for
    // exactly one character, and an empty mask or one holding only separators matches nothing.
    const Case cases[] = {
        {"*.JPG", "holiday.jpg", true},
        {"*.JPG", "HOLIDAY.Jpg", true},
        {"*.JPG", "holiday.jpeg", true},
        {"*.JPG", "holiday.JPEG", true},
        {"*.JPG", "holiday.jpe", false},
        {"*.JPG", "holiday.jpg.txt", false},
        {"*.TIF", "scan.tiff", true},
        {"*.TIF", "scan.Tif", true},
        {"*.TIF", "scan.tiffs", false},
        {"*.PNG", "logo.jpeg", false},
        {kConverterMask, "sunset.pcx", true},
        {kConverterMask, "figure.eps", true},
        {kConverterMask, "sky.tga", true},
        {kConverterMask, "anim.gif", false},
        {"*.GIF", "anim.gif", true},
        {"*.gif", "ANIM.GIF", true},
        {"*.GIF", "holiday.jpg", false},
        {" *.png ; *.bmp ;", "Wall.BMP", true},
        {"photo?.png", "photo1.png", true},
        {"photo?.png", "photo12.png", false},
        {"*", "README", true},
        {"", "holiday.jpg", false},
        {";", "holiday.jpg", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TFileMask(c.mask).Matches(c.name), c.matches) << c.mask << " / " << c.name;
}

TEST_F(FileListTest, ListsTheMatchingFilesByNameAsBareNames) {
    TFileListBox list(true);
    list.SetMask(kConverterMask);
    list.SetDirectory(scratch.path());

    EXPECT_EQ(list.Directory(), QDir::cleanPath(scratch.path()));
    // Order is by name ignoring case (a, b, C, e, f), and items hold bare names, not paths.
    EXPECT_EQ(list.Items(), QStringList({"a.png", "b.JPG", "C.bmp", "e.JPEG", "f.tiff"}));
    EXPECT_EQ(list.selectionMode(), QAbstractItemView::ExtendedSelection);
    // Only a list built with true lets the user choose several rows.
    EXPECT_EQ(TFileListBox(false).selectionMode(), QAbstractItemView::SingleSelection);

    // The file is made after the first read; a different mask reads the folder again, so it
    // appears.
    Touch(Path("anim.GIF"));
    list.SetMask("*.gif");
    EXPECT_EQ(list.Items(), QStringList({"anim.GIF"}));
}

TEST_F(FileListTest, RaisesChangedOnEachReadAndWhenTheFocusedItemChanges) {
    QTemporaryDir other;
    TFileListBox list(true);
    list.SetMask(kConverterMask);
    QSignalSpy changed(&list, &TFileListBox::changed);

    list.SetDirectory(scratch.path());
    EXPECT_EQ(changed.count(), 1) << "new folder";
    // After cleanPath the trailing slash names the same folder, so no new read and no signal.
    list.SetDirectory(scratch.path() + "/");
    EXPECT_EQ(changed.count(), 1) << "the same folder";
    // A folder that does not exist is ignored and the previous one kept.
    list.SetDirectory(Path("missing"));
    EXPECT_EQ(changed.count(), 1) << "no such folder";
    EXPECT_EQ(list.Directory(), QDir::cleanPath(scratch.path()));

    list.SetMask("*.PNG");
    EXPECT_EQ(changed.count(), 2) << "new mask";
    list.SetMask("*.PNG");
    EXPECT_EQ(changed.count(), 2) << "the same mask";

    // Focus moving to row 0 emits changed; touching z.png afterwards changes nothing until the
    // folder is read again.
    list.setCurrentRow(0);
    Touch(Path("z.png"));
    EXPECT_EQ(changed.count(), 3) << "focus change";
    // Update reads again even with folder and mask unchanged, which picks up z.png and clears
    // focus and selection.
    list.Update();
    EXPECT_EQ(changed.count(), 4) << "read again";
    EXPECT_EQ(list.Items(), QStringList({"a.png", "z.png"}));
    EXPECT_EQ(list.currentRow(), -1);
    EXPECT_TRUE(list.selectedItems().isEmpty());

    list.SetDirectory(other.path());
    EXPECT_EQ(changed.count(), 5) << "new folder";
    EXPECT_EQ(list.count(), 0);
}

TEST_F(FileListTest, FileNameIsTheFocusedItemOnlyWhileItIsSelected) {
    TFileListBox list(true);
    list.SetMask(kConverterMask);
    list.SetDirectory(scratch.path());
    // Nothing is focused right after a read, so there is no file name.
    EXPECT_EQ(list.FileName(), "");

    // setCurrentRow also selects the row, so FileName gives the full path of b.JPG.
    list.setCurrentRow(1);
    EXPECT_EQ(list.FileName(), Path("b.JPG"));

    // Row 3 is selected, then focus moves to row 2 without touching the selection, leaving a
    // focused item that is not selected.
    list.item(3)->setSelected(true);
    list.setCurrentItem(list.item(2), QItemSelectionModel::NoUpdate);
    EXPECT_EQ(list.FileName(), "") << "focused but not selected";
    EXPECT_TRUE(list.Selected(1));
    EXPECT_FALSE(list.Selected(2));
    EXPECT_TRUE(list.Selected(3));
    // A row past the end reads as not selected instead of failing.
    EXPECT_FALSE(list.Selected(99));
}

TEST_F(FileListTest, ClickedOnlyWhenTheUserChangesTheSelection) {
    TFileListBox list(true);
    list.SetMask(kConverterMask);
    list.SetDirectory(scratch.path());
    ShowList(list);
    QSignalSpy clicked(&list, &TFileListBox::clicked);

    // Focus, selection and rereading done by code must not emit clicked.
    list.setCurrentRow(0);
    list.item(2)->setSelected(true);
    list.Update();
    EXPECT_EQ(clicked.count(), 0) << "changes from code";

    // Made after the setup steps so it counts only the changes caused by the clicks below.
    QSignalSpy changed(&list, &TFileListBox::changed);

    ClickItem(list, 1);
    EXPECT_EQ(clicked.count(), 1);
    EXPECT_EQ(changed.count(), 1) << "focus moved";
    EXPECT_EQ(list.FileName(), Path("b.JPG"));

    // Row 1 is already the focused and only selected row, so clicking it again changes no
    // selection.
    ClickItem(list, 1);
    EXPECT_EQ(clicked.count(), 1) << "nothing changed";

    // Shift extends the selection from the focused row 1 through row 3.
    ClickItem(list, 3, Qt::ShiftModifier);
    EXPECT_EQ(clicked.count(), 2);
    for (int row : {1, 2, 3})
        EXPECT_TRUE(list.Selected(row)) << row;

    // Control toggles row 3 off while focus stays on it, which is why FileName turns empty.
    ClickItem(list, 3, Qt::ControlModifier);
    EXPECT_EQ(clicked.count(), 3);
    EXPECT_EQ(list.FileName(), "") << "the focused item was deselected";
    EXPECT_TRUE(list.Selected(1));

    // Down moves focus from row 3 to row 4, f.tiff, and selects it; keyboard moves count as user
    // changes too.
    QTest::keyClick(&list, Qt::Key_Down);
    EXPECT_EQ(clicked.count(), 4);
    EXPECT_EQ(list.FileName(), Path("f.tiff"));
}

TEST_F(FileListTest, ListsTenThousandFiles) {
    QTemporaryDir many;
    // Five-digit zero-padded names make name order equal number order, from P00000 to P09999.
    for (int i = 0; i < 10000; ++i)
        Touch(QDir(many.path()).filePath(QString("P%1.jpg").arg(i, 5, 10, QChar('0'))));
    TFileListBox list(true);
    list.SetMask(kConverterMask);
    list.SetDirectory(many.path());

    EXPECT_EQ(list.count(), 10000);
    EXPECT_EQ(list.item(0)->text(), "P00000.jpg");
    EXPECT_EQ(list.item(9999)->text(), "P09999.jpg");
}

TEST_F(FileListTest, FolderListShowsThePathAndTheVisibleSubfoldersByName) {
    for (const char* name : {"beta", "Alpha", ".hidden", "gamma"})
        ASSERT_TRUE(QDir(scratch.path()).mkdir(name));
    TDirectoryListBox folders;
    folders.SetDirectory(scratch.path());

    // Expected rows are the root, each component of the scratch path in turn, then the visible
    // subfolders sorted ignoring case; .hidden is left out while folder.jpg is listed.
    const QString folder = QDir::cleanPath(scratch.path());
    const QStringList parts = folder.split('/', Qt::SkipEmptyParts);
    QStringList expected{"/"};
    expected << parts << "Alpha"
             << "beta"
             << "folder.jpg"
             << "gamma";
    QStringList shown;
    for (int i = 0; i < folders.count(); ++i)
        shown << folders.item(i)->text();
    EXPECT_EQ(shown, expected);
    // The root sits at row 0 and each path component adds one row, so the current folder's own
    // component is at index parts.size().
    EXPECT_EQ(folders.currentRow(), parts.size()) << "the current folder is the focused item";
}

TEST_F(FileListTest, FolderListWalksDownAndUpOnDoubleClickAndEnter) {
    ASSERT_TRUE(QDir(scratch.path()).mkpath("beta/inner"));
    TDirectoryListBox folders;
    folders.SetDirectory(scratch.path());
    ShowList(folders);
    QSignalSpy changed(&folders, &TDirectoryListBox::changed);
    const QString folder = QDir::cleanPath(scratch.path());

    const QList<QListWidgetItem*> beta = folders.findItems("beta", Qt::MatchExactly);
    ASSERT_EQ(beta.size(), 1);
    // A double click reaches a widget as a click and then a double-click event.
    const QPoint betaCentre = folders.visualItemRect(beta[0]).center();
    QTest::mouseClick(folders.viewport(), Qt::LeftButton, {}, betaCentre);
    QTest::mouseDClick(folders.viewport(), Qt::LeftButton, {}, betaCentre);
    // Opening beta also reads it, so its only subfolder, inner, becomes the last row.
    EXPECT_EQ(folders.Directory(), folder + "/beta");
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(folders.item(folders.count() - 1)->text(), "inner");

    // Rows above the current folder are its ancestors, so one row up is the scratch folder.
    const int parent = folders.currentRow() - 1;
    folders.setCurrentRow(parent);
    QTest::keyClick(&folders, Qt::Key_Return);
    EXPECT_EQ(folders.Directory(), folder);
    EXPECT_EQ(changed.count(), 2);

    // Row 0 is the root; the keypad Enter key opens it just as Return does.
    folders.setCurrentRow(0);
    QTest::keyClick(&folders, Qt::Key_Enter);
    EXPECT_EQ(folders.Directory(), "/");
    // At the root the only path row is "/" itself, so the count is one plus the root's non-hidden
    // subfolders.
    EXPECT_EQ(folders.count(), 1 + QDir("/").entryList(QDir::Dirs | QDir::NoDotAndDotDot).size());

    // Neither call may emit: "/" is already current and the missing folder is ignored.
    folders.SetDirectory("/");
    folders.SetDirectory(folder + "/missing");
    EXPECT_EQ(changed.count(), 3) << "the same folder, and no folder, change nothing";
}

TEST(DriveComboBoxTest, OffersHomeAndTheFileSystemAndPicksTheLongestRoot) {
    QTemporaryDir home;
    test::TScopedEnvironment environment;
    // Set before the combo box is built, so its first list of volumes uses this home.
    environment.Set("HOME", home.path().toUtf8());
    TDriveComboBox drives;
    const QString homeRoot = QDir::cleanPath(home.path());

    QStringList roots;
    // Item data holds each volume's root path; home must come first and the file system root
    // second.
    for (int i = 0; i < drives.count(); ++i)
        roots << drives.itemData(i).toString();
    ASSERT_GE(roots.size(), 2);
    EXPECT_EQ(roots[0], homeRoot);
    EXPECT_EQ(roots[1], "/");
    EXPECT_TRUE(drives.itemText(0).contains(homeRoot));

    QSignalSpy changed(&drives, &TDriveComboBox::changed);
    // A path under home belongs to home, the longest root containing it, rather than to "/".
    drives.SetDrive(homeRoot + "/pictures/2024");
    EXPECT_EQ(drives.Drive(), homeRoot);
    // Read here so later checks do not depend on whether this first SetDrive emitted.
    const qsizetype afterHome = changed.count();
    drives.SetDrive(homeRoot);
    EXPECT_EQ(changed.count(), afterHome) << "the same volume";
    // Containment goes by whole path components: home plus "x" shares the text prefix but is not
    // inside home.
    EXPECT_NE(drives.VolumeOf(homeRoot + "x"), homeRoot) << "a sibling of home is not in it";

    drives.SetDrive("/");
    EXPECT_EQ(drives.Drive(), "/");
    EXPECT_EQ(changed.count(), afterHome + 1);

    // A choice in the list emits changed just as SetDrive does.
    drives.setCurrentIndex(0);
    EXPECT_EQ(drives.Drive(), homeRoot) << "a choice in the list";
    EXPECT_EQ(changed.count(), afterHome + 2);
}

TEST(DriveComboBoxTest, ReadsTheVolumesAgainWhenItOpens) {
    QTemporaryDir oldHome, newHome;
    test::TScopedEnvironment environment;
    environment.Set("HOME", oldHome.path().toUtf8());
    TDriveComboBox drives;
    drives.SetDrive(oldHome.path());
    QSignalSpy changed(&drives, &TDriveComboBox::changed);

    // HOME changes after construction; only opening the popup should read the volumes again.
    environment.Set("HOME", newHome.path().toUtf8());
    drives.showPopup();
    drives.hidePopup();
    EXPECT_EQ(drives.itemData(0).toString(), QDir::cleanPath(newHome.path()));
    // The old home is no longer a listed root, so the drive becomes whichever volume now holds
    // that path.
    EXPECT_EQ(drives.Drive(), drives.VolumeOf(oldHome.path())) << "the volume that now holds the old root";
    EXPECT_NE(drives.Drive(), QDir::cleanPath(oldHome.path()));
    // The reread moved the drive, which emits once.
    EXPECT_EQ(changed.count(), 1);
}

TEST(DriveComboBoxTest, LeavesOutSystemSnapAndContainerMounts) {
    struct Case {
        const char* root;
        const char* type;
        bool browsable;
    };
    // Removable media under /media, /run/media and /mnt stay; anything under /run, tmpfs, snap,
    // /boot, docker, portal fuse and efivarfs mounts are dropped whatever the other field says,
    // and /runner checks that /run is matched as a whole component.
    const Case cases[] = {
        {"/media/ann/USB STICK", "vfat", true},
        {"/run/media/ann/CARD", "exfat", true},
        {"/mnt/data", "ext4", true},
        {"/runner", "ext4", true},
        {"/run/user/1000", "tmpfs", false},
        {"/run/lock", "ext4", false},
        {"/srv/scratch", "tmpfs", false},
        {"/snap/core22/1033", "squashfs", false},
        {"/snap/data", "ext4", false},
        {"/boot/efi", "vfat", false},
        {"/var/lib/docker/overlay2/x/merged", "overlay", false},
        {"/var/lib/docker/volumes", "ext4", false},
        {"/home/ann/.cache/doc", "fuse.portal", false},
        {"/mnt/efivars", "efivarfs", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsBrowsableVolume(c.root, c.type), c.browsable) << c.root << " " << c.type;
}

// Camera names alike for their first dozen letters, in a list as narrow as the converter's.
class LongNamesTest : public testing::Test {
protected:
    // Each name is both a .jpg file and a folder, so both kinds of list show three long items.
    void SetUp() override {
        ASSERT_TRUE(scratch.isValid());
        for (const QString& name : names) {
            Touch(QDir(scratch.path()).filePath(name + ".jpg"));
            ASSERT_TRUE(QDir(scratch.path()).mkdir(name));
        }
    }

    const QStringList names{"IMG_20240101_083015_0001", "IMG_20240101_083015_0002",
                            "IMG_20240101_083015_0003"};
    QTemporaryDir scratch;
};

TEST_F(LongNamesTest, AlikeNamesCutInTheMiddleStillDifferWhereTheyEnd) {
    TFileListBox list(false);
    list.SetDirectory(scratch.path());
    list.resize(144, 165);
    list.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
    // Without SetMask the three files still show while the three folders do not.
    ASSERT_EQ(list.count(), 3);
    // One grab of the viewport, cut into row rectangles, compares the rows exactly as drawn.
    const QImage shown = list.viewport()->grab().toImage();
    std::vector<QImage> rows;
    for (int row = 0; row < list.count(); ++row) {
        const QRect place = list.visualItemRect(list.item(row));
        // Too long for the row: the list cuts it.
        ASSERT_GT(list.fontMetrics().horizontalAdvance(list.item(row)->text()), place.width());
        rows.push_back(shown.copy(place));
    }
    // Eliding at the end would draw the shared prefix identically in every row; distinct images
    // show the differing ends stay visible.
    EXPECT_NE(rows[0], rows[1]);
    EXPECT_NE(rows[1], rows[2]);
    EXPECT_NE(rows[0], rows[2]);
}

TEST_F(LongNamesTest, ATipUnderThePointerShowsTheWholeName) {
    TFileListBox files(false);
    files.SetDirectory(scratch.path());
    TDirectoryListBox folders;
    folders.SetDirectory(scratch.path());
    // The same hover check runs on a file list, whose items carry the .jpg extension, and on a
    // folder list, whose items do not.
    const std::pair<QListWidget*, QString> cases[] = {{&files, names[1] + ".jpg"}, {&folders, names[1]}};
    for (const auto& [list, name] : cases) {
        list->resize(144, 165);
        list->show();
        list->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(list));
        const QList<QListWidgetItem*> found = list->findItems(name, Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1) << name.toStdString();
        // Item rectangles are in viewport coordinates; the list is its own top-level window here,
        // so list coordinates are also the window coordinates the events below need.
        const QPoint at = list->viewport()->mapTo(list, list->visualItemRect(found.front()).center());
        // From elsewhere, no button held (a click of an earlier test may have left one down): a move to
        // where the pointer already is goes unseen, a move with a button held shows no tip.
        QTest::mouseRelease(list->windowHandle(), Qt::LeftButton, {}, QPoint(1, 1));
        QTest::mouseMove(list->windowHandle(), QPoint(2, 2));
        QTest::mouseMove(list->windowHandle(), at);
        // Tips appear after a delay, so this polls until a tip shows the whole name.
        EXPECT_TRUE(QTest::qWaitFor([&] { return QToolTip::isVisible() && QToolTip::text() == name; }))
            << name.toStdString() << " tip: " << QToolTip::text().toStdString();
        // Hidden before the next case so a leftover tip cannot satisfy the next wait.
        QToolTip::hideText();
        list->hide();
    }
}

TEST(FileListsAccessibilityTest, ListsReadAsListsAndTheDriveListAsACombo) {
    TFileListBox files(true);
    TDirectoryListBox folders;
    TDriveComboBox drives;
    // Only the file list gets a name, checked at the end to reach the accessibility interface.
    files.setAccessibleName("Source files");
    for (const auto& [widget, role] : {std::pair<QWidget*, QAccessible::Role>{&files, QAccessible::List},
                                       {&folders, QAccessible::List},
                                       {&drives, QAccessible::ComboBox}}) {
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget);
        ASSERT_NE(accessible, nullptr);
        EXPECT_EQ(accessible->role(), role) << widget->metaObject()->className();
    }
    EXPECT_EQ(QAccessible::queryAccessibleInterface(&files)->text(QAccessible::Name), "Source files");
}

}  // namespace
}  // namespace pixmerge
