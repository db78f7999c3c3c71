/*
 * Builds the middle column of the main panel at fixed coordinates: a bevelled frame holding the
 * viewer, four step guides with an arrow each, the "Stretch Image" box, the full-screen button and
 * Convert. The guides and the preview frame share the same place; ShowStepGuides shows one or the
 * other. The check box drives the viewer's stretch, and EnableRunControls and ShowRunning switch
 * the three controls around a conversion run.
 */
#include "converter/preview_panel.h"

#include "converter/multi_image.h"
#include "widgets/controls.h"
#include "widgets/labels.h"
#include "widgets/panels.h"

#include <QPainter>

#include <initializer_list>

namespace pixmerge {
namespace {

// A magnifying glass for the full-screen button.
QIcon MagnifierIcon() {
    // An 18x18 transparent pixmap with a white ring and a round-capped handle.
    QPixmap glass(18, 18);
    glass.fill(Qt::transparent);
    QPainter painter(&glass);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::white, 2));
    painter.drawEllipse(QRectF(2, 2, 9, 9));
    painter.setPen(QPen(Qt::white, 3, Qt::SolidLine, Qt::RoundCap));
    // The handle starts at (11, 11), the corner of the ring's bounding box, and runs down to the
    // right.
    painter.drawLine(QPointF(11, 11), QPointF(15.5, 15.5));
    return QIcon(glass);
}

}  // namespace

TPreviewPanel::TPreviewPanel(QWidget* mainPanel) {
    previewFrame_ = new TBevelPanel(mainPanel);
    previewFrame_->setObjectName("pnlImage");
    previewFrame_->setAccessibleName("Preview");
    previewFrame_->setGeometry(162, 98, 272, 257);
    viewer_ = new TPMultiImage(previewFrame_);
    viewer_->setObjectName("MultiImage1");
    viewer_->setAccessibleName("Preview");
    // Inset by one pixel on each side, so the frame's bevel stays visible around the viewer.
    viewer_->setGeometry(previewFrame_->rect().adjusted(1, 1, -1, -1));
    // The viewer's background matches the frame, so an area the picture leaves free looks like the
    // panel.
    viewer_->SetColor(previewFrame_->palette().color(QPalette::Window));
    viewer_->SetScrolling(true);
    // Start options: automatic resolutions, no TIFF compression, the first page, no append, JPEG
    // 25 and 5 (the viewer's own fallbacks), no dithering and natural size.
    viewer_->SetImageReadRes(TLoadResolution::lAutoMatic);
    viewer_->SetImageWriteRes(TSaveResolution::sAutoMatic);
    viewer_->SetTifSaveCompress(TTiffCompression::sNONE);
    viewer_->SetTiffPage(0);
    viewer_->SetTiffAppend(false);
    viewer_->SetJPegSaveQuality(25);
    viewer_->SetJPegSaveSmooth(5);
    viewer_->SetImageDither(false);
    viewer_->SetStretch(false);

    // Each arrow points from its guide to the control the step is about: the source list on the left, the
    // format group above, the Save As group on the right, and Convert below to the right.
    struct TGuide {
        const char* textName;
        const char* arrowName;
        const char* text;
        const char* meaning;  // what a screen reader says for the guide
        const char* target;   // what a screen reader says for its arrow
        char16_t arrow;
        int arrowSize;
        TArrowSide side;
        QRect place;
    };
    const TGuide guides[] = {
        {"elStep1", "elPointerStep1", "Step 1 ", "Step 1: select the source files", "the source files",
         u'\u2190', 32, TArrowSide::Left, QRect(160, 138, 140, 35)},
        {"elStep2", "elPointerStep2", "Step 2 ", "Step 2: choose the target format", "the target formats",
         u'\u2191', 27, TArrowSide::Left, QRect(228, 92, 160, 35)},
        {"elStep3", "elPointerStep3", " Step 3 ", "Step 3: choose where to save", "the Save As group",
         u'\u2192', 32, TArrowSide::Right, QRect(298, 194, 140, 35)},
        {"elStep4", "elPointerStep4", "Step 4 ", "Step 4: convert", "the Convert button", u'\u2198', 27,
         TArrowSide::Left, QRect(272, 324, 160, 35)},
    };
    for (const TGuide& guide : guides) {
        // StepGuide gives the guide's text label; the arrow is a separate label made under the
        // same panel.
        QLabel* box = StepGuide(mainPanel, guide.textName, guide.arrowName, guide.text,
                                QString(QChar(guide.arrow)), guide.arrowSize, guide.side, guide.place);
        box->setAccessibleName(guide.meaning);
        // Found by the object name that StepGuide was given, which is why each guide carries its
        // arrow's name.
        QLabel* pointer = mainPanel->findChild<QLabel*>(guide.arrowName);
        // Trimmed because the texts carry padding, e.g. " Step 3 " gives "Step 3 points to the
        // Save As group".
        pointer->setAccessibleName(QString(guide.text).trimmed() + " points to " + guide.target);
        // Both labels are kept, so ShowStepGuides shows and hides them together.
        stepGuides_.insert(stepGuides_.end(), {box, pointer});
    }

    stretchBox_ = CheckBox(mainPanel, "SStretch", "Stretch Image", QRect(167, 359, 110, 20));
    // No text; the magnifier icon and the accessible name stand for it.
    fullScreenButton_ = ShadowButton(mainPanel, "ahm_btnZoomIn", QString(), QRect(288, 359, 27, 24));
    fullScreenButton_->setIcon(MagnifierIcon());
    fullScreenButton_->setAccessibleName("Full screen");
    fullScreenButton_->setToolTip("Show the picture on the full screen");
    convertButton_ = ShadowButton(mainPanel, "ahm_btnConvert", "&Convert", QRect(330, 359, 104, 24));
    // Convert starts disabled, until EnableRunControls turns it on.
    convertButton_->setEnabled(false);
    // clicked fires for a user's click but not for setChecked, so only the user's toggles reach
    // the viewer.
    connect(stretchBox_, &QCheckBox::clicked, this, &TPreviewPanel::SstretchOnOff);
}

QAbstractButton& TPreviewPanel::FullScreenButton() const {
    return *fullScreenButton_;
}

QAbstractButton& TPreviewPanel::ConvertButton() const {
    return *convertButton_;
}

void TPreviewPanel::PlaceUnder(const QWidget& formatGroup) {
    previewFrame_->move(formatGroup.x(), formatGroup.y() + formatGroup.height() + 5);
    // Convert keeps its height on the panel and lines up its right edge with the frame's: e.g. a
    // frame at x 162, 272 wide, and a 104-wide button give x 330.
    convertButton_->move(previewFrame_->x() + previewFrame_->width() - convertButton_->width(),
                         convertButton_->y());
}

void TPreviewPanel::ShowStepGuides(bool show) {
    // The preview is hidden while the guides show, since both sit in the same place.
    previewFrame_->setVisible(!show);
    for (QLabel* guide : stepGuides_)
        guide->setVisible(show);
}

void TPreviewPanel::SstretchOnOff() {
    viewer_->SetStretch(stretchBox_->isChecked());
}

void TPreviewPanel::EnableRunControls(bool enabled) {
    for (QWidget* control : std::initializer_list<QWidget*>{convertButton_, fullScreenButton_, stretchBox_})
        control->setEnabled(enabled);
}

void TPreviewPanel::ShowRunning(bool running) {
    convertButton_->setText(running ? "&Stop" : "&Convert");
    // Convert stays enabled during a run, so it can act as Stop.
    convertButton_->setEnabled(true);
    fullScreenButton_->setEnabled(!running);
    stretchBox_->setEnabled(!running);
}

}  // namespace pixmerge
