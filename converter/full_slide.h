#pragma once
// TFullSlide: a borderless black window above all others that covers the
// screen it is shown on and shows one picture, centred, scaled down with its
// proportions kept when larger than the screen. A click anywhere or any key
// closes it.

#include <QDialog>

namespace pixmerge {

class TBitmap;
class TPMultiImage;

class TFullSlide : public QDialog {
    Q_OBJECT

public:
    explicit TFullSlide(QWidget* parent = nullptr);

    TPMultiImage& MultiImage1() { return *multiImage1_; }
    // Shows a copy of the picture (nullptr: black) modally over the screen that holds the given window;
    // returns when the view is closed.
    void ShowPicture(const TBitmap* picture, const QWidget* onScreenOf);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void ImageClick();

    TPMultiImage* multiImage1_;
    const QWidget* screenOf_ = nullptr;
};

// The one slide view, created at start-up right after the main window.
TFullSlide*& FullSlide();

}  // namespace pixmerge
