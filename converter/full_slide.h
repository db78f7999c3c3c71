#pragma once
// TFullSlide: a borderless black window above all others that covers the
// screen it is shown on and shows one picture, centred, scaled down with its
// proportions kept when larger than the screen and at natural size (one picture
// pixel to one device pixel) when smaller. A click anywhere or any key closes
// it; while it shows, the program's other windows take no input.

#include <QDialog>
#include <QPointer>
#include <QScreen>

namespace pixmerge {

class TBitmap;
class TPMultiImage;

class TFullSlide : public QDialog {
    Q_OBJECT

public:
    explicit TFullSlide(QWidget* parent = nullptr);

    TPMultiImage& MultiImage1() { return *multiImage1_; }
    // Shows a copy of the picture (nullptr: black) modally over the screen that holds the given window (the
    // primary screen for nullptr); returns when the view is closed.
    void ShowPicture(const TBitmap* picture, const QWidget* onScreenOf);

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void ImageClick();

    TPMultiImage* multiImage1_;
    QPointer<QScreen> screen_;
};

}  // namespace pixmerge
