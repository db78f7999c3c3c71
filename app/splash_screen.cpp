/*
 * Builds the fixed 453 x 61 splash window. A bevelled panel filled with the sample picture's
 * texture covers the whole window, and a large sunken label is drawn over it with the same
 * picture. FormCreate sizes the label after the constructor creates it.
 */
#include "app/splash_screen.h"

#include "artwork/artwork.h"
#include "imager/bitmap_image.h"
#include "widgets/fonts.h"
#include "widgets/labels.h"
#include "widgets/panels.h"

#include <QGuiApplication>
#include <QScreen>

namespace pixmerge {

TSplashScreen::TSplashScreen(QWidget* parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
    setObjectName("SplashScreen");
    setWindowTitle("  Tolvane  ");
    setFixedSize(453, 61);
    setFont(PixelFont(TTypeface::Sans, 11));

    // The panel and the label show the evening sky of the main window's sample picture.
    const QPixmap picture = PixmapOf(artwork::MainSamplePicture());
    LMDBackPanel1_ = new TBevelPanel(this);
    LMDBackPanel1_->setObjectName("LMDBackPanel1");
    // Only after setFixedSize has run does rect() give 453 x 61, so the panel fills the whole
    // window.
    LMDBackPanel1_->setGeometry(rect());
    SetTexture(LMDBackPanel1_, picture);

    lmd_lfSystem_ = new TSunkenTextLabel(" QEV Pixmerge  ", picture, LMDBackPanel1_);
    lmd_lfSystem_->setObjectName("lmd_lfSystem");
    lmd_lfSystem_->setFont(PixelFont(TTypeface::Sans, 43, true, true));
    FormCreate();
}

void TSplashScreen::FormCreate() {
    lmd_lfSystem_->setGeometry(rect());
}

void TSplashScreen::PlaceAtScreenCorner() {
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    // right() + 1 is the screen's right edge. On a 1920 x 1080 screen at the origin this gives x =
    // 1920 - 453 = 1467 and y = 1080 - 61 = 1019.
    move(screen.right() + 1 - width(), screen.bottom() + 1 - height());
}

}  // namespace pixmerge
