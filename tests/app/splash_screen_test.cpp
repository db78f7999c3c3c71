// The splash: a borderless banner in the screen's bottom-right corner.

#include "app/splash_screen.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QScreen>

namespace pixmerge {
namespace {

// Checks the fixed 453 x 61 size and the frameless and stay-on-top flags, then moves the splash to
// the corner.
TEST(SplashScreen, SitsInTheScreensBottomRightCornerWithItsTitleFillingIt) {
    TSplashScreen splash;
    EXPECT_EQ(splash.size(), QSize(453, 61));
    EXPECT_TRUE(splash.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_TRUE(splash.windowFlags() & Qt::WindowStaysOnTopHint);
    // The child named lmd_lfSystem must cover the splash's whole rect, which starts at (0,0).
    EXPECT_EQ(splash.findChild<QWidget*>("lmd_lfSystem")->geometry(), splash.rect());

    splash.PlaceAtScreenCorner();
    // The reference is the primary screen's full geometry, not its available area.
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    EXPECT_EQ(splash.geometry().bottomRight(), screen.bottomRight());
}

}  // namespace
}  // namespace pixmerge
