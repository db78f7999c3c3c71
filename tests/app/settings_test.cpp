// The main window's settings file: what closing writes, and what the next
// start takes back from it.

#include "app/main_window.h"

#include "converter/full_slide.h"
#include "imager/draw_style.h"
#include "imager/imager.h"
#include "platform/desktop_folders.h"
#include "platform/profile_file.h"
#include "tests/support/answering_dialogs.h"
#include "tests/support/file_watch.h"
#include "tests/support/scoped_environment.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

namespace pixmerge {
namespace {

// Each test sends XDG_CONFIG_HOME into its own temporary folder, so the settings file is created
// there and the scoped environment restores the variable afterwards.
class SettingsTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(folder.isValid());
        environment.Set("XDG_CONFIG_HOME", folder.filePath("config").toUtf8());
    }

    // Gives an empty string when the file cannot be opened, for example before any window has
    // saved.
    static QString FileText() {
        QFile file(TQEV_Pixmerge_Main::SettingsFile());
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    static void Store(const QString& key, const QString& value) {
        // Every key is written under the window's class name, the section the window reads back.
        WriteProfileString(TQEV_Pixmerge_Main::SettingsFile(), "TQEV_Pixmerge_Main", key, value);
    }

    static int ScreenPixelsPerInch() {
        // The window writes the rounded logical resolution, so a test that compares with it must
        // round the same way.
        return qRound(QGuiApplication::primaryScreen()->logicalDotsPerInch());
    }

    QTemporaryDir folder;
    test::TScopedEnvironment environment;
    // The answering dialogs record the messages the window shows instead of showing them; the
    // override installs them for as long as the fixture lives.
    TAnsweringDialogs dialogs;
    TDialogsOverride override_{dialogs};
    TFullSlide slide;
};

TEST_F(SettingsTest, ClosingWritesTheSevenKeysInOrder) {
    TQEV_Pixmerge_Main window(slide);
    window.show();
    window.move(40, 30);
    window.findChild<QCheckBox*>("lmd_chkShrinkToFit")->setChecked(true);
    window.BlendedImage().Core().SetDrawStyle(TfcImagerDrawStyle::dsTile);
    window.close();
    // The place is read after closing, the one the window actually saved.
    const QPoint place = window.pos();
    // NormalPos holds left, top, right and bottom, so right is x + width and bottom is y + height;
    // the control keys follow the five window keys.
    EXPECT_EQ(FileText(), QString("[TQEV_Pixmerge_Main]\n"
                                  "Flags=0\n"
                                  "ShowCmd=1\n"
                                  "NormalPos=%1,%2,%3,%4\n"
                                  "PixelsPerInch=%5\n"
                                  "Color=-2147483633\n"
                                  "lmd_chkShrinkToFit.Checked=True\n"
                                  "fciBlendedImage.DrawStyle=dsTile\n")
                              .arg(place.x())
                              .arg(place.y())
                              .arg(place.x() + window.width())
                              .arg(place.y() + window.height())
                              .arg(ScreenPixelsPerInch()));
}

TEST_F(SettingsTest, TheNextStartTakesBackPlaceShrinkToFitAndDrawStyle) {
    struct TCase {
        const char* name;
        // PixelsPerInch is stored as the screen's value plus this number, so 1 makes it differ
        // from the screen.
        int pixelsPerInch;  // 0: the screen's
        const char* normalPos;
        const char* checked;
        const char* drawStyle;
        std::optional<QPoint> place;  // none: centred, as without settings
        bool shrink;
        TfcImagerDrawStyle style;
    };
    const TCase cases[] = {
        {"other size", 0, "100,50,300,200", "True", "dsCenter", QPoint(100, 50), true,
         TfcImagerDrawStyle::dsCenter},
        {"reversed corners", 0, "120 60 5 5", "False", "dsTile", QPoint(120, 60), false,
         TfcImagerDrawStyle::dsTile},
        {"capitals", 0, "7,8,900,900", "TRUE", "DSPROPORTIONAL", QPoint(7, 8), true,
         TfcImagerDrawStyle::dsProportional},
        {"junk values", 0, "7,8,900,900", "yes", "dsBig", QPoint(7, 8), false, TfcImagerDrawStyle::dsStretch},
        {"other resolution", 1, "7,8,900,900", "True", "dsNormal", std::nullopt, true,
         TfcImagerDrawStyle::dsNormal},
    };
    // No settings file exists yet, so this window's position is the centred one used when nothing
    // is stored.
    const QPoint centred = TQEV_Pixmerge_Main(slide).pos();
    for (const TCase& c : cases) {
        // Each case starts from an empty file so that no key from the case before can leak in.
        QFile::remove(TQEV_Pixmerge_Main::SettingsFile());
        Store("PixelsPerInch", QString::number(ScreenPixelsPerInch() + c.pixelsPerInch));
        Store("NormalPos", c.normalPos);
        Store("lmd_chkShrinkToFit.Checked", c.checked);
        Store("fciBlendedImage.DrawStyle", c.drawStyle);
        TQEV_Pixmerge_Main window(slide);
        EXPECT_EQ(window.pos(), c.place.value_or(centred)) << c.name;
        EXPECT_EQ(window.findChild<QCheckBox*>("lmd_chkShrinkToFit")->isChecked(), c.shrink) << c.name;
        EXPECT_EQ(window.BlendedImage().Core().DrawStyle(), c.style) << c.name;
        // The restore blends once more and lays the blended image out for the box.
        EXPECT_EQ(window.BlendedImage().pos(), QPoint(0, 0)) << c.name;
    }
}

// Every row of the draw-style table: its style is written by its name and the next start takes it back.
TEST_F(SettingsTest, EachDrawStyleIsKeptByItsName) {
    for (const TDrawStyleName& row : kDrawStyleNames) {
        {
            TQEV_Pixmerge_Main window(slide);
            window.BlendedImage().Core().SetDrawStyle(row.style);
            window.close();
        }
        // The name is copied by its length, so it does not need a terminating null.
        const QString line = "fciBlendedImage.DrawStyle=" +
                             QString::fromUtf8(row.settingsName.data(), qsizetype(row.settingsName.size())) +
                             "\n";
        // The draw style is the last key written, so the file must end with its line.
        EXPECT_TRUE(FileText().endsWith(line)) << FileText().toStdString();
        TQEV_Pixmerge_Main window(slide);
        EXPECT_EQ(window.BlendedImage().Core().DrawStyle(), row.style) << row.caption;
    }
}

TEST_F(SettingsTest, ASettingsFileThatCannotBeWrittenIsReportedAndTheWindowClosesAnyway) {
    TQEV_Pixmerge_Main window(slide);
    window.show();
    // The settings folder is a plain file.
    QFile blocker(folder.filePath("config"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    window.close();
    EXPECT_FALSE(window.isVisible());
    // Exactly one message is shown for the failed save, and the window closes regardless.
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_TRUE(dialogs.messages[0].text.startsWith("Unable to write to "))
        << dialogs.messages[0].text.toStdString();
}

TEST_F(SettingsTest, AWindowDestroyedWithoutClosingSavesOnce) {
    {
        TQEV_Pixmerge_Main window(slide);
        // This window is never closed; its destruction alone writes the file.
        window.findChild<QCheckBox*>("lmd_chkShrinkToFit")->setChecked(true);
    }
    EXPECT_TRUE(FileText().contains("lmd_chkShrinkToFit.Checked=True\n"));
    {
        TQEV_Pixmerge_Main window(slide);
        window.close();
        // The second window restores "True", saves it on close, and the change made afterwards is
        // never written.
        window.findChild<QCheckBox*>("lmd_chkShrinkToFit")->setChecked(false);
    }
    // Closing saved; the destruction after it does not save again.
    EXPECT_TRUE(FileText().contains("lmd_chkShrinkToFit.Checked=True\n"));
}

// A settings file with a long run of blank lines before its keys: the start reads it once for the window's
// place and the controls, and closing reads it once more and replaces it once.
TEST_F(SettingsTest, StartAndCloseEachReadTheFileOnce) {
    ASSERT_TRUE(QDir().mkpath(SettingsFolder()));
    QFile file(TQEV_Pixmerge_Main::SettingsFile());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // One mebibyte (1 << 20) of blank lines comes before the section; NormalPos has only two
    // numbers and still places the window.
    file.write(QByteArray(1 << 20, '\n') +
               "[TQEV_Pixmerge_Main]\nNormalPos=7,8\nlmd_chkShrinkToFit.Checked=True\n");
    file.close();
    // The watch counts how often the settings file is opened and how often it is replaced.
    test::TFileWatch watch(TQEV_Pixmerge_Main::SettingsFile());
    TQEV_Pixmerge_Main window(slide);
    EXPECT_EQ(watch.Opens(), 1);
    EXPECT_EQ(window.pos(), QPoint(7, 8));
    EXPECT_TRUE(window.findChild<QCheckBox*>("lmd_chkShrinkToFit")->isChecked());
    window.close();
    // Closing adds a single open for reading and replaces the file once.
    EXPECT_EQ(watch.Opens(), 2);
    EXPECT_EQ(watch.Replacements(), 1);
    // The draw style, never changed here, is written with its default dsStretch.
    EXPECT_TRUE(FileText().endsWith("fciBlendedImage.DrawStyle=dsStretch\n"));
}

}  // namespace
}  // namespace pixmerge
