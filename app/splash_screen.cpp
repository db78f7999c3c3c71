#include "app/splash_screen.h"

#include "artwork/artwork.h"
#include "app/widgets/fonts.h"
#include "app/widgets/panels.h"
#include "imager/bitmap_image.h"

#include <QGuiApplication>
#include <QPainter>
#include <QScreen>

namespace pixmerge {
namespace {

// Text pressed into a picture: a raised outer frame, the picture anchored at
// the top-right corner, and the text sunken (dark above-left, light below-right).
class TSunkenTextLabel : public QWidget {
public:
    TSunkenTextLabel(const QString& text, QPixmap background, QWidget* parent)
        : QWidget(parent), text_(text), background_(std::move(background)) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.drawPixmap(width() - background_.width(), 0, background_);
        painter.setFont(font());
        const QRect area = rect();
        painter.setPen(QColor(0, 0, 40));
        painter.drawText(area.translated(-2, -2), Qt::AlignCenter, text_);
        painter.setPen(QColor(255, 255, 255, 200));
        painter.drawText(area.translated(1, 1), Qt::AlignCenter, text_);
        painter.setPen(QColor(255, 214, 120));
        painter.drawText(area, Qt::AlignCenter, text_);
        painter.setPen(Qt::white);
        painter.drawLine(0, 0, width() - 1, 0);
        painter.drawLine(0, 0, 0, height() - 1);
        painter.setPen(QColor(0, 0, 0, 160));
        painter.drawLine(width() - 1, 0, width() - 1, height() - 1);
        painter.drawLine(0, height() - 1, width() - 1, height() - 1);
    }

private:
    QString text_;
    QPixmap background_;
};

}  // namespace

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
    LMDBackPanel1_->setGeometry(rect());
    QPalette palette = LMDBackPanel1_->palette();
    palette.setBrush(QPalette::Window, QBrush(picture));
    LMDBackPanel1_->setPalette(palette);
    LMDBackPanel1_->setAutoFillBackground(true);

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
    move(screen.right() + 1 - width(), screen.bottom() + 1 - height());
}

}  // namespace pixmerge
