/*
 * Builds the target format group from the format table, plus the JPEG, PNG and TIFF save options,
 * and passes each option's value to the viewer as the user changes it. The constructor makes the
 * group, disabled and with no choice. BuildOptions must run before ShowOptions or any handler,
 * because it sets the viewer pointer and creates the controls they use. The chosen item's index
 * maps to a format through ConvertToFormat, and kFormatItems maps that format to its caption and
 * to the options shown while it is chosen.
 */
#include "converter/format_panel.h"

#include "converter/conversion_plan.h"
#include "converter/multi_image.h"
#include "converter/offered_options.h"
#include "widgets/controls.h"
#include "widgets/radio_group.h"

#include <QLabel>

#include <algorithm>
#include <array>
#include <initializer_list>
#include <stdexcept>

namespace pixmerge {
namespace {

// One table row; in the caption, "&" comes before the item's shortcut letter.
struct TFormatItem {
    TImageFileFormat format;
    const char* caption;     // the format group's item
    TFormatOptions options;  // shown while the format is chosen
};

// The group's item order comes from ImageFileFormats(), not from this table's order. Every format
// that list holds needs a row here, or ItemOf throws.
constexpr std::array<TFormatItem, 7> kFormatItems{{
    {TImageFileFormat::Jpeg, "&JPG Image", TFormatOptions::JpegFactors},
    {TImageFileFormat::Bmp, "&BMP Image", TFormatOptions::Wallpaper},
    {TImageFileFormat::Pcx, "&PCX Image", TFormatOptions::None},
    {TImageFileFormat::Png, "P&NG Image", TFormatOptions::PngInterlacing},
    {TImageFileFormat::Tga, "T&GA Image", TFormatOptions::None},
    {TImageFileFormat::Tiff, "&TIF Image", TFormatOptions::TiffCompression},
    {TImageFileFormat::Eps, "&EPS Image", TFormatOptions::None},
}};

// Looks up the row by its format field through a projection. A format with no row throws
// std::logic_error instead of falling back to a default.
const TFormatItem& ItemOf(TImageFileFormat format) {
    const auto* item = std::ranges::find(kFormatItems, format, &TFormatItem::format);
    if (item == kFormatItems.end()) throw std::logic_error("The converter offers no item for a format.");
    return *item;
}

}  // namespace

// Items are added in ImageFileFormats() order, so item i is that list's i-th format, and
// ChosenFormat relies on this through ConvertToFormat.
TFormatPanel::TFormatPanel(QWidget* mainPanel) {
    QStringList items;
    for (const TImageFileFormatInfo& format : ImageFileFormats())
        items << ItemOf(format.format).caption;
    formatGroup_ = RadioGroup(mainPanel, "lmd_rgConvertTo", " Convert to Image Format ", items, 3,
                              QRect(162, 4, 273, 87));
    formatGroup_->setEnabled(false);
}

// The viewer is stored first, since every handler connected below writes to it. The initial values
// are set before the connections, so setting up the spins and combo sends nothing to the viewer.
void TFormatPanel::BuildOptions(QWidget* saveAsGroup, TPMultiImage& viewer) {
    viewer_ = &viewer;
    QWidget* group = saveAsGroup;
    qualityLabel_ = PlainLabel(group, "QualityLabel", "Jpeg Save Quality ", QRect(30, 30, 91, 14));
    qualitySpin_ = SpinBox(group, "QualitySpin", 0, 100, QRect(52, 46, 49, 24));
    qualitySpin_->setValue(25);
    qualitySpin_->setAccessibleName("Jpeg Save Quality");
    qualitySpin_->setToolTip("0 to 100 for jpeg saving quality");
    smoothSpin_ = SpinBox(group, "SmoothSpin", 0, 100, QRect(52, 71, 49, 24));
    smoothSpin_->setAccessibleName("Jpeg Save Smooth");
    smoothSpin_->setToolTip("0 to 100 for jpeg smoothing quality");
    smoothLabel_ = PlainLabel(group, "SmoothLabel", "Jpeg Save Smooth", QRect(31, 96, 90, 14));
    compressionLabel_ = PlainLabel(group, "Label3", "Tif Compression", QRect(28, 44, 103, 14));
    // QStringList::value gives an empty string when IndexOf finds no offered option matching the
    // viewer's compression, so the combo then starts with empty text.
    const auto compressions = OfferedOptions(kTiffCompressionNames);
    const QStringList captions = CaptionsOf(compressions);
    // Showing the viewer's own compression, NONE.
    compressionCombo_ =
        EditableCombo(group, "TiffCombo", captions,
                      captions.value(IndexOf(compressions, viewer.TifSaveCompress())), QRect(40, 59, 79, 22));
    compressionCombo_->setAccessibleName("Tif Compression");
    pngInterlaced_ = CheckBox(group, "CheckBox2", "Save PNG Interlaced ", QRect(17, 61, 122, 17));
    // Every option stays hidden until a format is chosen and ShowOptions is called with its
    // options.
    ShowOptions(TFormatOptions::None);

    connect(qualitySpin_, &QSpinBox::valueChanged, this, &TFormatPanel::QualitySpinChange);
    connect(smoothSpin_, &QSpinBox::valueChanged, this, &TFormatPanel::SmoothSpinChange);
    // A check box's click comes from the user only.
    connect(pngInterlaced_, &QCheckBox::clicked, this, &TFormatPanel::CheckBox2Click);
    // editTextChanged fires on each edit, typed or chosen, and TiffComboChange ignores text that
    // is not a full caption.
    connect(compressionCombo_, &QComboBox::editTextChanged, this, &TFormatPanel::TiffComboChange);
}

// The group reports -1 while no item is chosen.
bool TFormatPanel::Chosen() const {
    return formatGroup_->ItemIndex() != -1;
}

TImageFileFormat TFormatPanel::ChosenFormat() const {
    return ConvertToFormat(formatGroup_->ItemIndex());
}

TFormatOptions TFormatPanel::ChosenOptions() const {
    // Chosen is checked first because ChosenFormat throws when nothing is chosen.
    return Chosen() ? ItemOf(ChosenFormat()).options : TFormatOptions::None;
}

void TFormatPanel::ClearChoice() {
    formatGroup_->SetItemIndex(-1);
}

// None and Wallpaper hide every control here, because the wallpaper choice lives outside this
// panel.
void TFormatPanel::ShowOptions(TFormatOptions options) {
    for (QWidget* factor :
         std::initializer_list<QWidget*>{qualityLabel_, smoothLabel_, qualitySpin_, smoothSpin_})
        factor->setVisible(options == TFormatOptions::JpegFactors);
    pngInterlaced_->setVisible(options == TFormatOptions::PngInterlacing);
    compressionLabel_->setVisible(options == TFormatOptions::TiffCompression);
    compressionCombo_->setVisible(options == TFormatOptions::TiffCompression);
}

// setValue raises valueChanged when the value differs, so the handlers write the same values back
// to the viewer.
void TFormatPanel::ShowViewerJpegFactors() {
    qualitySpin_->setValue(viewer_->JPegSaveQuality());
    smoothSpin_->setValue(viewer_->JPegSaveSmooth());
}

void TFormatPanel::QualitySpinChange() {
    viewer_->SetJPegSaveQuality(qualitySpin_->value());
}

void TFormatPanel::SmoothSpinChange() {
    viewer_->SetJPegSaveSmooth(smoothSpin_->value());
}

void TFormatPanel::CheckBox2Click() {
    viewer_->SetPNGInterLaced(pngInterlaced_->isChecked());
}

// Takes the first offered option whose caption equals the text exactly. Partly typed or unknown
// text leaves the viewer's compression unchanged.
void TFormatPanel::TiffComboChange() {
    const QString text = compressionCombo_->currentText();
    for (const TOptionName<TTiffCompression>& compression : OfferedOptions(kTiffCompressionNames))
        if (text == CaptionOf(compression)) {
            viewer_->SetTifSaveCompress(compression.value);
            return;
        }
}

}  // namespace pixmerge
