#include "converter/more_options_panel.h"

#include "converter/multi_image.h"
#include "converter/offered_options.h"
#include "widgets/controls.h"
#include "widgets/radio_group.h"

#include <cstddef>
#include <initializer_list>

namespace pixmerge {

TMoreOptionsPanel::TMoreOptionsPanel(QWidget* mainPanel, TPMultiImage& viewer)
    : viewer_(viewer),
      saveResolutions_(OfferedOptions(kSaveResolutionNames)),
      displayResolutions_(OfferedOptions(kLoadResolutionNames)) {
    ditherGroup_ = GroupBox(mainPanel, "LMDGroupBox1", "  Display DITHER ", QRect(600, 16, 124, 53));
    ditherBox_ = CheckBox(ditherGroup_, "CheckBox1", "Dither On/Off", QRect(20, 22, 90, 17));
    saveResolutionGroup_ = RadioGroup(mainPanel, "lmd_rgSaveResolution", " Save resolution ",
                                      CaptionsOf(saveResolutions_), 1, QRect(600, 72, 145, 109));
    saveResolutionGroup_->SetItemIndex(IndexOf(saveResolutions_, TSaveResolution::sAutoMatic));
    displayResolutionGroup_ = RadioGroup(mainPanel, "lmd_rgDisplayResolution", " Display resolution ",
                                         CaptionsOf(displayResolutions_), 1, QRect(600, 182, 145, 109));
    displayResolutionGroup_->SetItemIndex(IndexOf(displayResolutions_, TLoadResolution::lAutoMatic));
    SetShown(false);

    connect(ditherBox_, &QCheckBox::clicked, this, &TMoreOptionsPanel::DitherClick);
    connect(saveResolutionGroup_, &TRadioGroup::clicked, this, &TMoreOptionsPanel::SaveRes);
    connect(displayResolutionGroup_, &TRadioGroup::clicked, this, &TMoreOptionsPanel::ResClick);
}

void TMoreOptionsPanel::SetShown(bool shown) {
    for (QWidget* group :
         std::initializer_list<QWidget*>{ditherGroup_, saveResolutionGroup_, displayResolutionGroup_})
        group->setVisible(shown);
}

void TMoreOptionsPanel::DitherClick() {
    viewer_.SetImageDither(ditherBox_->isChecked());
}

void TMoreOptionsPanel::SaveRes() {
    viewer_.SetImageWriteRes(saveResolutions_[std::size_t(saveResolutionGroup_->ItemIndex())].value);
}

void TMoreOptionsPanel::ResClick() {
    viewer_.SetImageReadRes(displayResolutions_[std::size_t(displayResolutionGroup_->ItemIndex())].value);
}

}  // namespace pixmerge
