#pragma once
// The options that lie beyond the window's designed right edge, shown only
// while "More »" widens the window: dithering, and the save and display
// resolutions (the colour depth a file is written with, and the one a picture
// is reduced to when it is loaded), each handed to the viewer when chosen.
// Both resolutions start at Automatic, dithering off; a choice keeps applying
// while the options are hidden, so the panel tells which differ from those.

#include "codecs/option_names.h"

#include <QObject>
#include <QStringList>

#include <vector>

class QCheckBox;
class QWidget;

namespace pixmerge {

class TPMultiImage;
class TRadioGroup;

class TMoreOptionsPanel : public QObject {
    Q_OBJECT

public:
    // Hidden: out of sight, and out of the keyboard's and screen readers' reach. The resolution groups
    // are widened, when their items need it, to show every item whole.
    TMoreOptionsPanel(QWidget* mainPanel, TPMultiImage& viewer);

    void SetShown(bool shown);
    // The right edge of the options' column, in the main panel.
    int Right() const;
    // Each option that differs from its start, as "Save resolution: 8 bit (256 colors)" or "Dither on".
    QStringList Changed() const;

signals:
    // A user changed an option.
    void changed();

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
