// The main window's menus: entries centred in the bar, and drop-down menus
// whose entries start right of a shaded side bar.

#include "widgets/side_bar_menu.h"

#include <gtest/gtest.h>

#include <QImage>

namespace pixmerge {
namespace {

// A two-entry Help menu is sized with adjustSize so that its geometry and grabbed image are final.
// The first entry's left edge must lie at or beyond kSideBarWidth, so no entry overlaps the bar.
TEST(SideBarMenu, EntriesStartRightOfABarShadedFromAquaToNavy) {
    QWidget window;
    TCentredMenuBar strip(&window);
    TSideBarMenu* menu = strip.AddMenu("&Help", " Help");
    menu->addAction("&Contents");
    menu->addAction("&About");
    menu->adjustSize();
    EXPECT_EQ(menu->SideBarCaption(), " Help");
    EXPECT_GE(menu->actionGeometry(menu->actions()[0]).left(), TSideBarMenu::kSideBarWidth);

    const QImage image = menu->grab().toImage();
    // Column 3 lies inside the side bar. Rows 2 and height minus 3 sample near its top and bottom,
    // away from the menu's frame.
    const QColor top = image.pixelColor(3, 2), bottom = image.pixelColor(3, image.height() - 3);
    EXPECT_GT(top.green(), 200);
    EXPECT_GT(top.blue(), 200);
    EXPECT_LT(bottom.green(), 40);
    EXPECT_GT(bottom.blue(), 100);
}

TEST(CentredMenuBar, KeepsItsEntriesInTheMiddle) {
    QWidget window;
    TCentredMenuBar strip(&window);
    strip.AddMenu("Pix&merge...", " Pixmerge");
    strip.MenuBar().addAction("Image&Converter");
    window.show();
    // A wider and a narrower width check that the bar re-centres after a resize. With a bar 300
    // wide at 692, left is 196 and right() is 495, so both margins are 196.
    for (const int width : {692, 400}) {
        strip.setGeometry(0, 0, width, strip.height());
        const QRect bar = strip.MenuBar().geometry();
        EXPECT_LE(std::abs(bar.left() - (width - bar.right() - 1)), 1) << width;
    }
}

}  // namespace
}  // namespace pixmerge
