/*
 * Builds the full-screen slide dialog around one viewer and runs it modally until the user clicks
 * or presses a key. ShowPicture records the target screen before exec, so that showEvent can move
 * the window onto that screen and give it the screen's whole geometry. The viewer's click and key
 * signals and the dialog's own key presses all lead to ImageClick, whose accept ends exec and
 * returns control to ShowPicture's caller.
 */
#include "converter/full_slide.h"

#include "converter/multi_image.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QVBoxLayout>

namespace pixmerge {

TFullSlide::TFullSlide(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      multiImage1_(new TPMultiImage(this)) {
    setObjectName(QStringLiteral("FullSlide"));
    setWindowTitle(QStringLiteral("FullSlide"));
    setModal(true);
    // A black, auto-filled background colours the area around a picture smaller than the screen.
    QPalette black = palette();
    black.setColor(QPalette::Window, Qt::black);
    setPalette(black);
    setAutoFillBackground(true);

    TPMultiImage& image = *multiImage1_;
    image.setObjectName(QStringLiteral("MultiImage1"));
    image.SetCenter(true);
    image.SetStretchRatio(true);
    image.SetScrolling(true);
    image.SetColor(Qt::black);
    image.setFocusPolicy(Qt::NoFocus);
    image.SetImageDither(true);
    image.SetImageReadRes(TLoadResolution::lColor256);
    image.SetImageWriteRes(TSaveResolution::sColor256);
    image.SetTifSaveCompress(TTiffCompression::sNONE);
    image.SetJPegSaveQuality(25);
    image.SetJPegSaveSmooth(5);
    connect(&image, &TPMultiImage::clicked, this, &TFullSlide::ImageClick);
    connect(&image, &TPMultiImage::keyPressed, this, &TFullSlide::ImageClick);

    auto* layout = new QVBoxLayout(this);
    // Zero margins let the viewer fill the whole window.
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(&image);
}

void TFullSlide::ShowPicture(const TBitmap* picture, const QWidget* onScreenOf) {
    multiImage1_->SetPicture(picture);
    // QPointer becomes null if this screen is removed, and showEvent then skips placement.
    screen_ = onScreenOf ? onScreenOf->screen() : QGuiApplication::primaryScreen();
    setWindowState(Qt::WindowFullScreen);
    exec();
}

// Covers the whole screen chosen, whichever of the screens it is.
void TFullSlide::showEvent(QShowEvent* event) {
    if (screen_) {
        setScreen(screen_);
        setGeometry(screen_->geometry());
    }
    QDialog::showEvent(event);
}

// The window passes every key on, so that any key closes it as a click does.
void TFullSlide::keyPressEvent(QKeyEvent*) {
    ImageClick();
}

void TFullSlide::ImageClick() {
    accept();
}

}  // namespace pixmerge
