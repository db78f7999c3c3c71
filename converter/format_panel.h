#pragma once
// The target format: the format group, with one item per format of the format
// table in the table's order, and the save options of JPEG (quality and
// smoothing), PNG (interlacing) and TIFF (compression), which hand their
// values to the viewer. One table gives, for each format, its item and the
// options that show while it is chosen; BMP's, the wallpaper choice, belong to
// the Save As group (TTargetPanel).

#include "codecs/image_file.h"

#include <QObject>

class QCheckBox;
class QComboBox;
class QLabel;
class QSpinBox;
class QWidget;

namespace pixmerge {

class TPMultiImage;
class TRadioGroup;

enum class TFormatOptions { None, JpegFactors, Wallpaper, PngInterlacing, TiffCompression };

class TFormatPanel : public QObject {
public:
    // The format group on the main panel: disabled, no format chosen.
    explicit TFormatPanel(QWidget* mainPanel);
    // The options, hidden, in the Save As group. They are built apart from the format group so that every
    // control keeps its place in the window's order (the Tab key's, and which control lies on top).
    void BuildOptions(QWidget* saveAsGroup, TPMultiImage& viewer);

    TRadioGroup& Group() const { return *formatGroup_; }
    bool Chosen() const;
    // Throws std::out_of_range when no format is chosen.
    TImageFileFormat ChosenFormat() const;
    // None when no format is chosen.
    TFormatOptions ChosenOptions() const;
    // From code: no handler runs, and the options shown stay shown.
    void ClearChoice();
    // The JPEG, PNG and TIFF options show exactly when they are the given ones.
    void ShowOptions(TFormatOptions options);
    // The spins take the viewer's JPEG quality and smoothing (and hand them back to it).
    void ShowViewerJpegFactors();

private:
    void QualitySpinChange();
    void SmoothSpinChange();
    void CheckBox2Click();
    void TiffComboChange();

    TPMultiImage* viewer_ = nullptr;
    TRadioGroup* formatGroup_;
    QLabel* qualityLabel_ = nullptr;
    QSpinBox* qualitySpin_ = nullptr;
    QSpinBox* smoothSpin_ = nullptr;
    QLabel* smoothLabel_ = nullptr;
    QLabel* compressionLabel_ = nullptr;
    QComboBox* compressionCombo_ = nullptr;
    QCheckBox* pngInterlaced_ = nullptr;
};

}  // namespace pixmerge
