#pragma once
// TSplashScreen: the borderless banner shown at the screen's bottom-right
// corner while the program starts.

#include <QWidget>

namespace pixmerge {

class TSplashScreen : public QWidget {
public:
    explicit TSplashScreen(QWidget* parent = nullptr);

    // Bottom-right corner of the whole primary screen, not of its work area;
    // on a screen smaller than the splash, top or left goes negative.
    void PlaceAtScreenCorner();

private:
    void FormCreate();

    QWidget* LMDBackPanel1_ = nullptr;
    QWidget* lmd_lfSystem_ = nullptr;
};

}  // namespace pixmerge
