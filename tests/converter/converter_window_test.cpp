// The converter window driven as a user drives it: what it shows at start, a
// source chosen, the format options, the wallpaper choice, the target name,
// the TIFF compression, the corner moves and the wider window.

#include "converter/converter_window.h"

#include "artwork/artwork.h"
#include "codecs/image_file.h"
#include "converter/file_lists.h"
#include "converter/full_slide.h"
#include "converter/multi_image.h"
#include "converter/window_conversion.h"
#include "imager/bitmap_image.h"
#include "platform/desktop_folders.h"
#include "platform/profile_file.h"
#include "platform/registry_store.h"
#include "tests/converter/pictures.h"
#include "tests/support/answering_dialogs.h"
#include "tests/support/dark_palette.h"
#include "tests/support/pictures.h"
#include "tests/support/scoped_environment.h"
#include "widgets/labels.h"
#include "widgets/radio_group.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <cstring>
#include <optional>
#include <utility>
#include <vector>

namespace pixmerge {
namespace {

// The enumerators follow the order of the format group's items, so a value doubles as the index of
// its radio button, as ChooseFormat and the caption check rely on.
enum TFormat { Jpeg, Bmp, Pcx, Png, Tga, Tiff, Eps };

// Writes the Trevalo flag before the window reads it; nothing leaves the value missing.
void StoreTrevaloFlag(const std::optional<QString>& value) {
    // The value goes into the current-user store under the section and key that IsTrevaloRunning
    // reads. Writing must happen before the window is built, because the caption is chosen when
    // the window is constructed.
    if (!value) return;
    TRegistryStore store(TRegistryRoot::HKEY_CURRENT_USER, "Software\\Tolvane");
    store.Open();
    store.WriteString("System Config", "Trevalo_IsRunning", *value);
}

// Each test gets a fresh temporary folder holding two 8×6 sample BMPs, and it becomes the working
// folder, where the window's source and target lists start. Questions and reports are routed to
// TAnsweringDialogs, which answers from its queue and records what was asked.
class ConverterWindowTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(folder.isValid());
        for (const char* name : {"beach.bmp", "lake.bmp"}) {
            TfcBitmap picture;
            artwork::DrawSamplePicture(picture, 8, 6);
            picture.SaveToFile(folder.filePath(name).toStdString());
        }
        // The previous working folder is kept so TearDown can restore it before the temporary
        // folder is removed, since members are destroyed only after TearDown.
        previousFolder = QDir::currentPath();
        QDir::setCurrent(folder.path());
        // No desktop to hand a wallpaper mode to.
        environment.Unset("DISPLAY");
        environment.Unset("WAYLAND_DISPLAY");
        environment.Unset("XDG_CURRENT_DESKTOP");
    }
    void TearDown() override { QDir::setCurrent(previousFolder); }

    // The window is created on first use, so a test can prepare the store, files or environment
    // before it exists. Waiting for exposure lets events sent through the platform window reach
    // it. EXPECT rather than ASSERT is used because gtest's ASSERT needs a function returning
    // void.
    TQEV_ImageConverter_Main& Window() {
        if (!window) {
            window = std::make_unique<TQEV_ImageConverter_Main>(nullptr, slide);
            window->show();
            window->activateWindow();
            EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        }
        return *window;
    }

    template <typename T = QWidget>
    T& Control(const char* name) {
        T* control = Window().findChild<T*>(name);
        EXPECT_NE(control, nullptr) << name;
        return *control;
    }

    // isVisible is true only when the widget and every ancestor are shown, so a control inside a
    // hidden panel counts as hidden.
    bool Shown(const char* name) { return Control(name).isVisible(); }
    bool Enabled(const char* name) { return Control(name).isEnabled(); }

    // A user's click on a source file, with Ctrl to deselect it.
    void ClickSource(int row, Qt::KeyboardModifiers modifiers = {}) {
        auto& list = Control<TFileListBox>("FileListBox1");
        ASSERT_TRUE(QTest::qWaitFor([&] { return list.count() == 2; }));
        QTest::mouseClick(list.viewport(), Qt::LeftButton, modifiers,
                          list.visualItemRect(list.item(row)).center());
    }

    // Clicks the radio button at the index given by the format value; this only works while the
    // group is enabled, that is, after a source is selected.
    void ChooseFormat(TFormat format) {
        QTest::mouseClick(Control<TRadioGroup>("lmd_rgConvertTo").Button(format), Qt::LeftButton);
    }

    // The control is looked up as QAbstractButton, so this helper serves push buttons and check
    // boxes alike.
    void Click(const char* name) { QTest::mouseClick(&Control<QAbstractButton>(name), Qt::LeftButton); }

    // A user's click on the middle of a control, through the platform's event queue.
    void ClickThroughWindow(QWidget& control) {
        QTest::mouseClick(Window().windowHandle(), Qt::LeftButton, {},
                          control.mapTo(&Window(), control.rect().center()));
    }

    // A user's typing over the whole text of an edit, through the platform's event queue.
    void TypeThroughWindow(QWidget& edit, const char* text) {
        ClickThroughWindow(edit);
        QTest::keyClick(Window().windowHandle(), Qt::Key_A, Qt::ControlModifier);
        for (const char* c = text; *c; ++c)
            QTest::keyClick(Window().windowHandle(), *c);
    }

    // The group's items have the captions in order, and a user's click on each gives the viewer its value.
    template <typename T, std::size_t N>
    void ExpectEachItemSets(const char* groupName, const std::pair<const char*, T> (&items)[N],
                            T (TPMultiImage::*value)() const) {
        auto& group = Control<TRadioGroup>(groupName);
        ASSERT_EQ(group.Count(), int(N));
        for (int i = 0; i < group.Count(); ++i) {
            EXPECT_EQ(group.Button(i)->text(), items[i].first);
            ClickThroughWindow(*group.Button(i));
            EXPECT_EQ((Window().MultiImage1().*value)(), items[i].second) << items[i].first;
        }
    }

    // Both sources selected and converted to the format, to the end of the run.
    void ConvertBoth(TFormat format) {
        ClickSource(0);
        ClickSource(1, Qt::ControlModifier);
        ChooseFormat(format);
        Click("ahm_btnConvert");
        WaitForTheRun();
    }

    void WaitForTheRun() {
        // Waits up to 60 seconds for the run to end, while the event loop keeps turning so the
        // run's progress and end can be delivered.
        ASSERT_TRUE(QTest::qWaitFor([this] { return !Window().Converting(); }, 60000));
    }

    // Loading at true colour makes each row 3 bytes per pixel, which the pixel comparison after a
    // conversion depends on.
    std::unique_ptr<TBitmap> Read(const QString& name) {
        TLoadOptions options;
        options.readRes = TLoadResolution::lColorTrue;
        return LoadImageFile(folder.filePath(name).toStdString(), options);
    }

    QTemporaryDir folder;
    QString previousFolder;
    test::TScopedEnvironment environment;
    TAnsweringDialogs dialogs;
    TDialogsOverride dialogsOverride{dialogs};
    // The slide is declared before the window that is built with a reference to it, so it is
    // destroyed after the window. The dialog override is likewise destroyed before the dialogs it
    // points to.
    TFullSlide slide;
    std::unique_ptr<TQEV_ImageConverter_Main> window;
};

// The window must open at 592×448 as a tool window without a minimize button. It shows only the
// guides and the target lists, has everything past step 1 disabled, and places its controls at the
// designed spots.
TEST_F(ConverterWindowTest, StartsAsDesigned) {
    EXPECT_EQ(Window().size(), QSize(592, 448));
    EXPECT_TRUE(Window().windowFlags() & Qt::Tool);
    EXPECT_FALSE(Window().windowFlags() & Qt::WindowMinimizeButtonHint);
    const std::pair<const char*, bool> shown[] = {
        {"elStep1", true},
        {"elPointerStep4", true},
        {"pnlImage", false},
        {"QualitySpin", false},
        {"TiffCombo", false},
        {"CheckBox2", false},
        {"lmd_chkUseAsWallpaper", false},
        {"txtSaveAsFileName", false},
        {"FileListBox2", true},
        {"DirectoryListBox2", true},
        {"lmd_rgWallpaperDisplayMode", false},
        {"lmd_rgSaveResolution", false},
    };
    for (const auto& [name, visible] : shown)
        EXPECT_EQ(Shown(name), visible) << name;
    for (const char* name :
         {"lmd_rgConvertTo", "lmd_gbTargetFolder", "ahm_btnConvert", "ahm_btnZoomIn", "SStretch"})
        EXPECT_FALSE(Enabled(name)) << name;
    // -1 means no format is chosen yet. Index 5 is "Automatic" in both resolution groups, as the
    // item lists in the resolution test show.
    EXPECT_EQ(Control<TRadioGroup>("lmd_rgConvertTo").ItemIndex(), -1);
    EXPECT_EQ(Control<TRadioGroup>("lmd_rgSaveResolution").ItemIndex(), 5);
    EXPECT_EQ(Control<TRadioGroup>("lmd_rgDisplayResolution").ItemIndex(), 5);
    EXPECT_EQ(Control("pnlImage").pos(), QPoint(162, 96));
    EXPECT_EQ(Control("ahm_btnConvert").x(), 330);
    EXPECT_EQ(Control("lmd_lfSystem").x(), 379);
    EXPECT_EQ(Control<QSpinBox>("QualitySpin").value(), 25);
    EXPECT_EQ(Control<QSpinBox>("SmoothSpin").value(), 5);
    EXPECT_EQ(Control<QComboBox>("ComboBox1").currentText(), "Select file type");
    EXPECT_EQ(Control<TFileListBox>("FileListBox1").Directory(), QDir::currentPath());
    EXPECT_EQ(Control<TDirectoryListBox>("DirectoryListBox2").Directory(), QDir::currentPath());
    // Building the window must leave the user's wallpaper folder in place, and that folder is also
    // what WindowsFolder reports.
    EXPECT_TRUE(QDir(UserWallpaperFolder()).exists());
    EXPECT_EQ(Window().WindowsFolder(), UserWallpaperFolder());

    // Every named control reads to a screen reader with a name.
    for (QWidget* control : Window().findChildren<QWidget*>()) {
        const QString name = control->objectName();
        if (name.isEmpty() || name.startsWith("qt_") || !control->isVisible()) continue;
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(control);
        ASSERT_NE(accessible, nullptr);
        EXPECT_FALSE(accessible->text(QAccessible::Name).trimmed().isEmpty())
            << control->objectName().toStdString();
    }
}

// Each case removes the store's file first, so a flag written by the case before cannot leak into
// this one. As the cases show, "1" and "1x" count as set, while "0", empty and missing do not.
TEST(ConverterCaption, FollowsTheTrevaloFlag) {
    const std::pair<std::optional<QString>, bool> cases[] = {
        {"1", true}, {"0", false}, {"", false}, {std::nullopt, false}, {"1x", true}};
    for (const auto& [flag, trevalo] : cases) {
        QFile::remove(TRegistryStore::DefaultFile());
        StoreTrevaloFlag(flag);
        TFullSlide slide;
        TQEV_ImageConverter_Main window(nullptr, slide);
        // Only a label for the failure messages, reading "missing" when no flag is written.
        const QString shown = flag.value_or("missing").toStdString().c_str();
        EXPECT_EQ(TQEV_ImageConverter_Main::IsTrevaloRunning(), trevalo) << shown.toStdString();
        EXPECT_EQ(window.windowTitle(),
                  trevalo ? "  QEV Trevalo - Image Converter  " : "  QEV Image Converter  ");
        EXPECT_EQ(window.findChild<TSunkenTextLabel*>("lmd_lfSystem")->Text(),
                  trevalo ? " Image Converter " : " QEV Image Converter ");
    }
}

// Selecting lake.bmp shows the preview and hides the step-1 guide, and it fills the save name with
// the stem "lake". It enables the format and target groups, but Convert, the full-screen button
// and the stretch box stay off until a format is chosen.
TEST_F(ConverterWindowTest, ASourceWithoutAFormatEnablesTheGroupsAndJpegShowsItsSpins) {
    ClickSource(1);
    EXPECT_TRUE(Shown("pnlImage"));
    EXPECT_FALSE(Shown("elStep1"));
    EXPECT_EQ(Window().MultiImage1().ImageName(), folder.filePath("lake.bmp"));
    EXPECT_EQ(Control<QLineEdit>("txtSaveAsFileName").text(), "lake");
    EXPECT_TRUE(Enabled("lmd_rgConvertTo"));
    EXPECT_TRUE(Enabled("lmd_gbTargetFolder"));
    for (const char* name : {"ahm_btnConvert", "ahm_btnZoomIn", "SStretch"})
        EXPECT_FALSE(Enabled(name)) << name;

    ChooseFormat(Jpeg);
    for (const char* name : {"QualitySpin", "SmoothSpin", "QualityLabel", "SmoothLabel"}) {
        EXPECT_TRUE(Shown(name)) << name;
        EXPECT_TRUE(Enabled(name)) << name;
    }
    for (const char* name : {"ahm_btnConvert", "ahm_btnZoomIn", "SStretch"})
        EXPECT_TRUE(Enabled(name)) << name;

    // Deselected with Ctrl, the choice is cleared without the format's handler: its options stay.
    ClickSource(1, Qt::ControlModifier);
    EXPECT_EQ(Control<TRadioGroup>("lmd_rgConvertTo").ItemIndex(), -1);
    EXPECT_TRUE(Shown("QualitySpin"));
    for (const char* name : {"lmd_rgConvertTo", "lmd_gbTargetFolder", "ahm_btnConvert"})
        EXPECT_FALSE(Enabled(name)) << name;
}

// All 49 ordered pairs of formats are chosen one after the other. Every option in everyOption must
// be shown exactly when it is listed for the second format; PCX, TGA and EPS show none.
TEST_F(ConverterWindowTest, EachFormatShowsItsItemAndExactlyItsOwnOptions) {
    struct TCase {
        TFormat format;
        const char* item;
        std::vector<const char*> options;
    };
    const TCase cases[] = {
        {Jpeg, "&JPG Image", {"QualityLabel", "QualitySpin", "SmoothLabel", "SmoothSpin"}},
        {Bmp, "&BMP Image", {"lmd_chkUseAsWallpaper", "lmd_rgWallpaperDisplayMode"}},
        {Pcx, "&PCX Image", {}},
        {Png, "P&NG Image", {"CheckBox2"}},
        {Tga, "T&GA Image", {}},
        {Tiff, "&TIF Image", {"Label3", "TiffCombo"}},
        {Eps, "&EPS Image", {}},
    };
    const char* const everyOption[] = {"QualityLabel",
                                       "QualitySpin",
                                       "SmoothLabel",
                                       "SmoothSpin",
                                       "CheckBox2",
                                       "Label3",
                                       "TiffCombo",
                                       "lmd_chkUseAsWallpaper",
                                       "lmd_rgWallpaperDisplayMode"};
    auto& formats = Control<TRadioGroup>("lmd_rgConvertTo");
    ASSERT_EQ(formats.Count(), int(std::size(cases)));
    ClickSource(0);
    // Each format chosen after each other one: what shows does not depend on the format before.
    for (const TCase& before : cases)
        for (const TCase& chosen : cases) {
            ChooseFormat(before.format);
            ChooseFormat(chosen.format);
            // The "&" in each caption marks the keyboard mnemonic, so the comparison is with the
            // raw text.
            EXPECT_EQ(formats.Button(chosen.format)->text(), chosen.item);
            for (const char* option : everyOption) {
                // The names are compared with strcmp because comparing C string pointers would
                // depend on whether the compiler pools equal literals.
                const bool listed = std::ranges::find_if(chosen.options, [&](const char* name) {
                                        return std::strcmp(name, option) == 0;
                                    }) != chosen.options.end();
                EXPECT_EQ(Shown(option), listed) << chosen.item << " after " << before.item << ": " << option;
            }
        }
}

// The wallpaper box starts unchecked under BMP. Checking it swaps the target file, folder and
// drive lists for the name edit. Choosing TIFF must uncheck it, clear the window's wallpaper state
// and bring the lists back.
TEST_F(ConverterWindowTest, UseAsWallpaperTradesTheTargetListsForTheNameUntilAnotherFormat) {
    ClickSource(0);
    ChooseFormat(Bmp);
    EXPECT_TRUE(Shown("lmd_chkUseAsWallpaper"));
    EXPECT_TRUE(Shown("lmd_rgWallpaperDisplayMode"));
    EXPECT_FALSE(Control<QCheckBox>("lmd_chkUseAsWallpaper").isChecked());

    Click("lmd_chkUseAsWallpaper");
    EXPECT_TRUE(Window().UseAsWallpaper());
    for (const char* name : {"FileListBox2", "DirectoryListBox2", "DriveComboBox2"})
        EXPECT_FALSE(Shown(name)) << name;
    EXPECT_TRUE(Shown("txtSaveAsFileName"));

    ChooseFormat(Tiff);
    EXPECT_FALSE(Control<QCheckBox>("lmd_chkUseAsWallpaper").isChecked());
    EXPECT_FALSE(Window().UseAsWallpaper());
    for (const char* name : {"FileListBox2", "DirectoryListBox2", "DriveComboBox2", "TiffCombo", "Label3"})
        EXPECT_TRUE(Shown(name)) << name;
    for (const char* name : {"txtSaveAsFileName", "lmd_rgWallpaperDisplayMode", "lmd_chkUseAsWallpaper"})
        EXPECT_FALSE(Shown(name)) << name;
}

// The dots button toggles between the name edit and the target files list on each press, while the
// folder list and the drive box stay shown throughout.
TEST_F(ConverterWindowTest, TheDotsButtonTogglesBetweenTheNameAndTheTargetFiles) {
    ClickSource(0);
    const std::pair<bool, bool> afterEachPress[] = {{true, false}, {false, true}};
    for (const auto& [edit, files] : afterEachPress) {
        Click("ahm_btnUseSavedAsFileName");
        EXPECT_EQ(Shown("txtSaveAsFileName"), edit);
        EXPECT_EQ(Shown("FileListBox2"), files);
        EXPECT_TRUE(Shown("DirectoryListBox2"));
        EXPECT_TRUE(Shown("DriveComboBox2"));
    }
}

// Only a text equal to an item, letter case included, changes the compression; any other text
// leaves the previous value. "packbits" keeps the starting NONE, and "FAXCCITT", a prefix of two
// items, keeps the CCITT just set.
TEST_F(ConverterWindowTest, TheTiffCompressionTakesOnlyAnExactText) {
    ClickSource(0);
    ChooseFormat(Tiff);
    auto& combo = Control<QComboBox>("TiffCombo");
    const std::pair<const char*, TTiffCompression> typed[] = {
        {"packbits", TTiffCompression::sNONE},
        {"CCITT", TTiffCompression::sCCITT},
        {"FAXCCITT", TTiffCompression::sCCITT},
    };
    for (const auto& [text, expected] : typed) {
        combo.lineEdit()->selectAll();
        QTest::keyClicks(combo.lineEdit(), text);
        EXPECT_EQ(Window().MultiImage1().TifSaveCompress(), expected) << text;
    }
    // Clearing the index first makes the popup's choice a real change, so the selection signal
    // fires even for the item already shown.
    combo.setCurrentIndex(-1);
    combo.showPopup();
    // End moves to the last item, PACKBITS, and Return commits it as a user would from the popup.
    QTest::keyClick(combo.view(), Qt::Key_End);
    QTest::keyClick(combo.view(), Qt::Key_Return);
    EXPECT_EQ(combo.currentText(), "PACKBITS");
    EXPECT_EQ(Window().MultiImage1().TifSaveCompress(), TTiffCompression::sPACKBITS);
}

TEST_F(ConverterWindowTest, TheCompressionAndResolutionItemsAreTheDesignedOnesAndSetTheirValues) {
    ClickSource(0);
    ChooseFormat(Tiff);
    auto& compressions = Control<QComboBox>("TiffCombo");
    const std::pair<const char*, TTiffCompression> offeredCompressions[] = {
        {"NONE", TTiffCompression::sNONE},           {"CCITT", TTiffCompression::sCCITT},
        {"FAXCCITT3", TTiffCompression::sFAXCCITT3}, {"FAXCCITT4", TTiffCompression::sFAXCCITT4},
        {"PACKBITS", TTiffCompression::sPACKBITS},
    };
    ASSERT_EQ(compressions.count(), int(std::size(offeredCompressions)));
    // NONE is item 0 and also the starting value, which is why the loop below runs backwards.
    EXPECT_EQ(compressions.currentText(), "NONE");
    // From the last to the first, so that each typed text changes the compression.
    for (int i = compressions.count() - 1; i >= 0; --i) {
        const auto& [text, compression] = offeredCompressions[i];
        EXPECT_EQ(compressions.itemText(i), text);
        TypeThroughWindow(*compressions.lineEdit(), text);
        EXPECT_EQ(Window().MultiImage1().TifSaveCompress(), compression) << text;
    }

    // The resolution groups lie in the hidden part of the window, so they are widened into view
    // before clicks can reach them through the window.
    Click("btnMoreOptions");
    const std::pair<const char*, TSaveResolution> saveResolutions[] = {
        {"4 bit (16 System colors)", TSaveResolution::sColorVga},
        {"4 bit (16 colors)", TSaveResolution::sColor16},
        {"8 bit (256 colors)", TSaveResolution::sColor256},
        {"24 bit (true color)", TSaveResolution::sColorTrue},
        {"Jpeg Grayscale", TSaveResolution::sJpegGray},
        {"Automatic", TSaveResolution::sAutoMatic},
    };
    ExpectEachItemSets("lmd_rgSaveResolution", saveResolutions, &TPMultiImage::ImageWriteRes);
    const std::pair<const char*, TLoadResolution> displayResolutions[] = {
        {"1 bit (MonoChrom)", TLoadResolution::lMonoChrome},
        {"4 bit (16 System colors)", TLoadResolution::lColorVga},
        {"4 bit (16 colors)", TLoadResolution::lColor16},
        {"8 bit (256 colors)", TLoadResolution::lColor256},
        {"24 bit (true color)", TLoadResolution::lColorTrue},
        {"Automatic", TLoadResolution::lAutoMatic},
    };
    ExpectEachItemSets("lmd_rgDisplayResolution", displayResolutions, &TPMultiImage::ImageReadRes);
}

// The click on the full-screen button starts a modal view and returns only once it closes. A
// zero-delay timer therefore runs inside that modal loop: it records that the slide is the active
// modal widget, grabs its image and clicks it shut.
TEST_F(ConverterWindowTest, TheFullScreenButtonShowsThePreviewInTheSlideViewUntilAClick) {
    ClickSource(1);
    ChooseFormat(Jpeg);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !Window().MultiImage1().Decoding(); }));
    const TBitmap& preview = Window().MultiImage1().Picture();
    ASSERT_EQ(preview.PixelFormat(), TPixelFormat::pf24bit);
    // The check of the 8×6, 24-bit preview comes first, because the grabbed pixels are compared
    // against this very bitmap.
    ASSERT_EQ(QSize(preview.Width(), preview.Height()), QSize(8, 6));
    bool modal = false;
    QImage shot;
    QTimer::singleShot(0, &slide, [&] {
        modal = QApplication::activeModalWidget() == &slide;
        shot = slide.grab().toImage();
        QTest::mouseClick(slide.windowHandle(), Qt::LeftButton, {}, QPoint(5, 5));
    });
    ClickThroughWindow(Control("ahm_btnZoomIn"));
    EXPECT_TRUE(modal);
    EXPECT_FALSE(slide.isVisible());
    ASSERT_FALSE(shot.isNull());
    // At natural size in the middle of the screen, black around it.
    const QSize screen = shot.size();
    // The picture is centred at natural size; on a 1920×1080 screen its top-left pixel is at (956,
    // 537), and the pixel just left of it must be black.
    const QPoint origin((screen.width() - 8) / 2, (screen.height() - 6) / 2);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 8; ++x)
            EXPECT_EQ(test::Shown(shot, origin.x() + x, origin.y() + y), test::ColourAt(preview, x, y))
                << x << "," << y;
    EXPECT_EQ(test::Shown(shot, origin.x() - 1, origin.y()), QColor(Qt::black));
    // The converter is as it was.
    EXPECT_TRUE(Window().isVisible());
    EXPECT_TRUE(Enabled("ahm_btnConvert"));
    EXPECT_EQ(Window().MultiImage1().ImageName(), folder.filePath("lake.bmp"));
}

// While the preview still renders an EPS file, the full-screen button returns at once, the view waiting
// for the picture (a stand-in Ghostscript draws a red page once the test lets it); it opens as the
// picture shows.
TEST_F(ConverterWindowTest, TheFullScreenButtonDuringADecodeOpensTheViewWhenThePictureShows) {
    // A shell script is written and named as the Ghostscript program. It takes the -sOutputFile=
    // argument's path, waits for the "go" file to exist, and only then writes a 2×2 PPM there, so
    // the test decides when the EPS decode finishes.
    QTemporaryDir elsewhere;
    const QString eps = elsewhere.filePath("slow.eps"), go = elsewhere.filePath("go");
    SaveImageFile(eps.toStdString(), TImageFileFormat::Eps, *test::SolidPicture(2, 2, 0x0000FF), {});
    const QString ghostscript = elsewhere.filePath("gs");
    QFile script(ghostscript);
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    const QByteArray waitForGo = "while [ ! -e " + go.toUtf8() + " ]; do sleep 0.05; done\n";
    script.write(
        "#!/bin/sh\n"
        "for a; do case \"$a\" in -sOutputFile=*) out=\"${a#-sOutputFile=}\";; esac; done\n" +
        waitForGo + "printf 'P6\\n2 2\\n255\\n\\377\\0\\0\\377\\0\\0\\377\\0\\0\\377\\0\\0' > \"$out\"\n");
    script.close();
    // Owner execute permission lets the converter run the script directly.
    script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    environment.Set("PIXMERGE_GHOSTSCRIPT", ghostscript.toUtf8());
    environment.Set("PIXMERGE_GHOSTSCRIPT_TIMEOUT", "30");
    ClickSource(1);
    ChooseFormat(Jpeg);
    TPMultiImage& preview = Window().MultiImage1();
    // The JPEG preview of lake.bmp is let finish first, so the decode that is still running below
    // is the EPS one.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !preview.Decoding(); }));
    preview.SetImageName(eps);

    // The click must return at once while the EPS still decodes, with the slide view not yet
    // shown.
    ClickThroughWindow(Control("ahm_btnZoomIn"));
    EXPECT_TRUE(preview.Decoding());
    EXPECT_FALSE(slide.isVisible());
    QImage shot;
    // The view opens at some later, unknown moment, so a repeating 10 ms timer polls for the slide
    // becoming the active modal widget. Only then does it grab the view and click it shut.
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, &slide, [&] {
        if (QApplication::activeModalWidget() != &slide) return;
        shot = slide.grab().toImage();
        QTest::mouseClick(slide.windowHandle(), Qt::LeftButton, {}, QPoint(5, 5));
    });
    closer.start(10);
    // Creating the "go" file releases the script, which writes its page and ends the decode.
    QFile(go).open(QIODevice::WriteOnly);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !shot.isNull(); }, 20000)) << "the view did not open";
    EXPECT_EQ(test::Shown(shot, shot.width() / 2, shot.height() / 2), QColor(Qt::red));
    EXPECT_FALSE(slide.isVisible());
}

// Item 1 of the display-mode group is Tile. The click alone must store "1" under the Desktop
// section's TileWallpaper key, with no conversion run; the "none" default tells a missing value
// apart from one that is set.
TEST_F(ConverterWindowTest, TileWritesTheWallpaperModeAtOnce) {
    ClickSource(0);
    ChooseFormat(Bmp);
    QTest::mouseClick(Control<TRadioGroup>("lmd_rgWallpaperDisplayMode").Button(1), Qt::LeftButton);
    TRegistryStore controlPanel(TRegistryRoot::HKEY_CURRENT_USER, "Control Panel");
    controlPanel.Open();
    EXPECT_EQ(controlPanel.ReadString("Desktop", "TileWallpaper", "none"), "1");
}

// A right or bottom corner is the screen's edge minus the frame size; with a 1920-pixel screen and
// a 600-pixel frame, the right x is 1320. Frame geometry is used so the window's decoration
// counts.
TEST_F(ConverterWindowTest, ClicksOnThePanelsTitleAndLogoMoveToTheCorners) {
    const QRect screen = Window().screen()->geometry();
    const QSize size = Window().frameGeometry().size();
    const QPoint right(screen.right() + 1 - size.width(), 0), bottom(0, screen.bottom() + 1 - size.height());
    struct TCase {
        const char* name;
        QPoint at;  // an empty spot of the panels, the middle of the title and the logo
        QPoint corner;
    };
    const TCase corners[] = {
        {"lbpTopPanel", QPoint(200, 12), screen.topLeft()},
        {"lbpMain", QPoint(157, 100), QPoint(screen.left(), bottom.y())},
        {"lmd_lfSystem", QPoint(100, 15), QPoint(right.x(), screen.top())},
        {"imgTolvane", QPoint(54, 9), QPoint(right.x(), bottom.y())},
    };
    for (const auto& [name, at, corner] : corners) {
        // Each case starts from the same spot, so a move can only come from the click just made.
        Window().move(100, 80);
        QTest::mouseClick(&Control(name), Qt::LeftButton, {}, at);
        EXPECT_EQ(Window().frameGeometry().topLeft(), corner) << name;
    }
    // A click on a control of a panel is the control's.
    Window().move(100, 80);
    QTest::mouseClick(&Control("EsLabel1"), Qt::LeftButton);
    EXPECT_EQ(Window().pos(), QPoint(100, 80));
}

// More widens the window to the right edge of the save-resolution group plus 1 and a 7-pixel
// margin. With the group at x 600 and 145 pixels wide, that gives 600 + 145 + 7 = 752. The main
// panel must follow the new width.
TEST_F(ConverterWindowTest, MoreWidensTheWindowToTheHiddenOptionsAndLessNarrowsIt) {
    auto& more = Control<QPushButton>("btnMoreOptions");
    const char* const hidden[] = {"LMDGroupBox1", "lmd_rgSaveResolution", "lmd_rgDisplayResolution"};
    Click("btnMoreOptions");
    // As wide as the column of options and a margin: 752 for the designed groups, wider for the type here.
    const int widened = Control("lmd_rgSaveResolution").geometry().right() + 1 + 7;
    EXPECT_GE(widened, 752);
    EXPECT_EQ(Window().width(), widened);
    EXPECT_EQ(Control("lbpMain").width(), widened);
    for (const char* name : hidden)
        EXPECT_TRUE(Shown(name)) << name;
    EXPECT_EQ(Control("lmd_rgSaveResolution").pos(), QPoint(600, 72));
    EXPECT_EQ(more.text(), QString::fromUtf8("\u00ab Less"));

    // The options now work from the keyboard.
    QRadioButton* gray = Control<TRadioGroup>("lmd_rgSaveResolution").Button(4);
    // Item 4 is "Jpeg Grayscale". Space on the focused radio must select it, which proves the
    // widened options take keyboard input.
    gray->setFocus(Qt::TabFocusReason);
    QTest::keyClick(gray, Qt::Key_Space);
    EXPECT_EQ(Window().MultiImage1().ImageWriteRes(), TSaveResolution::sJpegGray);

    Click("btnMoreOptions");
    // Less returns the window to its designed 592 pixels, and the caption then counts the one
    // hidden option that differs from its start.
    EXPECT_EQ(Window().width(), 592);
    for (const char* name : hidden)
        EXPECT_FALSE(Shown(name)) << name;
    // The grayscale chosen still applies.
    EXPECT_EQ(more.text(), QString::fromUtf8("More \u00bb (1 set)"));
}

TEST_F(ConverterWindowTest, TheMoreButtonCountsAndNamesTheHiddenOptionsThatDifferFromTheirStart) {
    auto& more = Control<QPushButton>("btnMoreOptions");
    auto& saveResolutions = Control<TRadioGroup>("lmd_rgSaveResolution");
    // Opens the hidden options, picks a save resolution, toggles the dither box and closes them
    // again, all through the window as a user would.
    const auto setOptions = [&](int saveResolution) {
        ClickThroughWindow(more);
        ClickThroughWindow(*saveResolutions.Button(saveResolution));
        ClickThroughWindow(Control("CheckBox1"));
        ClickThroughWindow(more);
    };
    // Item 2 is 8 bit and the toggle turns dithering on, so two hidden options now differ from
    // their start. The tooltip names them, and the display resolution, left untouched, is not
    // named.
    setOptions(2);
    EXPECT_EQ(Window().MultiImage1().ImageWriteRes(), TSaveResolution::sColor256);
    EXPECT_TRUE(Window().MultiImage1().ImageDither());
    EXPECT_EQ(more.text(), QString::fromUtf8("More \u00bb (2 set)"));
    EXPECT_TRUE(more.toolTip().contains("Save resolution: 8 bit (256 colors)"))
        << more.toolTip().toStdString();
    EXPECT_TRUE(more.toolTip().contains("Dither on")) << more.toolTip().toStdString();
    EXPECT_FALSE(more.toolTip().contains("Display resolution")) << more.toolTip().toStdString();
    // The whole text shows, and the button still ends where it did.
    EXPECT_GE(more.width(), more.sizeHint().width());
    // The button may grow to fit its longer caption, but it keeps its right edge at 587.
    EXPECT_EQ(more.geometry().right(), 587);

    // Automatic and dithering off again: nothing is marked.
    setOptions(5);
    EXPECT_EQ(more.text(), QString::fromUtf8("More \u00bb"));
    EXPECT_FALSE(more.toolTip().contains("Save resolution")) << more.toolTip().toStdString();
    EXPECT_FALSE(more.toolTip().contains("Dither")) << more.toolTip().toStdString();
}

// Check boxes, radio items and labels show their whole text and box, inside their group's frame, and each
// group inside the window's main panel; the more options while the window is widened.
TEST_F(ConverterWindowTest, EachCaptionShowsWholeInsideItsGroup) {
    // The window is widened first, so the resolution groups are visible and laid out when they are
    // measured.
    Click("btnMoreOptions");
    std::vector<QWidget*> controls;
    for (const char* name : {"CheckBox2", "lmd_chkUseAsWallpaper", "CheckBox1", "SStretch", "QualityLabel",
                             "SmoothLabel", "Label3"})
        controls.push_back(&Control(name));
    for (const char* name : {"lmd_rgConvertTo", "lmd_rgWallpaperDisplayMode", "lmd_rgSaveResolution",
                             "lmd_rgDisplayResolution"}) {
        const auto& group = Control<TRadioGroup>(name);
        for (int i = 0; i < group.Count(); ++i)
            controls.push_back(group.Button(i));
    }
    QWidget* mainPanel = &Control("lbpMain");
    for (QWidget* control : controls) {
        const auto* button = qobject_cast<QAbstractButton*>(control);
        const QString caption = button ? button->text() : control->objectName();
        EXPECT_LE(control->sizeHint().width(), control->width()) << caption.toStdString();
        EXPECT_LE(control->fontMetrics().height(), control->height()) << caption.toStdString();
        // Inside the frame of each group it lies in.
        for (QWidget* place = control; place != mainPanel; place = place->parentWidget()) {
            const QRect inside = place->parentWidget()->rect().adjusted(1, 1, -1, -1);
            EXPECT_TRUE(inside.contains(place->geometry()))
                << caption.toStdString() << ": " << place->objectName().toStdString() << " overruns "
                << place->parentWidget()->objectName().toStdString();
        }
    }
}

// Each typed mask, followed by Return, must become the combo's text and the list's mask unchanged,
// and none of them may be added to the combo's items.
TEST_F(ConverterWindowTest, ATypedFileTypeIsTheMaskExactlyAsTyped) {
    auto& fileTypes = Control<QComboBox>("ComboBox1");
    auto& files = Control<TFileListBox>("FileListBox1");
    const int items = fileTypes.count();
    // A completer made "*.J" the first item and "*.jpg" the item "*.JPG".
    for (const char* typed : {"*.J", "*.jpg", "*.b", "*.BMP;*.P"}) {
        TypeThroughWindow(*fileTypes.lineEdit(), typed);
        QTest::keyClick(Window().windowHandle(), Qt::Key_Return);
        EXPECT_EQ(fileTypes.currentText(), typed);
        EXPECT_EQ(files.Mask(), typed);
    }
    EXPECT_EQ(fileTypes.count(), items);
    // Typed in lower case, the mask still lists the files.
    TypeThroughWindow(*fileTypes.lineEdit(), "*.bmp");
    QTest::keyClick(Window().windowHandle(), Qt::Key_Return);
    EXPECT_EQ(files.Items(), QStringList({"beach.bmp", "lake.bmp"}));
}

// On a dark desktop the lists and the name edit keep their light backgrounds, so their text must stay dark.
TEST_F(ConverterWindowTest, ListsAndTheNameEditReadDarkOnTheirLightBackgroundsOnADarkDesktop) {
    // The drive combos' popup views are checked too, since they are separate widgets with their
    // own palettes. 4.5:1 is the WCAG minimum contrast for normal text, and it must hold in both
    // the active and the inactive groups.
    const test::TDarkPalette dark;
    Click("ahm_btnUseSavedAsFileName");  // the name edit shows
    std::vector<QWidget*> controls;
    for (const char* name : {"FileListBox1", "DirectoryListBox1", "DriveComboBox1", "FileListBox2",
                             "DirectoryListBox2", "DriveComboBox2", "txtSaveAsFileName"})
        controls.push_back(&Control(name));
    for (const char* name : {"DriveComboBox1", "DriveComboBox2"})
        controls.push_back(Control<QComboBox>(name).view());
    for (QWidget* control : controls) {
        const QPalette& palette = control->palette();
        for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
            const QColor text = palette.color(group, QPalette::Text);
            const QColor base = palette.color(group, QPalette::Base);
            EXPECT_GE(test::ContrastRatio(text, base), 4.5)
                << control->objectName().toStdString() << " " << text.name().toStdString() << " on "
                << base.name().toStdString();
        }
    }
}

// Each list and guide must reach a screen reader under its own readable name.
TEST_F(ConverterWindowTest, ScreenReadersNameEachListByItsRoleAndEachStepByItsMeaning) {
    const std::pair<const char*, const char*> names[] = {
        {"DriveComboBox1", "Source drive"},
        {"DriveComboBox2", "Target drive"},
        {"ComboBox1", "File type"},
        {"FileListBox1", "Source files"},
        {"DirectoryListBox1", "Source folders"},
        {"FileListBox2", "Target files"},
        {"DirectoryListBox2", "Target folders"},
        {"elStep1", "Step 1: select the source files"},
        {"elStep2", "Step 2: choose the target format"},
        {"elStep3", "Step 3: choose where to save"},
        {"elStep4", "Step 4: convert"},
        {"elPointerStep1", "Step 1 points to the source files"},
        {"elPointerStep2", "Step 2 points to the target formats"},
        {"elPointerStep3", "Step 3 points to the Save As group"},
        {"elPointerStep4", "Step 4 points to the Convert button"},
    };
    for (const auto& [objectName, accessibleName] : names) {
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(&Control(objectName));
        ASSERT_NE(accessible, nullptr) << objectName;
        EXPECT_EQ(accessible->text(QAccessible::Name), accessibleName) << objectName;
    }
    // A combo box's value is still what it shows.
    auto& drive = Control<QComboBox>("DriveComboBox1");
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(&drive);
    EXPECT_EQ(accessible->role(), QAccessible::ComboBox);
    EXPECT_EQ(accessible->text(QAccessible::Value), drive.currentText());
}

// PNG is lossless, so each converted row must equal the source row byte for byte; rows are 3 bytes
// per pixel because both files are read at true colour. Targets are named by the upper-cased stem,
// as with BEACH.PNG.
TEST_F(ConverterWindowTest, ConvertWritesTheSelectedFilesAndReturnsToTheStart) {
    ConvertBoth(Png);
    EXPECT_TRUE(dialogs.messages.empty());
    for (const char* source : {"beach", "lake"}) {
        const std::unique_ptr<TBitmap> original = Read(QString(source) + ".bmp");
        const std::unique_ptr<TBitmap> converted = Read(QString(source).toUpper() + ".PNG");
        ASSERT_EQ(converted->Width(), original->Width()) << source;
        ASSERT_EQ(converted->Height(), original->Height()) << source;
        for (int y = 0; y < original->Height(); ++y)
            EXPECT_EQ(std::memcmp(converted->ScanLine(y), original->ScanLine(y),
                                  3 * std::size_t(original->Width())),
                      0)
                << source << " row " << y;
    }
    // Back to the start: guides, no format, no selection, the new files listed.
    EXPECT_TRUE(Shown("elStep1"));
    EXPECT_FALSE(Shown("pnlImage"));
    EXPECT_EQ(Control<TRadioGroup>("lmd_rgConvertTo").ItemIndex(), -1);
    EXPECT_TRUE(Shown("CheckBox2"));  // the option controls of the format stay
    for (const char* name : {"lmd_rgConvertTo", "lmd_gbTargetFolder", "ahm_btnConvert"})
        EXPECT_FALSE(Enabled(name)) << name;
    EXPECT_TRUE(Control<TFileListBox>("FileListBox1").selectedItems().isEmpty());
    // The target list shows the sources and the new files together, ordered regardless of letter
    // case.
    EXPECT_EQ(Control<TFileListBox>("FileListBox2").Items(),
              QStringList({"beach.bmp", "BEACH.PNG", "lake.bmp", "LAKE.PNG"}));
    EXPECT_TRUE(Window().MultiImage1().Picture().Empty());
    // The bar ends at 2 of 2. The tooltip carries the summary line, and the second panel, which
    // holds the time-left text, is cleared.
    EXPECT_EQ(Control<QProgressBar>("ProgressBar1").value(), 2);
    EXPECT_EQ(Control<QProgressBar>("ProgressBar1").maximum(), 2);
    EXPECT_EQ(Control<QLabel>("StatusPanel1").text(), "2 of 2 converted");
    EXPECT_EQ(Control<QLabel>("StatusPanel1").toolTip(), "2 converted, 0 skipped, 0 failed.");
    EXPECT_EQ(Control<QLabel>("StatusPanel2").text(), "");
    // Ready for the next selection, not on Exit.
    EXPECT_EQ(QApplication::focusWidget(), &Control("FileListBox1"));
}

// What another program's reader says of a file, or nothing when that program cannot run.
std::optional<QByteArray> OutputOf(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished() || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return std::nullopt;
    return process.readAllStandardOutput();
}

struct TReaderCase {
    TFormat format;
    const char* file;
    const char* pillow;  // what Pillow says of the file's format and size
};

class ConvertedFileTest : public ConverterWindowTest, public testing::WithParamInterface<TReaderCase> {};

// Skips when python3 cannot import PIL. Loading the image forces a full decode, so a file whose
// header reads but whose data does not will fail here. The value_or("") turns a failed run into a
// mismatch rather than a crash.
TEST_P(ConvertedFileTest, ReadsInPillowAndTiffinfo) {
    if (!OutputOf("/usr/bin/python3", {"-c", "import PIL"})) GTEST_SKIP() << "Pillow is not installed";
    ConvertBoth(GetParam().format);
    const QString pillowSays =
        "import sys\n"
        "from PIL import Image\n"
        "image = Image.open(sys.argv[1])\n"
        "image.load()\n"
        "print(image.format, image.size[0], image.size[1])";
    const QString file = folder.filePath(GetParam().file);
    EXPECT_EQ(OutputOf("/usr/bin/python3", {"-c", pillowSays, file}).value_or("").trimmed(),
              GetParam().pillow);
    if (GetParam().format != Tiff) return;
    // libtiff's own tool finds the picture's size in the file's directory.
    const std::optional<QByteArray> tiffinfo = OutputOf("tiffinfo", {file});
    if (!tiffinfo) GTEST_SKIP() << "tiffinfo is not installed";
    EXPECT_TRUE(tiffinfo->contains("Image Width: 8 Image Length: 6")) << tiffinfo->toStdString();
}

INSTANTIATE_TEST_SUITE_P(Formats, ConvertedFileTest,
                         testing::Values(TReaderCase{Png, "LAKE.PNG", "PNG 8 6"},
                                         TReaderCase{Tiff, "LAKE.TIF", "TIFF 8 6"},
                                         TReaderCase{Jpeg, "LAKE.JPG", "JPEG 8 6"}));

// A batch of pictures big enough to be stopped while it runs, converted from the working folder.
class ConverterRunTest : public ConverterWindowTest {
protected:
    // count pictures of width x height, photo0.bmp on, each of its own grain.
    void MakeSources(int count, int width, int height) {
        // Each pixel mixes x, y and the file's index and is masked to 24 bits, so every file
        // differs and compresses poorly, which keeps the run long.
        for (int i = 0; i < count; ++i) {
            const auto picture = test::PaintedPicture(width, height, [i](int x, int y) {
                return (std::uint32_t(x) * 2654435761u ^ std::uint32_t(y) * 40503u ^ std::uint32_t(i) * 97u) &
                       0xFFFFFFu;
            });
            picture->SaveToFile(folder.filePath(QString("photo%1.bmp").arg(i)).toStdString());
        }
        // The count includes the fixture's two sample files, which the source list shows alongside
        // the new ones.
        sources = count + 2;  // and beach.bmp and lake.bmp
    }

    // Every source selected by the keyboard and the format chosen.
    void SelectAll(TFormat format) {
        // Waits for the list to show all sources. It then clicks the first row and presses Ctrl+A
        // through the window, and the assert proves every source is selected.
        auto& list = Control<TFileListBox>("FileListBox1");
        ASSERT_TRUE(QTest::qWaitFor([&] { return list.count() == sources; }));
        QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, list.visualItemRect(list.item(0)).center());
        QTest::keyClick(Window().windowHandle(), Qt::Key_A, Qt::ControlModifier);
        ASSERT_EQ(list.selectedItems().size(), sources);
        ChooseFormat(format);
    }

    // ... and Convert clicked.
    void ConvertAll(TFormat format) {
        SelectAll(format);
        Click("ahm_btnConvert");
    }

    // Lists plain files in the test folder matching one wildcard; the pattern is matched against
    // names as the platform compares them.
    QStringList Files(const QString& pattern) const {
        return QDir(folder.path()).entryList({pattern}, QDir::Files);
    }

    int sources = 2;
};

class ConverterStopTest : public ConverterRunTest, public testing::WithParamInterface<const char*> {};

// Each way a user stops a run goes through the platform's event queue while the run is busy.
TEST_P(ConverterStopTest, EndsTheRunOnceTheFilesBeingConvertedAreWritten) {
    // Sixteen 1000×800 pictures plus the two samples make 18 sources, enough that the run is still
    // busy when the assert and the stop arrive.
    MakeSources(16, 1000, 800);
    ConvertAll(Png);
    ASSERT_TRUE(Window().Converting());
    EXPECT_EQ(Control<QAbstractButton>("ahm_btnConvert").text(), "&Stop");
    // Nothing else starts meanwhile.
    for (const char* name : {"FileListBox1", "lmd_rgConvertTo", "lmd_gbTargetFolder", "ahm_btnZoomIn"})
        EXPECT_FALSE(Enabled(name)) << name;

    const std::string way = GetParam();
    if (way == "Esc") QTest::keyClick(Window().windowHandle(), Qt::Key_Escape);
    if (way == "Stop") ClickThroughWindow(Control("ahm_btnConvert"));
    // As the window manager's close box: through the platform window.
    if (way == "closing") Window().windowHandle()->close();
    // Waiting for the run's end proves the stop lets the files already being converted finish,
    // rather than abandoning them.
    WaitForTheRun();

    const QStringList written = Files("*.PNG");
    EXPECT_LT(written.size(), sources);
    EXPECT_EQ(Control<QLabel>("StatusPanel1").text(),
              QString("Stopped: %1 of %2 converted").arg(written.size()).arg(sources));
    EXPECT_TRUE(Control<QLabel>("StatusPanel1").toolTip().endsWith("not converted (stopped).")) << way;
    // What was written is whole, and nothing else is left.
    for (const QString& name : written)
        EXPECT_NO_THROW(Read(name)) << name.toStdString();
    // Every file in the folder is a source or a complete output. With 5 PNGs written, there must
    // be 18 + 5 = 23 files, so no partial or temporary file remains.
    EXPECT_EQ(Files("*").size(), sources + written.size());
    EXPECT_EQ(Control<QAbstractButton>("ahm_btnConvert").text(), "&Convert");
    // Closing ends the run and hides the window, while Esc and Stop leave it shown.
    EXPECT_EQ(Window().isVisible(), way != "closing");
}

INSTANTIATE_TEST_SUITE_P(Ways, ConverterStopTest, testing::Values("Esc", "Stop", "closing"));

TEST_F(ConverterRunTest, ShowsTheBatchProgressAndTheFileByItsRealName) {
    // Three new pictures plus the two samples make 5 sources, so the first progress report must be
    // (0, 5) and the last (5, 5).
    MakeSources(3, 64, 48);
    const QString name = "A_Very_Long_Holiday_Picture_Name_From_The_Camera_0001.BMP";
    ASSERT_TRUE(QFile::rename(folder.filePath("photo0.bmp"), folder.filePath(name)));
    std::vector<std::pair<int, int>> counts;
    QStringList shown, tips;
    // The handler copies the status panel's text and tooltip at each report, so the caption shown
    // for each file can be checked after the run.
    QObject::connect(&Window().Conversion(), &TWindowConversion::progressed, &Window(),
                     [&](int done, int total, const QString&, const QString&) {
                         counts.emplace_back(done, total);
                         shown << Control<QLabel>("StatusPanel1").text();
                         tips << Control<QLabel>("StatusPanel1").toolTip();
                     });
    ConvertAll(Bmp);
    WaitForTheRun();
    ASSERT_FALSE(counts.empty());
    EXPECT_EQ(counts.front(), std::make_pair(0, sources));
    EXPECT_EQ(counts.back(), std::make_pair(sources, sources));
    EXPECT_EQ(Control<QProgressBar>("ProgressBar1").maximum(), sources);
    // Its own letter case, elided in the middle so that both ends show, the whole path in the tooltip.
    const qsizetype at = tips.indexOf(folder.filePath(name));
    ASSERT_GE(at, 0);
    EXPECT_TRUE(shown[at].startsWith("Converting A_V")) << shown[at].toStdString();
    EXPECT_TRUE(shown[at].endsWith("0001.BMP")) << shown[at].toStdString();
    EXPECT_TRUE(shown[at].contains(QChar(0x2026))) << shown[at].toStdString();
}

TEST_F(ConverterRunTest, WritesTheBytesOfOneFileAtATimeWithTheWindowsOptions) {
    MakeSources(6, 120, 90);
    SelectAll(Jpeg);
    // Quality is typed through the window, while smoothing keeps the 5 the spin starts with, so
    // the expected options below are 80 and 5.
    TypeThroughWindow(Control("QualitySpin"), "80");
    Click("ahm_btnConvert");
    WaitForTheRun();
    TSaveOptions options;
    options.jpegQuality = 80;
    options.jpegSmooth = 5;
    const QString one = folder.filePath("one.jpg");
    // Each window output must equal a direct save of the same source with the same options, so the
    // run adds nothing of its own to the bytes. one.jpg is overwritten on each pass.
    for (int i = 0; i < 6; ++i) {
        const std::unique_ptr<TBitmap> picture =
            LoadImageFile(folder.filePath(QString("photo%1.bmp").arg(i)).toStdString(), {});
        SaveImageFile(one.toStdString(), TImageFileFormat::Jpeg, *picture, options);
        QFile expected(one), written(folder.filePath(QString("PHOTO%1.JPG").arg(i)));
        ASSERT_TRUE(expected.open(QIODevice::ReadOnly) && written.open(QIODevice::ReadOnly)) << i;
        EXPECT_EQ(written.readAll(), expected.readAll()) << i;
    }
}

// Answers 0, 1 and 2 pick Skip, Replace and Cancel. Skip keeps the 3-byte LAKE.PNG and writes
// BEACH.PNG, Replace overwrites both, and Cancel writes neither. A fresh window for each case
// keeps one case's state out of the next.
TEST_F(ConverterWindowTest, ExistingTargetsAreAskedAboutOnceBeforeTheRun) {
    const QString out = folder.filePath("out");
    const struct {
        int answer;
        bool replaced, ran;
    } cases[] = {{0, false, true}, {1, true, true}, {2, false, false}};
    for (const auto& test : cases) {
        window.reset();
        QDir(out).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(out));
        QFile old(out + "/LAKE.PNG");
        ASSERT_TRUE(old.open(QIODevice::WriteOnly) && old.write("old") == 3);
        old.close();
        dialogs.questions.clear();
        dialogs.answers = {test.answer};
        ClickSource(0);
        ClickSource(1, Qt::ControlModifier);
        ChooseFormat(Png);
        Control<TDirectoryListBox>("DirectoryListBox2").SetDirectory(out);
        Click("ahm_btnConvert");
        WaitForTheRun();
        // Only one question is asked for the whole run, before any file is written, however many
        // targets exist.
        ASSERT_EQ(dialogs.questions.size(), 1U) << test.answer;
        EXPECT_EQ(
            dialogs.questions[0].text,
            "1 file of the 2 to be written exists already: LAKE.PNG.\n\nSkip the sources of the existing "
            "files, replace those files, or cancel?\n[&Skip Them|&Replace Them|Cancel]");
        EXPECT_EQ(QFileInfo(out + "/LAKE.PNG").size() != 3, test.replaced) << test.answer;
        EXPECT_EQ(QFile::exists(out + "/BEACH.PNG"), test.ran) << test.answer;
        EXPECT_TRUE(dialogs.reports.empty());
    }
}

TEST_F(ConverterRunTest, FailuresAskOnceThenEndInOneSummary) {
    // Each broken file starts like a BMP but holds no picture, so it fails while loading; the
    // sources are then the two samples and these two.
    for (const char* name : {"broken1.bmp", "broken2.bmp"}) {
        QFile broken(folder.filePath(name));
        ASSERT_TRUE(broken.open(QIODevice::WriteOnly) && broken.write("BM not a picture") > 0);
    }
    sources = 4;
    ConvertAll(Png);
    WaitForTheRun();
    // The first failure brings a single Go On or Stop question. The end brings one report, with
    // the counts line first and one line per failed source.
    ASSERT_EQ(dialogs.questions.size(), 1U);
    EXPECT_TRUE(dialogs.questions[0].text.endsWith("[&Go On|&Stop]"));
    ASSERT_EQ(dialogs.reports.size(), 1U);
    const QString report = dialogs.reports[0].text;
    EXPECT_TRUE(report.startsWith("The conversion is over: 2 converted, 0 skipped, 2 failed.\n"))
        << report.toStdString();
    for (const char* name : {"broken1.bmp", "broken2.bmp"})
        EXPECT_TRUE(report.contains("Failed " + folder.filePath(name) + ": ")) << name;
    EXPECT_TRUE(dialogs.messages.empty());
    EXPECT_EQ(Files("*.PNG"), QStringList({"BEACH.PNG", "LAKE.PNG"}));
}

TEST_F(ConverterWindowTest, AFolderTooLongFailsItsFilesWithoutWritingAny) {
    // The two 60-character folder names alone make the path longer than 100 characters, so the
    // folder is refused before anything is written.
    const QString deep = folder.path() + "/" + QString(60, u'd') + "/" + QString(60, u'e');
    ASSERT_TRUE(QDir().mkpath(deep));
    dialogs.answers = {1};  // Stop at the first failure
    ClickSource(0);
    ChooseFormat(Png);
    Control<TDirectoryListBox>("DirectoryListBox2").SetDirectory(deep);
    Click("ahm_btnConvert");
    WaitForTheRun();
    ASSERT_EQ(dialogs.reports.size(), 1U);
    EXPECT_TRUE(dialogs.reports[0].text.contains("Failed " + folder.filePath("beach.bmp") +
                                                 ": the folder \"" + deep +
                                                 "\" is longer than 100 characters"));
    EXPECT_TRUE(QDir(deep).isEmpty());
}

TEST_F(ConverterWindowTest, ClosingHidesTheWindowAndKeepsItsPlaceInTrevaloIni) {
    // Exit must hide the window and store its position, which starts with the x and y set here,
    // under the window class's section of the settings file.
    Window().move(120, 90);
    Click("ahm_btnExit");
    EXPECT_FALSE(Window().isVisible());
    const TProfileFile settings(SettingsFolder() + "/Trevalo.INI");
    EXPECT_TRUE(settings.Read("TQEV_ImageConverter_Main", "NormalPos", "").startsWith("120,90,"));
}

}  // namespace
}  // namespace pixmerge
