// The main window's menu bar and its picture commands, with the dialogs answered
// by the test: loading, blending, the clipboard, wrapping back and saving.

#include "app/main_window.h"

#include "app/about_box.h"
#include "app/picture_dialogs.h"
#include "codecs/image_file.h"
#include "converter/full_slide.h"
#include "imager/imager.h"
#include "platform/registry_store.h"
#include "tests/support/answering_dialogs.h"
#include "tests/support/pictures.h"
#include "tests/support/scoped_environment.h"
#include "widgets/knob.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include <sys/stat.h>

namespace pixmerge {
namespace {

// Pictures match when their sizes agree and each row's first 3 × width bytes agree. A pixel takes
// three bytes, and anything past them in a row is left out of the comparison.
bool SamePixels(const TfcBitmap& a, const TfcBitmap& b) {
    if (a.Width() != b.Width() || a.Height() != b.Height()) return false;
    for (int y = 0; y < a.Height(); ++y)
        if (std::memcmp(a.ScanLine(y), b.ScanLine(y), 3 * std::size_t(a.Width())) != 0) return false;
    return true;
}

// A picture of one colour (0xRRGGBB) with a different top-left pixel.
void Paint(TfcBitmap& bitmap, int width, int height, std::uint32_t rgb) {
    // The odd corner pixel makes a flipped or mirrored copy compare unequal to the original.
    bitmap.Assign(test::SolidPicture(width, height, rgb).get());
    bitmap.ScanLine(0)[0] = TfcPixel{1, 2, 3};
}

class MainWindowCommandsTest : public testing::Test {
protected:
    // Every test starts with a 30 × 20 main.bmp and a 12 × 8 overlay.png in a temporary folder of
    // its own. The overlay reaches the codecs' PNG writer by way of a TBitmap.
    void SetUp() override {
        ASSERT_TRUE(folder.isValid());
        Paint(mainFile, 30, 20, 0x3264C8);
        mainFile.SaveToFile(Path("main.bmp").toStdString());
        Paint(overlayFile, 12, 8, 0x5AFA0A);
        TBitmap overlay;
        overlayFile.SaveToBitmap(overlay);
        SaveImageFile(Path("overlay.png").toStdString(), TImageFileFormat::Png, overlay, TSaveOptions{});
    }

    QString Path(const char* name) const { return folder.filePath(name); }

    QAction& Entry(const char* name) {
        auto* action = window.findChild<QAction*>(name);
        EXPECT_NE(action, nullptr) << name;
        return *action;
    }

    // A given file is queued as the answer to the next file dialog. With none queued, the dialog
    // is expected to come back cancelled.
    void Run(const char* entry, std::optional<QString> file = std::nullopt) {
        if (file) dialogs.files.push_back(*file);
        Entry(entry).trigger();
    }

    // The picture that copy, save and wrap all take, as the tests below compare it.
    const TfcBitmap& WorkBitmap() { return window.BlendedImage().Core().WorkBitmap(); }

    // Members are built in this order and torn down in reverse. The dialog override is in place
    // before the window exists and stays until after it is gone, and the slide outlives the window
    // built on it.
    TAnsweringDialogs dialogs;
    TDialogsOverride override_{dialogs};
    QTemporaryDir folder;
    TfcBitmap mainFile;
    TfcBitmap overlayFile;
    TFullSlide slide;
    TQEV_Pixmerge_Main window{slide};
};

// Separators have no text, so they are listed by object name to pin their places between the
// entries.
TEST_F(MainWindowCommandsTest, MenuBarHasEveryEntryInItsPlace) {
    const auto* bar = window.findChild<QMenuBar*>("AHMMainMenu1");
    ASSERT_NE(bar, nullptr);
    QStringList captions;
    for (const QAction* action : bar->actions())
        captions << action->text();
    EXPECT_EQ(captions.join("|"), "Pix&merge...|Image&Converter|&Help");
    EXPECT_EQ(bar->actions()[0]->menu()->objectName(), "ahm_mnuPixmerge");

    QStringList pixmerge;
    for (const QAction* action : bar->actions()[0]->menu()->actions())
        pixmerge << (action->isSeparator() ? action->objectName() : action->text());
    EXPECT_EQ(pixmerge.join("|"),
              "Load &Main Image|Load &Overlay Image|ahm_mnuPixmergeDash1|&Save Blended Image to File|"
              "ahm_mnuPixmergeDash2|&Copy Blended Image to Clipboard|&Wrap Blended Image Back Into Main "
              "Image|ahm_mnuPixmergeDash3|&Quit");
    EXPECT_EQ(Entry("ahm_mnuLoadAlphaBlendingOverlay").statusTip(),
              "Load the overlay image to be blended with the main image...");
    EXPECT_EQ(Entry("ahm_mnuSaveBlendedImageToFile").toolTip(), "Save the final image to file...");
    EXPECT_EQ(Entry("ahm_mnuHelpSendMail").text(), "&Send mail to Tolvane");
    // Image&Converter is a plain bar entry that runs a command rather than opening a menu.
    EXPECT_EQ(Entry("ahm_mnuImageConverter").menu(), nullptr);

    // The client area keeps its size under the menu bar.
    EXPECT_EQ(window.findChild<QWidget*>("lbpImageAdjustmentsMain")->geometry(),
              QRect(0, bar->height(), 692, 546));
}

// Loading the main picture sets both the main pane's picture and the work bitmap. Loading the
// overlay hands it to the blend settings and leaves the work bitmap unchanged while the amount is
// 0.
TEST_F(MainWindowCommandsTest, LoadsMainAndOverlayAndBlendsThem) {
    Run("ahm_mnuPixmergeLoadMainImage", Path("main.bmp"));
    EXPECT_EQ(dialogs.openTitle, "Open Bitmap File");
    EXPECT_EQ(dialogs.openFilter, OpenPictureFilter());
    EXPECT_TRUE(SamePixels(window.MainPicture(), mainFile));
    EXPECT_TRUE(SamePixels(WorkBitmap(), mainFile));

    Run("ahm_mnuLoadAlphaBlendingOverlay", Path("overlay.png"));
    EXPECT_TRUE(SamePixels(window.OverlayPicture(), overlayFile));
    EXPECT_TRUE(SamePixels(window.BlendedImage().Core().BitmapOptions().AlphaBlend().Bitmap(), overlayFile));
    // The blend knob at 0 leaves the main picture unblended; a full blend shows the overlay's colour.
    EXPECT_TRUE(SamePixels(WorkBitmap(), mainFile));
    // Setting the amount on the options directly reruns the blend without going through the knob.
    window.BlendedImage().Core().BitmapOptions().AlphaBlend().SetAmount(255);
    EXPECT_EQ(WorkBitmap().Width(), 30);
    // The overlay's green 0xFA is 250, and a margin of 1 allows for rounding in the blend. The
    // width stays at the main picture's 30.
    EXPECT_NEAR(WorkBitmap().ScanLine(10)[20].Green, 250, 1);
    EXPECT_TRUE(dialogs.messages.empty());
}

// Both panes must scale the whole picture to exactly the pane's size. The quarter and
// three-quarter points then land in opposite halves, whatever the pane's width.
TEST_F(MainWindowCommandsTest, EachPaneShowsItsWholePictureAtThePanesSize) {
    // Red on the left, blue on the right: a pane showing the whole picture has both halves side by side.
    TfcBitmap halves;
    Paint(halves, 40, 10, 0xC80000);
    for (int y = 0; y < 10; ++y)
        for (int x = 20; x < 40; ++x)
            halves.ScanLine(y)[x] = TfcPixel{0xC8, 0, 0};
    halves.SaveToFile(Path("halves.bmp").toStdString());
    const auto shown = [this](const char* viewName) {
        const QLabel& view = *window.findChild<QLabel*>(viewName);
        EXPECT_EQ(view.pixmap().size(), view.size()) << viewName;
        return view.pixmap().toImage();
    };
    for (const auto& [entry, viewName] : {std::pair{"ahm_mnuPixmergeLoadMainImage", "imgMainImage"},
                                          {"ahm_mnuLoadAlphaBlendingOverlay", "imgOverlayImage"}}) {
        // The same file goes to each pane in turn, through that pane's own menu entry.
        Run(entry, Path("halves.bmp"));
        const QImage image = shown(viewName);
        EXPECT_EQ(image.pixelColor(image.width() / 4, image.height() / 2), QColor(0xC8, 0, 0)) << viewName;
        EXPECT_EQ(image.pixelColor(3 * image.width() / 4, image.height() / 2), QColor(0, 0, 0xC8))
            << viewName;
    }

    // Wrapped back, the main pane shows the blended picture: the overlay fully blended in.
    Run("ahm_mnuLoadAlphaBlendingOverlay", Path("overlay.png"));
    window.BlendedImage().Core().BitmapOptions().AlphaBlend().SetAmount(255);
    // With the overlay fully blended, wrapping back puts the blended picture into the main pane,
    // so its middle takes on the overlay's green.
    Run("ahm_mnuWrapBlendedImageBackToMainImage");
    const QImage wrapped = shown("imgMainImage");
    EXPECT_NEAR(wrapped.pixelColor(wrapped.width() / 2, wrapped.height() / 2).green(), 250, 1);
}

// WinDir is stored under the Setup key of the machine root. The window built next starts its open
// dialog in that folder, with no file name.
TEST_F(MainWindowCommandsTest, TheOpenDialogFirstOpensInTheStoredWindowsFolder) {
    ASSERT_TRUE(QDir(folder.path()).mkdir("windows"));
    TRegistryStore store(TRegistryRoot::HKEY_LOCAL_MACHINE, "Software\\Microsoft\\Windows\\CurrentVersion");
    store.Open();
    store.WriteString("Setup", "WinDir", Path("windows"));
    store.Close();
    // This window is built after the value is stored, whereas the fixture's window was built
    // before it.
    TQEV_Pixmerge_Main fresh(slide);
    fresh.findChild<QAction*>("ahm_mnuPixmergeLoadMainImage")->trigger();
    EXPECT_EQ(dialogs.openStart.folder, Path("windows"));
    EXPECT_EQ(dialogs.openStart.name, "");
}

// The two loads share the open dialog; the save dialog has its own. A cancelled dialog keeps its place.
TEST_F(MainWindowCommandsTest, EachDialogOpensWhereItsLastFileWasChosen) {
    // Runs without a file are cancelled dialogs, and they leave each dialog's starting place
    // alone.
    ASSERT_TRUE(QDir(folder.path()).mkdir("out"));
    Run("ahm_mnuPixmergeLoadMainImage", Path("main.bmp"));
    Run("ahm_mnuSaveBlendedImageToFile");
    // Loading the main picture does not seed the save dialog, which still starts empty.
    EXPECT_EQ(dialogs.saveStart.folder, "");
    EXPECT_EQ(dialogs.saveStart.name, "");
    Run("ahm_mnuSaveBlendedImageToFile", Path("out/blend.png"));
    Run("ahm_mnuSaveBlendedImageToFile");
    EXPECT_EQ(dialogs.saveStart.folder, Path("out"));
    EXPECT_EQ(dialogs.saveStart.name, "blend.png");

    Run("ahm_mnuLoadAlphaBlendingOverlay");
    // The overlay entry starts at the main picture's file, since both loads share one dialog
    // place.
    EXPECT_EQ(dialogs.openStart.folder, folder.path());
    EXPECT_EQ(dialogs.openStart.name, "main.bmp");
    Run("ahm_mnuLoadAlphaBlendingOverlay", Path("overlay.png"));
    Run("ahm_mnuPixmergeLoadMainImage");
    EXPECT_EQ(dialogs.openStart.name, "overlay.png");
    Run("ahm_mnuSaveBlendedImageToFile");
    // The loads in between left the save dialog's file as it was.
    EXPECT_EQ(dialogs.saveStart.name, "blend.png");
}

TEST_F(MainWindowCommandsTest, ACancelledDialogChangesNothing) {
    Run("ahm_mnuPixmergeLoadMainImage");
    Run("ahm_mnuSaveBlendedImageToFile");
    // 640 is the main picture's width before any load. Neither cancelled dialog changes it or
    // shows a message.
    EXPECT_EQ(window.MainPicture().Width(), 640);
    EXPECT_TRUE(dialogs.messages.empty());
}

// Among the files: a FIFO, which once froze the window until it was killed, and a folder.
TEST_F(MainWindowCommandsTest, AFailedLoadLeavesThePicturesAndShowsTheError) {
    // A file that starts like a bitmap but has nothing valid after that start.
    std::ofstream(Path("broken.bmp").toStdString()) << "BM not a bitmap";
    // A good header whose pixels stop half-way.
    QFile::copy(Path("main.bmp"), Path("truncated.bmp"));
    QFile truncated(Path("truncated.bmp"));
    // Halving the size keeps the header but cuts the pixel data short.
    truncated.resize(truncated.size() / 2);
    // Opening a FIFO for reading waits until a writer opens it, and none ever does here.
    ASSERT_EQ(::mkfifo(Path("fifo.bmp").toLocal8Bit().constData(), 0644), 0);
    // A folder named like a picture, which cannot be read as a file.
    ASSERT_TRUE(QDir(folder.path()).mkdir("folder.bmp"));
    for (const char* name : {"broken.bmp", "truncated.bmp", "fifo.bmp", "folder.bmp"}) {
        dialogs.messages.clear();
        Run("ahm_mnuPixmergeLoadMainImage", Path(name));
        Run("ahm_mnuLoadAlphaBlendingOverlay", Path(name));
        EXPECT_EQ(window.MainPicture().Width(), 640) << name;
        EXPECT_EQ(window.OverlayPicture().Width(), 320) << name;
        EXPECT_EQ(window.BlendedImage().Core().BitmapOptions().AlphaBlend().Bitmap().Width(), 320) << name;
        EXPECT_TRUE(SamePixels(WorkBitmap(), window.MainPicture())) << name;
        // ASSERT ends the test here, before a message that is not there would be read.
        ASSERT_EQ(dialogs.messages.size(), 2u) << name;
        EXPECT_EQ(dialogs.messages[0].caption, "QEV Pixmerge");
        EXPECT_TRUE(dialogs.messages[0].text.contains(name)) << dialogs.messages[0].text.toStdString();
        EXPECT_EQ(dialogs.messages[0].icon, QMessageBox::Critical);
    }
}

// The clipboard's image is turned into 3-byte BGR rows so that each row can be compared byte for
// byte with the work bitmap's.
TEST_F(MainWindowCommandsTest, CopyPutsTheWorkBitmapOnTheClipboard) {
    Run("ahm_mnuPixmergeLoadMainImage", Path("main.bmp"));
    Run("ahm_mnuCopyBlendedImageToClipboard");
    const QImage image = QGuiApplication::clipboard()->image().convertToFormat(QImage::Format_BGR888);
    ASSERT_EQ(image.size(), QSize(30, 20));
    for (int y = 0; y < 20; ++y)
        EXPECT_EQ(std::memcmp(image.constScanLine(y), WorkBitmap().ScanLine(y), 3 * 30), 0) << y;
}

TEST_F(MainWindowCommandsTest, WrapTakesTheBlendedImageAsMainAndBlendsAgainOnADoubleClick) {
    Run("ahm_mnuPixmergeLoadMainImage", Path("main.bmp"));
    Run("ahm_mnuLoadAlphaBlendingOverlay", Path("overlay.png"));
    window.BlendedImage().Core().BitmapOptions().AlphaBlend().SetAmount(128);
    TfcBitmap blended;
    blended.Assign(&WorkBitmap());

    // After wrapping, the main picture and the work bitmap both equal the picture blended at 128.
    Run("ahm_mnuWrapBlendedImageBackToMainImage");
    EXPECT_TRUE(dialogs.messages.empty());
    EXPECT_TRUE(SamePixels(window.MainPicture(), blended));
    EXPECT_TRUE(SamePixels(WorkBitmap(), blended));

    // A double click blends the overlay into the wrapped picture once more, at the knob's amount.
    window.BlendedImage().Core().BitmapOptions().AlphaBlend().SetBitmap(mainFile);
    // The 128 was set on the options, not through the knob. The work bitmap still equals the
    // wrapped picture, which shows that the new blend at the knob's amount changed nothing.
    QTest::mouseDClick(&window.BlendedImage(), Qt::LeftButton);
    // The overlay picture replaces the main file that was put into the blend settings just before.
    EXPECT_TRUE(SamePixels(window.BlendedImage().Core().BitmapOptions().AlphaBlend().Bitmap(), overlayFile));
    EXPECT_TRUE(SamePixels(WorkBitmap(), blended));
}

// Here the knob itself goes to 128, so the blend button blends the overlay into the wrapped
// picture at that amount and changes it.
TEST_F(MainWindowCommandsTest, TheButtonsWrapBackAndBlendOnceMore) {
    Run("ahm_mnuPixmergeLoadMainImage", Path("main.bmp"));
    Run("ahm_mnuLoadAlphaBlendingOverlay", Path("overlay.png"));
    window.findChild<TiKnob*>("ikAlphaBlend")->SetPosition(128);
    TfcBitmap blended;
    blended.Assign(&WorkBitmap());

    QTest::mouseClick(window.findChild<QPushButton*>("vr_sbtnWrapBlendedImageToMainImage"), Qt::LeftButton);
    EXPECT_TRUE(SamePixels(window.MainPicture(), blended));
    QTest::mouseClick(window.findChild<QPushButton*>("vr_sbtnBlendImages"), Qt::LeftButton);
    EXPECT_FALSE(SamePixels(WorkBitmap(), blended));
    // The overlay's green once more into the wrapped picture.
    EXPECT_GT(WorkBitmap().ScanLine(10)[20].Green, blended.ScanLine(10)[20].Green);
}

// A save replaces an existing file with the work bitmap. A save into a missing folder shows a
// critical message and leaves the last saved file as it was.
TEST_F(MainWindowCommandsTest, SaveWritesTheWorkBitmapAndAFailedSaveKeepsTheOldFile) {
    Run("ahm_mnuPixmergeLoadMainImage", Path("main.bmp"));
    std::ofstream(Path("out.bmp").toStdString()) << "old";
    Run("ahm_mnuSaveBlendedImageToFile", Path("out.bmp"));
    EXPECT_EQ(dialogs.saveFilter, SavePictureFilter());
    EXPECT_EQ(dialogs.saveExtension, "bmp");
    TfcBitmap saved;
    saved.LoadFromFile(Path("out.bmp").toStdString());
    EXPECT_TRUE(SamePixels(saved, WorkBitmap()));

    Run("ahm_mnuSaveBlendedImageToFile", Path("missing/out.bmp"));
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].icon, QMessageBox::Critical);
    saved.LoadFromFile(Path("out.bmp").toStdString());
    EXPECT_TRUE(SamePixels(saved, WorkBitmap()));

    // A read-only file is not replaced (tests run as root, who could write it), and no new file is left.
    std::ofstream(Path("kept.bmp").toStdString()) << "old";
    ASSERT_TRUE(
        QFile::setPermissions(Path("kept.bmp"), QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    Run("ahm_mnuSaveBlendedImageToFile", Path("kept.bmp"));
    ASSERT_EQ(dialogs.messages.size(), 2u);
    EXPECT_TRUE(dialogs.messages[1].text.contains("read-only")) << dialogs.messages[1].text.toStdString();
    std::ifstream kept(Path("kept.bmp").toStdString());
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "old");
    // Hidden files are listed too, so a temporary file left beside the target would show up. Only
    // the files the test itself wrote may remain.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden | QDir::System).join(" "),
              "kept.bmp main.bmp out.bmp overlay.png");
}

// The extension picks the format; BMP and unknown extensions get the work bitmap's own BMP file.
TEST_F(MainWindowCommandsTest, SaveWritesTheFormatTheExtensionNames) {
    Run("ahm_mnuPixmergeLoadMainImage", Path("main.bmp"));
    // The reference bytes are the work bitmap's own BMP file.
    WorkBitmap().SaveToFile(Path("expected.bmp").toStdString());
    // A file that cannot be read gives an empty array, which then fails the comparison instead of
    // stopping the test.
    const auto bytes = [this](const char* name) {
        QFile file(Path(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    for (const char* name : {"x.bmp", "x.unknown"}) {
        Run("ahm_mnuSaveBlendedImageToFile", Path(name));
        EXPECT_EQ(bytes(name), bytes("expected.bmp")) << name;
    }
    // These formats are read back through the codecs and compared by pixels. The upper-case TIF
    // shows that the extension is matched regardless of case.
    for (const char* name : {"x.png", "x.TIF", "x.tga"}) {
        Run("ahm_mnuSaveBlendedImageToFile", Path(name));
        const std::unique_ptr<TBitmap> saved = LoadImageFile(Path(name).toStdString(), TLoadOptions{});
        TfcBitmap pixels;
        pixels.LoadFromBitmap(*saved);
        EXPECT_TRUE(SamePixels(pixels, WorkBitmap())) << name;
    }
    EXPECT_TRUE(bytes("x.png").startsWith("\x89PNG"));
    // A TIFF file starts with II* or MM, depending on its byte order.
    EXPECT_TRUE(bytes("x.TIF").startsWith("II*") || bytes("x.TIF").startsWith("MM"));
    // JPEG is lossy, so only its signature is checked.
    Run("ahm_mnuSaveBlendedImageToFile", Path("x.jpg"));
    EXPECT_TRUE(bytes("x.jpg").startsWith("\xff\xd8\xff"));
    EXPECT_TRUE(dialogs.messages.empty());
}

// Checking the box fits the blended image to the scroll box's viewport, with no vertical
// scrolling. Unchecking it restores the 800 × 600 size and the scroll range.
TEST_F(MainWindowCommandsTest, ShrinkToFitSizesTheBlendedImageToTheScrollBox) {
    auto* scrollBox = window.findChild<QScrollArea*>("LMDScrollBox1");
    auto* shrink = window.findChild<QCheckBox*>("lmd_chkShrinkToFit");
    window.show();
    // The click lands at x = 4, at the box's left end.
    QTest::mouseClick(shrink, Qt::LeftButton, {}, QPoint(4, shrink->height() / 2));
    ASSERT_TRUE(shrink->isChecked());
    EXPECT_EQ(window.BlendedImage().geometry(), QRect(QPoint(0, 0), scrollBox->maximumViewportSize()));
    EXPECT_EQ(scrollBox->verticalScrollBar()->maximum(), 0);

    // The box is unchecked in code rather than by a click, and it must still resize the image.
    shrink->setChecked(false);
    EXPECT_EQ(window.BlendedImage().geometry(), QRect(0, 0, 800, 600));
    EXPECT_GT(scrollBox->verticalScrollBar()->maximum(), 0);
}

// The messages come in the order the entries run, each captioned QEV Pixmerge and with no icon.
TEST_F(MainWindowCommandsTest, HelpEntriesShowTheirMessagesWhenNothingCanOpenTheAddresses) {
    // Nothing opens addresses on the offscreen platform, as on a desktop without a browser or mail client.
    Run("ahm_mnuHelpContents");
    Run("ahm_mnuVisitWebsite");
    Run("ahm_mnuHelpSendMail");
    ASSERT_EQ(dialogs.messages.size(), 3u);
    EXPECT_EQ(dialogs.messages[0].text, "Online help will be available in the next release...");
    EXPECT_EQ(dialogs.messages[1].text,
              "Unable to start web browser. Make sure you have it properly set-up on your system.");
    EXPECT_EQ(dialogs.messages[2].text,
              "Unable to start mail client. Make sure you have it properly set-up on your system.");
    for (const TMessage& message : dialogs.messages) {
        EXPECT_EQ(message.caption, "QEV Pixmerge");
        EXPECT_EQ(message.icon, QMessageBox::NoIcon);
    }
}

// The box is modal, so the zero-delay timer runs inside its event loop while Run waits. The timer
// reads the labels and the opening animation, lets the animation play, and accepts the box so that
// Run can return.
TEST_F(MainWindowCommandsTest, AboutOpensModallyGrowingFromItsCentre) {
    window.show();
    TAboutBox* shown = nullptr;
    QString description, version;
    QRect start, end, final;
    QTimer::singleShot(0, [&] {
        shown = qobject_cast<TAboutBox*>(QApplication::activeModalWidget());
        if (!shown) return;
        description = shown->findChild<QLabel*>("description")->text();
        version = shown->findChild<QLabel*>("version")->text();
        start = shown->Opening()->startValue().toRect();
        end = shown->Opening()->endValue().toRect();
        // After 400 ms the opening has to be over, because the box's geometry must then equal the
        // animation's end.
        QTest::qWait(400);
        final = shown->geometry();
        shown->accept();
    });
    Run("ahm_mnuHelpAbout");
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->windowTitle(), "QEV Vistamo::Pixmerge");
    EXPECT_TRUE(QRegularExpression("^Version \\d+\\.\\d+\\.\\d+$").match(version).hasMatch())
        << version.toStdString();
    EXPECT_EQ(description,
              "Work on bitmap (.BMP) images:\n\nBlends one image with another,\nAdjusts contrast, "
              "saturation and sharpness,\nplus special effects like Sponge...\n\nEven rotates the "
              "image in one degree increments ");
    // The opening starts as a 1 × 1 rectangle at the centre of where it ends.
    EXPECT_EQ(start.size(), QSize(1, 1));
    EXPECT_EQ(start.topLeft(), end.center());
    EXPECT_EQ(final, end);
}

TEST_F(MainWindowCommandsTest, QuitClosesTheWindow) {
    window.show();
    Run("ahm_mnuPixmergeClose");
    // Quit is checked through visibility, since the fixture still owns the window object.
    EXPECT_FALSE(window.isVisible());
}

// Key presses reach window shortcuts only in an active window, so the test waits for activation.
// Each entry must carry its key sequence and fire exactly once for it.
TEST_F(MainWindowCommandsTest, StandardShortcutsRunTheirEntriesAndTheMenusShowHints) {
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    const struct {
        const char* entry;
        QKeySequence keys;
    } shortcuts[] = {
        {"ahm_mnuPixmergeLoadMainImage", QKeySequence("Ctrl+O")},
        {"ahm_mnuLoadAlphaBlendingOverlay", QKeySequence("Ctrl+Shift+O")},
        {"ahm_mnuSaveBlendedImageToFile", QKeySequence("Ctrl+S")},
        {"ahm_mnuCopyBlendedImageToClipboard", QKeySequence("Ctrl+C")},
        {"ahm_mnuHelpContents", QKeySequence("F1")},
        {"ahm_mnuPixmergeClose", QKeySequence("Ctrl+Q")},  // last: it closes the window
    };
    for (const auto& test : shortcuts) {
        SCOPED_TRACE(test.entry);
        EXPECT_EQ(Entry(test.entry).shortcut(), test.keys);
        QSignalSpy triggered(&Entry(test.entry), &QAction::triggered);
        QTest::keySequence(&window, test.keys);
        EXPECT_EQ(triggered.count(), 1);
    }
    // Ctrl+Q, sent last, has closed the window, and both menus show their entries' tool tips as
    // hints.
    EXPECT_FALSE(window.isVisible());
    for (const char* menu : {"ahm_mnuPixmerge", "ahm_mnuHelp"})
        EXPECT_TRUE(window.findChild<QMenu*>(menu)->toolTipsVisible()) << menu;
}

// Drags one local file (or a text) onto a pane and drops it there; whether the pane highlighted itself.
bool DragAndDrop(QWidget& pane, QMimeData& data) {
    const QPoint centre = pane.rect().center();
    QDragEnterEvent enter(centre, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&pane, &enter);
    // The highlight is a child frame named after the pane with DropHighlight added. A pane without
    // one counts as not highlighted.
    const auto* highlight = pane.findChild<QFrame*>(pane.objectName() + "DropHighlight");
    const bool highlighted = highlight && highlight->isVisibleTo(&pane);
    // The drop goes to the same centre point whether or not the drag was accepted.
    QDropEvent drop(centre, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&pane, &drop);
    EXPECT_FALSE(highlight && highlight->isVisibleTo(&pane)) << "the highlight goes with the drop";
    return highlighted;
}

TEST_F(MainWindowCommandsTest, AFileDroppedOnAPaneLoadsAsItsPicture) {
    // LMDSplitterPane2 holds the main picture and LMDSplitterPane1 the overlay.
    QWidget& mainPane = *window.findChild<QWidget*>("LMDSplitterPane2");
    QWidget& overlayPane = *window.findChild<QWidget*>("LMDSplitterPane1");
    // Each call builds mime data with one local-file URL per name. The returned owner lives until
    // the end of the full expression, which covers the whole drag and drop.
    const auto files = [this](std::initializer_list<const char*> names) {
        auto* data = new QMimeData;
        QList<QUrl> urls;
        for (const char* name : names)
            urls << QUrl::fromLocalFile(Path(name));
        data->setUrls(urls);
        return std::unique_ptr<QMimeData>(data);
    };

    EXPECT_TRUE(DragAndDrop(mainPane, *files({"main.bmp"})));
    EXPECT_TRUE(SamePixels(window.MainPicture(), mainFile));
    EXPECT_TRUE(SamePixels(WorkBitmap(), mainFile));
    EXPECT_TRUE(DragAndDrop(overlayPane, *files({"overlay.png"})));
    EXPECT_TRUE(SamePixels(window.OverlayPicture(), overlayFile));
    EXPECT_TRUE(SamePixels(window.BlendedImage().Core().BitmapOptions().AlphaBlend().Bitmap(), overlayFile));

    // Two files or a text are not taken; a file that cannot be read shows its error and changes nothing.
    QMimeData text;
    text.setText(Path("main.bmp"));
    // A path given as text is not taken, nor are two files at once, and the overlay stays as it
    // was.
    EXPECT_FALSE(DragAndDrop(overlayPane, text));
    EXPECT_FALSE(DragAndDrop(overlayPane, *files({"main.bmp", "overlay.png"})));
    EXPECT_TRUE(SamePixels(window.OverlayPicture(), overlayFile));
    std::ofstream(Path("broken.png").toStdString()) << "not a picture";
    // The drag takes a single file even when it cannot be read. The failure comes at the drop, as
    // one critical message naming the file.
    EXPECT_TRUE(DragAndDrop(mainPane, *files({"broken.png"})));
    EXPECT_TRUE(SamePixels(window.MainPicture(), mainFile));
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_TRUE(dialogs.messages[0].text.contains("broken.png"));
    EXPECT_EQ(dialogs.messages[0].icon, QMessageBox::Critical);
}

}  // namespace
}  // namespace pixmerge
