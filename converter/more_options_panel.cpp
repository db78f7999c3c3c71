/*
 * Builds the dither check box and the save and display resolution groups on the main panel, starts
 * both groups on their automatic option, and passes each user change to the viewer before raising
 * changed(). Changed() describes every choice that differs from the start, and Right() gives the
 * first x past the panel's groups. The offered option lists are kept as members because each
 * group's item index indexes them directly.
 */
#include "converter/more_options_panel.h"

#include "converter/multi_image.h"
#include "converter/offered_options.h"
#include "widgets/controls.h"
#include "widgets/radio_group.h"

#include <QRadioButton>

#include <algorithm>
#include <cstddef>
#include <initializer_list>

namespace pixmerge {
namespace {

// "Save resolution: 8 bit (256 colors)" while the group's choice is not its starting one.
void AddWhenChanged(QStringList& changed, const TRadioGroup& group, int startIndex) {
    // With no choice (-1) there is no button to read text from, so nothing is added. Trimming the
    // title turns " Save resolution " into "Save resolution".
    if (group.ItemIndex() == startIndex || group.ItemIndex() < 0) return;
    changed << group.title().trimmed() + ": " + group.Button(group.ItemIndex())->text();
}

}  // namespace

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
    // One column, as wide as the wider group needs.
    const int columnWidth = std::max({saveResolutionGroup_->width(), saveResolutionGroup_->ItemsWidth(),
                                      displayResolutionGroup_->ItemsWidth()});
    for (TRadioGroup* group : {saveResolutionGroup_, displayResolutionGroup_})
        group->resize(columnWidth, group->height());
    // The panel starts hidden until a caller shows it.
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

// Qt's geometry().right() is x + width − 1. A group at x 600 with width 145 gives 744, so the
// result is 745.
int TMoreOptionsPanel::Right() const {
    return std::max({ditherGroup_->geometry().right(), saveResolutionGroup_->geometry().right(),
                     displayResolutionGroup_->geometry().right()}) +
           1;
}

QStringList TMoreOptionsPanel::Changed() const {
    QStringList changed;
    // Each group's start index is the position of its automatic option, as set in the constructor.
    AddWhenChanged(changed, *saveResolutionGroup_, IndexOf(saveResolutions_, TSaveResolution::sAutoMatic));
    AddWhenChanged(changed, *displayResolutionGroup_,
                   IndexOf(displayResolutions_, TLoadResolution::lAutoMatic));
    if (ditherBox_->isChecked()) changed << "Dither on";
    return changed;
}

void TMoreOptionsPanel::DitherClick() {
    viewer_.SetImageDither(ditherBox_->isChecked());
    emit changed();
}

void TMoreOptionsPanel::SaveRes() {
    // The item index is cast and used to index the list whose captions built the group, so this
    // assumes a choice exists when clicked fires.
    viewer_.SetImageWriteRes(saveResolutions_[std::size_t(saveResolutionGroup_->ItemIndex())].value);
    emit changed();
}

void TMoreOptionsPanel::ResClick() {
    viewer_.SetImageReadRes(displayResolutions_[std::size_t(displayResolutionGroup_->ItemIndex())].value);
    emit changed();
}

}  // namespace pixmerge
