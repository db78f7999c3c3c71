// "Image&Converter" creates the converter window once, as a tool window of the
// main window, and shows the same window, as it was left, on every later use.
// Quitting the program ends the converter's run.

#include "app/main_window.h"

#include "converter/converter_window.h"
#include "converter/full_slide.h"

#include "converter/file_lists.h"
#include "tests/support/pictures.h"
#include "widgets/radio_group.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QDir>
#include <QLineEdit>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>

namespace pixmerge {
namespace {

// No converter exists before the first trigger. That trigger builds it as a visible tool window
// owned by the main window, and later triggers reuse the same object.
TEST(ConverterEntry, CreatesTheWindowOnceAndShowsItAgainAsItWasLeft) {
    TFullSlide slide;
    TQEV_Pixmerge_Main window(slide);
    EXPECT_EQ(window.ImageConverter(), nullptr);
    QAction* entry = window.findChild<QAction*>("ahm_mnuImageConverter");
    ASSERT_NE(entry, nullptr);
    entry->trigger();
    TQEV_ImageConverter_Main* converter = window.ImageConverter();
    ASSERT_NE(converter, nullptr);
    EXPECT_TRUE(converter->isVisible());
    EXPECT_EQ(converter->parentWidget(), &window);
    EXPECT_TRUE(converter->windowFlags() & Qt::Tool);

    // Text typed before closing must still be there on reopening, which shows that closing only
    // hides the window.
    converter->findChild<QLineEdit*>("txtSaveAsFileName")->setText("kept");
    converter->close();
    EXPECT_FALSE(converter->isVisible());
    entry->trigger();
    EXPECT_EQ(window.ImageConverter(), converter);
    // The main window has just one converter among its children, so the second trigger built no
    // other.
    EXPECT_EQ(window.findChildren<TQEV_ImageConverter_Main*>().size(), 1);
    EXPECT_TRUE(converter->isVisible());
    EXPECT_EQ(converter->findChild<QLineEdit*>("txtSaveAsFileName")->text(), "kept");
}

// The parameter names the way of quitting and is matched by its text in the test body.
class QuitDuringARunTest : public testing::TestWithParam<const char*> {};

// Ctrl+Q in either window and closing the main window, through the platform's event queue, while the
// converter runs a batch of pictures.
TEST_P(QuitDuringARunTest, EndsTheRunOnceTheFilesBeingConvertedAreWritten) {
    // Twelve 1000 × 800 pictures go into a temporary folder that becomes the working folder. The
    // test then waits until the converter's file list shows all twelve.
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    constexpr int kSources = 12;
    for (int i = 0; i < kSources; ++i)
        test::PaintedPicture(1000, 800, [i](int x, int y) {
            // Mixes x, y and the picture's index into a 24-bit colour, so the pictures differ from
            // each other and from pixel to pixel.
            return (std::uint32_t(x) * 2654435761u ^ std::uint32_t(y) * 40503u ^ std::uint32_t(i)) &
                   0xFFFFFFu;
        })->SaveToFile(folder.filePath(QString("photo%1.bmp").arg(i)).toStdString());
    // Kept so the working folder can be put back at the end.
    const QString previous = QDir::currentPath();
    QDir::setCurrent(folder.path());

    TFullSlide slide;
    TQEV_Pixmerge_Main window(slide);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    window.findChild<QAction*>("ahm_mnuImageConverter")->trigger();
    TQEV_ImageConverter_Main& converter = *window.ImageConverter();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&converter));
    auto* files = converter.findChild<TFileListBox*>("FileListBox1");
    ASSERT_TRUE(QTest::qWaitFor([&] { return files->count() == kSources; }));
    // Clicks the first file and presses Ctrl+A. It then picks the fourth target format and starts
    // the run.
    QTest::mouseClick(files->viewport(), Qt::LeftButton, {}, files->visualItemRect(files->item(0)).center());
    QTest::keyClick(converter.windowHandle(), Qt::Key_A, Qt::ControlModifier);
    QTest::mouseClick(converter.findChild<TRadioGroup*>("lmd_rgConvertTo")->Button(3), Qt::LeftButton);
    QTest::mouseClick(converter.findChild<QAbstractButton*>("ahm_btnConvert"), Qt::LeftButton);
    // The quit must come while the run is in progress, or the test would show nothing about ending
    // it.
    ASSERT_TRUE(converter.Converting());

    const std::string way = GetParam();
    if (way == "Ctrl+Q in the converter")
        QTest::keyClick(converter.windowHandle(), Qt::Key_Q, Qt::ControlModifier);
    if (way == "Ctrl+Q in the main window")
        QTest::keyClick(window.windowHandle(), Qt::Key_Q, Qt::ControlModifier);
    if (way == "closing the main window") window.windowHandle()->close();
    // The main window goes at once, whichever way was used, while the run may still be finishing.
    EXPECT_FALSE(window.isVisible()) << way;
    EXPECT_TRUE(QTest::qWaitFor([&] { return !converter.Converting(); }, 60000));
    // Fewer than twelve PNG files means the run stopped early instead of converting every selected
    // picture.
    EXPECT_LT(QDir(folder.path()).entryList({"*.PNG"}, QDir::Files).size(), kSources) << way;
    QDir::setCurrent(previous);
}

// Each way runs as a test case of its own.
INSTANTIATE_TEST_SUITE_P(Ways, QuitDuringARunTest,
                         testing::Values("Ctrl+Q in the converter", "Ctrl+Q in the main window",
                                         "closing the main window"));

}  // namespace
}  // namespace pixmerge
