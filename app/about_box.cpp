/*
 * Builds the about dialog: a filled caption bar across the top, then an information icon beside
 * the name and version lines, a description and an OK button that accepts the dialog. SetVersion
 * stores the text and fills the version line, and Execute runs the dialog modally. Every showing
 * builds a new geometry animation that grows the box from a single point at its centre to its
 * laid-out rectangle.
 */
#include "app/about_box.h"

#include "widgets/colours.h"

#include <QLabel>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace pixmerge {
namespace {

// A pointSize of 0 or less keeps the label's inherited size; boldness is always set explicitly, so
// false turns off any bold the inherited font had.
QLabel* Label(const QString& text, QWidget* parent, int pointSize = 0, bool bold = false) {
    auto* label = new QLabel(text, parent);
    QFont font = label->font();
    if (pointSize > 0) font.setPointSize(pointSize);
    font.setBold(bold);
    label->setFont(font);
    return label;
}

}  // namespace

TAboutBox::TAboutBox(QWidget* parent) : QDialog(parent) {
    setObjectName("lmdAboutDlg_Pixmerge");
    setWindowTitle("QEV Vistamo::Pixmerge");
    auto* layout = new QVBoxLayout(this);
    // With no side or top margins the caption bar spans the box's full width; only the bottom
    // keeps 12 pixels under the OK button.
    layout->setContentsMargins(0, 0, 0, 12);
    // Free of the layout's minimum size, so that the opening can start from a point.
    layout->setSizeConstraint(QLayout::SetNoConstraint);

    // The caption repeated on a filled bar inside the box.
    auto* captionBar = Label("QEV Vistamo::Pixmerge", this, 0, true);
    captionBar->setObjectName("captionBar");
    // Without auto-fill the palette's Window colour would not be painted behind the text.
    captionBar->setAutoFillBackground(true);
    QPalette bar = captionBar->palette();
    bar.setColor(QPalette::Window, kNavy);
    bar.setColor(QPalette::WindowText, Qt::white);
    captionBar->setPalette(bar);
    captionBar->setContentsMargins(8, 4, 8, 4);
    layout->addWidget(captionBar);

    auto* body = new QVBoxLayout;
    body->setContentsMargins(16, 8, 16, 0);
    auto* heading = new QHBoxLayout;
    auto* icon = new QLabel(this);
    icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(32, 32));
    heading->addWidget(icon);
    auto* names = new QVBoxLayout;
    names->addWidget(Label("Pixmerge", this, 10, true));
    names->addWidget(Label("Tolvane", this));
    // Empty until SetVersion, which shows "Version " followed by the given text.
    versionLabel_ = Label(QString(), this);
    versionLabel_->setObjectName("version");
    names->addWidget(versionLabel_);
    heading->addLayout(names, 1);
    body->addLayout(heading);

    auto* description = Label(
        "Work on bitmap (.BMP) images:\n"
        "\n"
        "Blends one image with another,\n"
        "Adjusts contrast, saturation and sharpness,\n"
        "plus special effects like Sponge...\n"
        "\n"
        "Even rotates the image in one degree increments ",
        this);
    description->setObjectName("description");
    body->addWidget(description);
    auto* ok = new QPushButton("OK", this);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    body->addWidget(ok, 0, Qt::AlignHCenter);
    layout->addLayout(body);
    // Sets the size explicitly, since the layout no longer enforces a minimum.
    resize(sizeHint());
}

void TAboutBox::SetVersion(const QString& version) {
    version_ = version;
    versionLabel_->setText("Version " + version);
}

void TAboutBox::Execute() {
    exec();
}

void TAboutBox::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // The box explodes out of its centre.
    const QRect final = geometry();
    // The previous showing's animation is deleted before a new one replaces it, so Opening() only
    // ever points at the newest animation.
    delete opening_;
    opening_ = new QPropertyAnimation(this, "geometry", this);
    opening_->setDuration(250);
    // Starts as a 1x1 rectangle at the final centre; for a final QRect(100, 100, 300, 200) that is
    // the point (249, 199).
    opening_->setStartValue(QRect(final.center(), QSize(1, 1)));
    opening_->setEndValue(final);
    opening_->setEasingCurve(QEasingCurve::OutCubic);
    opening_->start();
}

}  // namespace pixmerge
