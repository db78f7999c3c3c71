#pragma once
// The middle of the converter's main panel: the preview, the viewer on a
// lowered panel, or in its place the four step guides (at first, and after
// each run); under it "Stretch Image", the full-screen button and Convert.

#include <QObject>

#include <vector>

class QAbstractButton;
class QCheckBox;
class QLabel;
class QWidget;

namespace pixmerge {

class TPMultiImage;
class TShadowButton;

class TPreviewPanel : public QObject {
public:
    // The viewer is empty, the guides show; the three controls under it are disabled.
    explicit TPreviewPanel(QWidget* mainPanel);

    TPMultiImage& Viewer() const { return *viewer_; }
    QAbstractButton& FullScreenButton() const;
    QAbstractButton& ConvertButton() const;

    // The preview 5 pixels under the format group, and Convert's right edge at the preview's.
    void PlaceUnder(const QWidget& formatGroup);
    // The step guides, or else the preview.
    void ShowStepGuides(bool show);
    // The viewer stretches its picture while "Stretch Image" is checked.
    void SstretchOnOff();
    // "Stretch Image", the full-screen button and Convert.
    void EnableRunControls(bool enabled);
    // While a run goes on, Convert reads "Stop" and the other two are disabled.
    void ShowRunning(bool running);

private:
    QWidget* previewFrame_;
    TPMultiImage* viewer_;
    // elStep1 to elStep4 and elPointerStep1 to elPointerStep4.
    std::vector<QLabel*> stepGuides_;
    QCheckBox* stretchBox_;
    TShadowButton* fullScreenButton_;
    TShadowButton* convertButton_;
};

}  // namespace pixmerge
