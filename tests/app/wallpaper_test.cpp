// The wallpaper helpers and the Save command's wallpaper step: the stored
// display mode after each entry point, and the picture and mode a GNOME
// desktop receives (gsettings with its key-file backend in a scratch folder).

#include "app/wallpaper.h"
#include "app/main_window.h"

#include "converter/full_slide.h"
#include "imager/imager.h"
#include "platform/registry_store.h"
#include "tests/support/answering_dialogs.h"
#include "tests/support/scoped_environment.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace pixmerge {
namespace {

// Points HOME and the XDG config and data folders into a fresh temporary folder, selects GNOME and
// the keyfile backend of gsettings, and drops the session bus address, so every gsettings read and
// write in a test stays in files under that folder. It also writes a 4 x 3 bitmap named
// blended.bmp for each test to pass as the wallpaper.
class WallpaperTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(folder.isValid());
        environment.Set("HOME", folder.path().toUtf8());
        environment.Set("XDG_CONFIG_HOME", folder.filePath("config").toUtf8());
        environment.Set("XDG_DATA_HOME", folder.filePath("data").toUtf8());
        environment.Set("XDG_CURRENT_DESKTOP", "GNOME");
        environment.Set("GSETTINGS_BACKEND", "keyfile");
        // With no session bus address, the values come from the keyfile backend under
        // XDG_CONFIG_HOME.
        environment.Unset("DBUS_SESSION_BUS_ADDRESS");
        TfcBitmap picture;
        picture.SetSize(4, 3);
        picture.SaveToFile(File().toStdString());
    }

    QString File() const { return folder.filePath("blended.bmp"); }

    // Reads TileWallpaper under Desktop in the Control Panel store and returns "none" when it was
    // never written, which the Save test checks before any wallpaper step.
    static QString StoredMode() {
        TRegistryStore desktop(TRegistryRoot::HKEY_CURRENT_USER, "Control Panel");
        desktop.Open();
        return desktop.ReadString("Desktop", "TileWallpaper", "none");
    }

    // Returns the value that gsettings prints, trimmed. String values keep their single quotes, as
    // in 'stretched', so the expectations quote them too.
    static QString Background(const char* key) {
        QProcess gsettings;
        gsettings.start("gsettings", {"get", "org.gnome.desktop.background", key});
        gsettings.waitForFinished();
        return QString::fromUtf8(gsettings.readAllStandardOutput()).trimmed();
    }

    static bool HaveGsettings() { return !QStandardPaths::findExecutable("gsettings").isEmpty(); }

    QTemporaryDir folder;
    test::TScopedEnvironment environment;
};

TEST_F(WallpaperTest, EachEntryPointStoresItsModeAndHandsFileAndModeToTheDesktop) {
    if (!HaveGsettings()) GTEST_SKIP() << "gsettings is not installed";
    // Each row pairs an entry point with the stored TileWallpaper value and the picture-options
    // that GNOME must then report: stretched gives "2", tiled gives "1" ('wallpaper') and centered
    // gives "0".
    const std::tuple<void (*)(const QString&), const char*, const char*> entries[] = {
        {SetStretchedWallpaper, "2", "'stretched'"},
        {SetTiledWallpaper, "1", "'wallpaper'"},
        {SetCenteredWallpaper, "0", "'centered'"}};
    for (const auto& [entry, stored, options] : entries) {
        entry(File());
        EXPECT_EQ(StoredMode(), stored);
        EXPECT_EQ(Background("picture-options"), options);
    }
    // The desktop shows a copy in the user's wallpaper folder.
    EXPECT_TRUE(Background("picture-uri").startsWith("'file://" + folder.filePath("data/backgrounds/")));
}

TEST_F(WallpaperTest, AMissingFileChangesOnlyTheMode) {
    if (!HaveGsettings()) GTEST_SKIP() << "gsettings is not installed";
    SetCenteredWallpaper(File());
    const QString picture = Background("picture-uri");
    // The missing file still sets the stored mode and picture-options, but picture-uri must keep
    // the value that the centered call set.
    SetTiledWallpaper(folder.filePath("missing.bmp"));
    EXPECT_EQ(StoredMode(), "1");
    EXPECT_EQ(Background("picture-options"), "'wallpaper'");
    EXPECT_EQ(Background("picture-uri"), picture);
}

TEST_F(WallpaperTest, AStoreThatCannotBeWrittenRaisesAndLeavesTheDesktopAlone) {
    // The settings folder is a plain file, so nothing can be written below it.
    QFile blocker(folder.filePath("config"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // The throw must come before the desktop step: picture-options stays at 'zoom', the value
    // gsettings reports when nothing has been written to this empty folder.
    EXPECT_THROW(SetStretchedWallpaper(File()), std::exception);
    if (HaveGsettings()) {
        EXPECT_EQ(Background("picture-options"), "'zoom'");
    }
}

TEST_F(WallpaperTest, SaveSetsTheSavedFileAsWallpaperInTheChosenModeOnlyWhenAsked) {
    if (!HaveGsettings()) GTEST_SKIP() << "gsettings is not installed";
    const QString saved = folder.filePath("saved.bmp");
    TAnsweringDialogs dialogs;
    dialogs.files = {saved, saved, saved};  // one for each save
    // While override_ lives, the window's file dialogs are answered from dialogs.files, so no
    // dialog is shown during the saves.
    TDialogsOverride override_(dialogs);
    TFullSlide slide;
    TQEV_Pixmerge_Main window(slide);
    window.SaveBlendedImage();
    // The wallpaper box is unchecked at first, so the save writes only the file and the stored
    // mode stays "none".
    EXPECT_EQ(StoredMode(), "none");

    window.findChild<QCheckBox*>("lmd_chkSetAsDesktopWallpaper")->setChecked(true);
    auto* style = window.findChild<QComboBox*>("lmd_cbxWallpaperDisplayStyle");
    // Index 2 of the display style list is the stretched mode, as the stored "2" and 'stretched'
    // below confirm.
    style->setCurrentIndex(2);
    window.SaveBlendedImage();
    EXPECT_EQ(StoredMode(), "2");
    EXPECT_EQ(Background("picture-options"), "'stretched'");

    // No selection: the file is saved and nothing else happens.
    style->setCurrentIndex(-1);
    window.findChild<QCheckBox*>("lmd_chkSetAsDesktopWallpaper")->setChecked(true);
    window.SaveBlendedImage();
    // Still "2" from the previous save: with no style selected, the checked box changes neither
    // the store nor the desktop.
    EXPECT_EQ(StoredMode(), "2");
}

}  // namespace
}  // namespace pixmerge
