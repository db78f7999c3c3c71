#pragma once
// The options that lie beyond the window's designed right edge, shown only
// while "More »" widens the window: dithering, and the save and display
// resolutions (the colour depth a file is written with, and the one a picture
// is reduced to when it is loaded), each handed to the viewer when chosen.
// Both resolutions start at Automatic, dithering off.

#include "codecs/option_names.h"

#include <QObject>

#include <vector>

class QCheckBox;
class QWidget;

namespace pixmerge {

class TPMultiImage;
class TRadioGroup;

class TMoreOptionsPanel : public QObject {
public:
    // Hidden: out of sight, and out of the keyboard's and screen readers' reach.
    TMoreOptionsPanel(QWidget* mainPanel, TPMultiImage& viewer);

    void SetShown(bool shown);

private:
    void DitherClick();
    void SaveRes();
    void ResClick();

    TPMultiImage& viewer_;
    std::vector<TOptionName<TSaveResolution>> saveResolutions_;
    std::vector<TOptionName<TLoadResolution>> displayResolutions_;
    QWidget* ditherGroup_;
    QCheckBox* ditherBox_;
    TRadioGroup* saveResolutionGroup_;
    TRadioGroup* displayResolutionGroup_;
};

}  // namespace pixmerge
