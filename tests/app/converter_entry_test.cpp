// "Image&Converter" creates the converter window once, as a tool window of the
// main window, and shows the same window, as it was left, on every later use.

#include "app/main_window.h"

#include "converter/converter_window.h"
#include "converter/full_slide.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QLineEdit>

namespace pixmerge {
namespace {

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

    converter->findChild<QLineEdit*>("txtSaveAsFileName")->setText("kept");
    converter->close();
    EXPECT_FALSE(converter->isVisible());
    entry->trigger();
    EXPECT_EQ(window.ImageConverter(), converter);
    EXPECT_EQ(window.findChildren<TQEV_ImageConverter_Main*>().size(), 1);
    EXPECT_TRUE(converter->isVisible());
    EXPECT_EQ(converter->findChild<QLineEdit*>("txtSaveAsFileName")->text(), "kept");
}

}  // namespace
}  // namespace pixmerge
