/*
 * The main window: a menu bar, three picture panes (main, overlay, blended), six knob-and-slider
 * adjustment groups and option controls, all wired to one imager whose core renders the blended
 * picture. The main and overlay pictures are held as shared pointers that the imager core and its
 * alpha-blend option share, so loading a file replaces the pointer, shares it again and reapplies
 * the blend amount. The constructor builds every widget before the state keepers that read and
 * write them, then runs FormCreate and restores the saved state from one reading of the settings
 * file. Window activation resets the selectors unless the user returns from another program.
 */
#include "app/main_window.h"

#include "app/about_box.h"
#include "app/application.h"
#include "app/picture_dialogs.h"
#include "app/wallpaper.h"
#include "artwork/artwork.h"
#include "codecs/image_file.h"
#include "converter/converter_window.h"
#include "imager/bitmap_image.h"
#include "imager/draw_style.h"
#include "imager/imager.h"
#include "platform/component_state.h"
#include "platform/desktop_folders.h"
#include "platform/dialogs.h"
#include "platform/form_state.h"
#include "platform/form_state_saver.h"
#include "platform/profile_file.h"
#include "platform/url_opener.h"
#include "widgets/controls.h"
#include "widgets/file_drop.h"
#include "widgets/fonts.h"
#include "widgets/knob.h"
#include "widgets/labels.h"
#include "widgets/panels.h"
#include "widgets/side_bar_menu.h"
#include "widgets/switch_slider.h"

#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QMenuBar>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QSplitter>
#include <QWheelEvent>
#include <QWindow>

namespace pixmerge {
namespace {

// Where each selector sits in its group box.
const QRect kSelectorPlace(16, 23, 180, 22);

// A string_view need not end in a null, so the length is passed explicitly; the bytes are read as
// UTF-8.
QString Text(std::string_view text) {
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

// A column of the draw-style table, in its order.
QStringList DrawStyleTexts(std::string_view TDrawStyleName::*column) {
    // The column is chosen by a pointer to member; the list keeps the table's row order, so a list
    // index is a row of kDrawStyleNames.
    QStringList texts;
    for (const TDrawStyleName& row : kDrawStyleNames)
        texts << Text(row.*column);
    return texts;
}

using TOperation = void (TQEV_Pixmerge_Main::*)();

// Panes are made with an empty QRect and sized later by fixed sizes.
QWidget* Child(QWidget* parent, const char* name, QRect geometry) {
    auto* widget = new QWidget(parent);
    widget->setObjectName(name);
    widget->setGeometry(geometry);
    return widget;
}

// A menu entry; the hint shows as its tool tip and status tip, the shortcut beside the caption.
QAction* MenuEntry(QMenu* menu, const char* name, const QString& caption, const QString& hint = {},
                   const QKeySequence& shortcut = {}) {
    // An empty key sequence leaves the entry without a shortcut.
    QAction* action = menu->addAction(caption);
    action->setObjectName(name);
    action->setShortcut(shortcut);
    // Tips are set only for a non-empty hint, so entries without one show no tool tip.
    if (!hint.isEmpty()) {
        action->setToolTip(hint);
        action->setStatusTip(hint);
    }
    return action;
}

void Divider(QMenu* menu, const char* name) {
    menu->addSeparator()->setObjectName(name);
}

// Shows the whole picture stretched over the view. It is scaled to the view's size once, straight from the
// picture's pixels: a full-size pixmap would cost more memory than the picture itself.
void ShowPicture(QLabel* view, const TfcBitmap& picture) {
    // Qt smooths 32-bit pixels; its scaling of 24-bit ones would take a further full-size copy.
    QImage pixels = ImageOf(picture).convertToFormat(QImage::Format_RGB32);
    // Scaled to the view's current size, ignoring the aspect ratio: a 640x480 picture in a 328x100
    // view is squeezed to fit exactly.
    view->setPixmap(QPixmap::fromImage(
        std::move(pixels).scaled(view->size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation)));
}

// The geometry must be set before ShowPicture, which scales to the view's size.
QLabel* PictureView(QWidget* parent, const char* name, const TfcBitmap& picture, const QRect& geometry) {
    auto* view = new QLabel(parent);
    view->setObjectName(name);
    view->setScaledContents(true);
    view->setGeometry(geometry);
    ShowPicture(view, picture);
    return view;
}

// Scrolls by its bars and keys only, not by the mouse wheel.
class TScrollBox : public QScrollArea {
public:
    using QScrollArea::QScrollArea;

protected:
    // The ignored event goes on to the parent widget, so the wheel never scrolls the blended
    // image.
    void wheelEvent(QWheelEvent* event) override { event->ignore(); }
};

}  // namespace

// Order matters: the menu bar comes before the client panel, which lies under it; the pictures
// before the panes that draw them; the state keepers after every widget they read or write.
TQEV_Pixmerge_Main::TQEV_Pixmerge_Main(TFullSlide& fullSlide, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint),
      fullSlide_(fullSlide) {
    setObjectName("QEV_Pixmerge_Main");
    setWindowTitle("  QEV Pixmerge  ");
    setFont(PixelFont(TTypeface::Sans, 11));
    TfcBitmap icon;
    artwork::DrawAppIcon(icon);
    setWindowIcon(QIcon(PixmapOf(icon)));

    lmdAboutDlg_Pixmerge_ = new TAboutBox(this);
    BuildMenuBar();
    // The client area lies under the menu bar.
    const int menuHeight = menuStrip_->height();
    // The fixed height adds the menu bar to 546 client pixels: a 24-pixel menu bar gives 692x570.
    setFixedSize(692, 546 + menuHeight);
    menuStrip_->setGeometry(0, 0, 692, menuHeight);
    // FormCreate later stretches the panel over the whole client area below the menu bar.
    lbpImageAdjustmentsMain_ = TexturedPanel(this, "lbpImageAdjustmentsMain", QRect(0, menuHeight, 692, 537));

    // Both pictures must hold pixels before BuildImagePanes, which draws them into their views.
    mainPicture_->Assign(&artwork::MainSamplePicture());
    artwork::DrawOverlaySamplePicture(*overlayPicture_);
    BuildImagePanes(lbpImageAdjustmentsMain_);
    BuildAdjustmentGroups(lbpImageAdjustmentsMain_);
    BuildOptionControls(lbpImageAdjustmentsMain_);
    ResetStyleCombos();
    // Without a focus window of ours the user is in another program; a window of ours taking the focus
    // means the user stays in this one.
    connect(qGuiApp, &QGuiApplication::focusWindowChanged, this, [this](QWindow* focus) {
        // A null focus window means focus left the program; focus moving to another window of ours
        // clears the flag, while focus returning to this window leaves it for event() to read on
        // activation.
        if (!focus)
            inAnotherProgram_ = true;
        else if (focus != windowHandle())
            inAnotherProgram_ = false;
    });
    // Centres on the primary screen's available area: with an available area of 1920x1040 at the
    // origin and a 692x570 window, the window's top-left goes to (614, 235). A restored form state
    // can move it afterwards.
    PlaceAtScreenCentre();
    BuildStateKeepers();
    // A failing step skips the rest of the start-up steps and the restore; the window opens all the same.
    try {
        FormCreate();
        // One reading of the file serves both keepers.
        const TProfileFile settings(SettingsFile());  // read once for both state keepers
        OvcFormState1_->RestoreFrom(settings);
        OvcComponentState1_->RestoreFrom(settings);
    } catch (const std::exception& error) {
        // An error box is shown and the constructor still completes, so the window opens with
        // whatever state was reached.
        ShowErrorBox(error);
    }
}

TQEV_Pixmerge_Main::~TQEV_Pixmerge_Main() = default;

QString TQEV_Pixmerge_Main::SettingsFile() {
    return SettingsFolder() + "/QEV Pixmerge.ini";
}

void TQEV_Pixmerge_Main::BuildStateKeepers() {
    // The system face colour, which the settings file records as a signed number.
    constexpr qint32 kFaceColour = qint32(0x8000000F);
    // Both keepers use the same file and the same section name, so their entries sit together.
    OvcFormState1_ = std::make_unique<TFormState>(*this, SettingsFile(), "TQEV_Pixmerge_Main", kFaceColour);
    OvcComponentState1_ = std::make_unique<TComponentState>(
        SettingsFile(), "TQEV_Pixmerge_Main",
        std::vector<TStoredProperty>{
            {"lmd_chkShrinkToFit.Checked",
             {"False", "True"},
             [this] { return int(lmd_chkShrinkToFit_->isChecked()); },
             [this](int checked) { lmd_chkShrinkToFit_->setChecked(checked == 1); }},
            {"fciBlendedImage.DrawStyle", DrawStyleTexts(&TDrawStyleName::settingsName),
             [this] { return DrawStyleRow(fciBlendedImage_->Core().DrawStyle()); },
             [this](int row) {
                 fciBlendedImage_->Core().SetDrawStyle(kDrawStyleNames[std::size_t(row)].style);
             }}});
    // After a restore the blend is rerun and the layout redone, so the restored draw style and
    // shrink setting take effect.
    OvcComponentState1_->OnRestoreState = [this] { OvcComponentState1RestoreState(); };
    stateSaver_ = std::make_unique<TFormStateSaver>(*this, [this] { SaveState(); });
}

void TQEV_Pixmerge_Main::OvcComponentState1RestoreState() {
    BlendImages();
    UpdateBlendedImageLayout();
}

void TQEV_Pixmerge_Main::SaveState() {
    // Writes the form state, then the component state, and saves the file once for both.
    TProfileFile settings(SettingsFile());
    OvcFormState1_->WriteTo(settings);
    OvcComponentState1_->WriteTo(settings);
    settings.Save();
}

void TQEV_Pixmerge_Main::PlaceAtScreenCentre() {
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

void TQEV_Pixmerge_Main::BuildMenuBar() {
    // AHMMainMenu1_ points at the menu bar inside the strip, which owns it.
    menuStrip_ = new TCentredMenuBar(this);
    menuStrip_->setObjectName("AHMMainMenu1Strip");
    AHMMainMenu1_ = &menuStrip_->MenuBar();
    AHMMainMenu1_->setObjectName("AHMMainMenu1");

    QMenu* pixmerge = menuStrip_->AddMenu("Pix&merge...", " Pixmerge");
    pixmerge->setObjectName("ahm_mnuPixmerge");
    connect(MenuEntry(pixmerge, "ahm_mnuPixmergeLoadMainImage", "Load &Main Image", "Load the main image.",
                      QKeySequence::Open),
            &QAction::triggered, this, &TQEV_Pixmerge_Main::LoadMainImage);
    connect(MenuEntry(pixmerge, "ahm_mnuLoadAlphaBlendingOverlay", "Load &Overlay Image",
                      "Load the overlay image to be blended with the main image...",
                      QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_O)),
            &QAction::triggered, this, &TQEV_Pixmerge_Main::LoadOverlayImage);
    Divider(pixmerge, "ahm_mnuPixmergeDash1");
    connect(MenuEntry(pixmerge, "ahm_mnuSaveBlendedImageToFile", "&Save Blended Image to File",
                      "Save the final image to file...", QKeySequence::Save),
            &QAction::triggered, this, &TQEV_Pixmerge_Main::SaveBlendedImage);
    Divider(pixmerge, "ahm_mnuPixmergeDash2");
    connect(MenuEntry(pixmerge, "ahm_mnuCopyBlendedImageToClipboard", "&Copy Blended Image to Clipboard", {},
                      QKeySequence::Copy),
            &QAction::triggered, this, &TQEV_Pixmerge_Main::CopyBlendedImage);
    connect(MenuEntry(pixmerge, "ahm_mnuWrapBlendedImageBackToMainImage",
                      "&Wrap Blended Image Back Into Main Image"),
            &QAction::triggered, this, &TQEV_Pixmerge_Main::WrapBlendedImage);
    Divider(pixmerge, "ahm_mnuPixmergeDash3");
    QAction* quit =
        MenuEntry(pixmerge, "ahm_mnuPixmergeClose", "&Quit", {}, QKeySequence(Qt::CTRL | Qt::Key_Q));
    // Ctrl+Q quits from the converter and the slide view too.
    quit->setShortcutContext(Qt::ApplicationShortcut);
    // Closing sends a Close event, which event() uses to stop a running conversion.
    connect(quit, &QAction::triggered, this, &QWidget::close);

    // A plain action on the bar itself, not a menu: one click opens the converter.
    QAction* converter = AHMMainMenu1_->addAction("Image&Converter");
    converter->setObjectName("ahm_mnuImageConverter");
    connect(converter, &QAction::triggered, this, &TQEV_Pixmerge_Main::ahm_mnuImageConverterClick);

    QMenu* help = menuStrip_->AddMenu("&Help", " Help");
    help->setObjectName("ahm_mnuHelp");
    connect(MenuEntry(help, "ahm_mnuHelpContents", "&Contents", {}, QKeySequence(Qt::Key_F1)),
            &QAction::triggered, this, &TQEV_Pixmerge_Main::ShowHelpContents);
    Divider(help, "ahm_mnuHelpDash1");
    connect(MenuEntry(help, "ahm_mnuVisitWebsite", "Visit our &website"), &QAction::triggered, this,
            &TQEV_Pixmerge_Main::VisitWebsite);
    connect(MenuEntry(help, "ahm_mnuHelpSendMail", "&Send mail to Tolvane"), &QAction::triggered, this,
            &TQEV_Pixmerge_Main::SendMail);
    Divider(help, "ahm_mnuHelpDash2");
    connect(MenuEntry(help, "ahm_mnuHelpAbout", "&About"), &QAction::triggered, this,
            [this] { lmdAboutDlg_Pixmerge_->Execute(); });
    // Called after every entry exists, so the centring accounts for all of them.
    menuStrip_->CentreEntries();
}

void TQEV_Pixmerge_Main::BuildImagePanes(QWidget* parent) {
    // Two locked one-pixel bars: 100 from the top, and 328 from the left in the top row.
    lmd_spnlImages_ = new QSplitter(Qt::Vertical, parent);
    lmd_spnlImages_->setObjectName("lmd_spnlImages");
    lmd_spnlImages_->setGeometry(16, 23, 657, 310);
    auto* topRow = new QSplitter(Qt::Horizontal);
    auto* mainPane = Child(topRow, "LMDSplitterPane2", QRect());
    auto* overlayPane = Child(topRow, "LMDSplitterPane1", QRect());
    lmd_spnlImages_->addWidget(topRow);
    auto* blendedPane = Child(lmd_spnlImages_, "LMDSplitterPane3", QRect());
    lmd_spnlImages_->addWidget(blendedPane);
    for (QSplitter* splitter : {lmd_spnlImages_, topRow}) {
        splitter->setHandleWidth(1);
        splitter->setChildrenCollapsible(false);
        // Handle 1 is the bar between a splitter's two widgets; disabling it stops it from being
        // dragged.
        splitter->handle(1)->setEnabled(false);
    }
    for (QWidget* pane : {mainPane, overlayPane, blendedPane})
        pane->setFixedSize(pane == blendedPane ? QSize(657, 209) : QSize(328, 100));

    imgMainImage_ = PictureView(mainPane, "imgMainImage", *mainPicture_, QRect(0, 0, 328, 100));
    imgOverlayImage_ =
        PictureView(overlayPane, "imgOverlayImage", *overlayPicture_, QRect(0, 0, 328, 100 - 29));
    // Mouse events pass through the view to the pane under it.
    imgOverlayImage_->setAttribute(Qt::WA_TransparentForMouseEvents);
    // A picture file dropped on a pane loads as that pane's picture.
    new TFileDropTarget(mainPane, [this](const QString& path) { LoadMainImageFrom(path); });
    new TFileDropTarget(overlayPane, [this](const QString& path) { LoadOverlayImageFrom(path); });

    // The arrows point at the picture each label names; the strip's labels are sized to their text.
    auto* labelStrip = Child(overlayPane, "LMDBackPanel1", QRect(0, 100 - 29, 328, 29));
    const std::pair<const char*, QString> stripLabels[] = {
        {"elMainImagePointer", QString(QChar(0x2190))},
        {"EsLabel2", " Main Image  "},
        {"EsLabel3", " Overlay Image  "},
        {"elOverlayImagePointer", QString(QChar(0x2191)) + " "}};
    // Paired by index with stripLabels; the last place sits 2 pixels above the strip's top.
    const QPoint stripPlaces[] = {{2, 0}, {29, 0}, {164, 1}, {292, -2}};
    for (std::size_t i = 0; i < std::size(stripLabels); ++i) {
        const bool arrow = i == 0 || i == 3;
        QLabel* label = Label3D(labelStrip, stripLabels[i].first, stripLabels[i].second,
                                QRect(stripPlaces[i], QSize()), arrow ? 21 : 16);
        // The labels start with an empty size, so each is sized here to fit its text.
        label->adjustSize();
    }

    auto* captionStrip = Child(blendedPane, "lbpBlendedImageTop", QRect(0, 0, 657, 37));
    auto* blendButton =
        ShadowButton(captionStrip, "vr_sbtnBlendImages", "Blend Images", QRect(11, 5, 116, 26));
    // The button and a double-click on the blended image both rerun the blend.
    connect(blendButton, &QPushButton::clicked, this, &TQEV_Pixmerge_Main::BlendImages);
    auto* caption = Label3D(captionStrip, "elBlendedImageCaption", " Blended Image      (Main + Overlay)",
                            QRect(138, 6, 363, 28), 19);
    caption->setAlignment(Qt::AlignCenter);
    // The arrow sits in the blanks of the caption, between its two halves.
    Label3D(captionStrip, "elBlendedImagePointer", QString(QChar(0x2193)), QRect(300, 8, 30, 23), 21);

    lmd_chkShrinkToFit_ =
        CheckBox(captionStrip, "lmd_chkShrinkToFit", "Shrink to fit ", QRect(526, 8, 111, 23));
    lmd_chkShrinkToFit_->setToolTip("Shrink the blended image so it can fit into this window.");
    ConnectClickAndChange(lmd_chkShrinkToFit_, this, &TQEV_Pixmerge_Main::UpdateBlendedImageLayout);

    auto* scrollBox = new TScrollBox(blendedPane);
    LMDScrollBox1_ = scrollBox;
    scrollBox->setObjectName("LMDScrollBox1");
    // The box fills the 172 pixels (209 - 37) of the pane below the caption strip.
    scrollBox->setGeometry(0, 37, 657, 209 - 37);
    scrollBox->setFrameShadow(QFrame::Sunken);
    scrollBox->horizontalScrollBar()->setSingleStep(10);
    scrollBox->verticalScrollBar()->setSingleStep(10);
    // The imager sits 6 pixels down in the scrolled area.
    auto* scrolled = new QWidget;
    // 606 high: the imager's 600 plus its 6-pixel offset from the top.
    scrolled->resize(800, 606);
    fciBlendedImage_ = new TfcImager(scrolled);
    fciBlendedImage_->setObjectName("fciBlendedImage");
    connect(fciBlendedImage_, &TfcImager::doubleClicked, this, &TQEV_Pixmerge_Main::BlendImages);
    const QString hint =
        "The size of the Blended Image is the same as the Main Image. Setting the Blend value to 0 will show "
        "only the Main Image, a value of 255 will show only the Overlay Image. Values in between 0-255 will "
        "show of the Main Image or the Overlay Image.";
    fciBlendedImage_->setToolTip(hint);
    TfcImagerCore& core = fciBlendedImage_->Core();
    // Stretch, with smoothing, fills the imager's bounds whatever the picture's size.
    core.SetDrawStyle(TfcImagerDrawStyle::dsStretch);
    core.SetPreProcess(true);
    core.SetSmoothStretching(true);
    core.SetAutoSize(false);
    core.SetTransparent(false);
    core.SetBounds(0, 6, 800, 600);
    // The blend amount the window was designed with; the start-up blend replaces it.
    core.BitmapOptions().AlphaBlend().SetAmount(50);
    // Handed over only after the imager is in place, so the scroll area starts with the full
    // content size.
    scrollBox->setWidget(scrolled);
}

void TQEV_Pixmerge_Main::BuildAdjustmentGroups(QWidget* parent) {
    // Both arrays follow the table's order, so index i of each matches AdjustmentGroups()[i] and
    // the enumerator of that value.
    static constexpr std::array<TOperation, 6> kApply{
        &TQEV_Pixmerge_Main::ApplyBlendAmount, &TQEV_Pixmerge_Main::ApplyContrast,
        &TQEV_Pixmerge_Main::ApplyRotation,    &TQEV_Pixmerge_Main::ApplySaturation,
        &TQEV_Pixmerge_Main::ApplySharpen,     &TQEV_Pixmerge_Main::ApplySponge};
    static constexpr std::array<TOperation, 6> kStep{
        &TQEV_Pixmerge_Main::StepBlend,    &TQEV_Pixmerge_Main::StepContrast,
        &TQEV_Pixmerge_Main::StepRotation, &TQEV_Pixmerge_Main::StepSaturation,
        &TQEV_Pixmerge_Main::StepSharpen,  &TQEV_Pixmerge_Main::StepSponge};

    for (std::size_t i = 0; i < AdjustmentGroups().size(); ++i) {
        const TAdjustmentGroup& group = AdjustmentGroups()[i];
        const QString caption = Text(group.caption);
        // Boxes 100 pixels wide with 8-pixel gaps: group 2 starts at 20 + 2 * 108 = 236.
        auto* box = GroupBox(parent, Text(group.boxName), caption, QRect(20 + int(i) * 108, 338, 100, 110));
        groupBoxes_[i] = box;

        auto* knob = new TiKnob(box);
        knob->setObjectName(Text(group.knobName));
        // Trimmed, as the table's captions carry blanks: " Blend " becomes "Blend".
        knob->setAccessibleName(caption.trimmed());
        knob->SetRange(group.knobMinimum, group.knobMaximum);
        knob->setGeometry(22, 18, 56, 56);

        auto* slider = new TiSwitchSlider(box);
        slider->setObjectName(Text(group.sliderName));
        slider->setAccessibleName(caption.trimmed());
        slider->SetLabels(Text(group.sliderLabels));
        slider->SetPosition(group.sliderInitialStep);
        slider->setGeometry(4, 74, 92, 32);
        slider->setToolTip(Text(group.sliderHint));

        // Knob moves and clicks both write the setting; slider steps only move the knob through
        // Step.
        connect(knob, &TiKnob::positionChanged, this, kApply[i]);
        connect(knob, &TiKnob::clicked, this, kApply[i]);
        connect(slider, &TiSwitchSlider::positionChanged, this, kStep[i]);
        connect(slider, &TiSwitchSlider::clicked, this, kStep[i]);
        // Stored by the same index that Group() derives from the enumerator.
        groups_[i] = {knob, slider};
    }
}

void TQEV_Pixmerge_Main::BuildOptionControls(QWidget* parent) {
    auto* wrapButton = ShadowButton(parent, "vr_sbtnWrapBlendedImageToMainImage", "Wrap Back Into Main Image",
                                    QRect(281, 455, 150, 26));
    wrapButton->setToolTip("The Main Image will be replaced by the Blended Image.");
    connect(wrapButton, &QPushButton::clicked, this, &TQEV_Pixmerge_Main::WrapBlendedImage);
    lmd_chkEmbossed_ = CheckBox(parent, "lmd_chkEmbossed", "Embossed ", QRect(36, 456, 88, 23));
    lmd_chkInverted_ = CheckBox(parent, "lmd_chkInverted", "Inverted ", QRect(160, 456, 82, 23));
    ConnectClickAndChange(lmd_chkEmbossed_, this, &TQEV_Pixmerge_Main::ApplyEmbossed);
    ConnectClickAndChange(lmd_chkInverted_, this, &TQEV_Pixmerge_Main::ApplyInverted);

    lmd_gbBitmapDrawStyle_ =
        GroupBox(parent, "lmd_gbBitmapDrawStyle", " Blended Image Draw Style ", QRect(20, 482, 208, 51));
    // The captions keep the table's row order, so ApplyDrawStyle can use the selector's index as a
    // row of kDrawStyleNames.
    lmd_cbxBitmapDrawStyle_ = Selector(lmd_gbBitmapDrawStyle_, "lmd_cbxBitmapDrawStyle",
                                       DrawStyleTexts(&TDrawStyleName::caption), kSelectorPlace);
    lmd_gbFlipImage_ = GroupBox(parent, "lmd_gbFlipImage", " Flip Image ", QRect(236, 482, 208, 51));
    lmd_cbxFlipImage_ = Selector(lmd_gbFlipImage_, "lmd_cbxFlipImage",
                                 {"Don't Flip", "Flip Horizontally", "Flip Vertically"}, kSelectorPlace);

    lmd_chkSetAsDesktopWallpaper_ = CheckBox(parent, "lmd_chkSetAsDesktopWallpaper",
                                             "Set as Desktop Wallpaper ", QRect(460, 456, 193, 23));
    lmd_chkSetAsDesktopWallpaper_->setToolTip(
        "Set as Windows Desktop wallpaper after the Blended Image has been saved...");
    // The wallpaper group is hidden in FormCreate and shown only while this box is ticked.
    ConnectClickAndChange(lmd_chkSetAsDesktopWallpaper_, this, &TQEV_Pixmerge_Main::ShowWallpaperOptions);
    lmd_gbWallpaperDisplayStyle_ =
        GroupBox(parent, "lmd_gbWallpaperDisplayStyle", " Wallpaper Display ", QRect(452, 482, 208, 51));
    lmd_gbWallpaperDisplayStyle_->setToolTip("The Desktop wallpaper display style: Center, Tile or Stretch.");
    lmd_cbxWallpaperDisplayStyle_ = Selector(lmd_gbWallpaperDisplayStyle_, "lmd_cbxWallpaperDisplayStyle",
                                             {"Center", "Tile", "Stretch"}, kSelectorPlace);
    lmd_cbxWallpaperDisplayStyle_->setToolTip(
        "Select the display mode of the Desktop wallpaper: Center, Tile or Stretch...");
    // Choices made from code are made with the signals blocked and run nothing.
    ConnectClickAndChange(lmd_cbxBitmapDrawStyle_, this, &TQEV_Pixmerge_Main::ApplyDrawStyle);
    ConnectClickAndChange(lmd_cbxFlipImage_, this, &TQEV_Pixmerge_Main::ApplyFlip);
}

void TQEV_Pixmerge_Main::FormCreate() {
    lmd_gbWallpaperDisplayStyle_->hide();
    lmdAboutDlg_Pixmerge_->SetVersion(PIXMERGE_VERSION);
    // Stretches the panel over the whole client width and the height left below the menu bar.
    lbpImageAdjustmentsMain_->setGeometry(0, AHMMainMenu1_->height(), width(),
                                          height() - AHMMainMenu1_->height());
    // BlendImages writes the blend knob's position into the options, so the Blend value the loop
    // reads back is that position, not the design-time 50.
    BlendImages();
    TfcBitmapOptions& options = fciBlendedImage_->Core().BitmapOptions();
    for (TAdjustment adjustment : {TAdjustment::Blend, TAdjustment::Contrast, TAdjustment::Saturation,
                                   TAdjustment::Sponge, TAdjustment::Sharpen, TAdjustment::Rotation})
        Group(adjustment).knob->SetPosition(ReadAdjustment(options, adjustment));

    // Lays out for the width known now; event() lays out again once the window manager's frame
    // changes the outer width.
    LayOutForOuterWidth(frameGeometry().width());

    // The open dialog starts in the first pictures folder.
    dlgOpenImage_.folder = FirstPicturesFolder();
    // The four widgets over the caption strip get the blended image's hint as their tool tip.
    for (const char* name :
         {"vr_sbtnBlendImages", "lbpBlendedImageTop", "elBlendedImageCaption", "elBlendedImagePointer"})
        findChild<QWidget*>(name)->setToolTip(fciBlendedImage_->toolTip());
    // Lets pending events run before the constructor restores the saved state.
    QCoreApplication::processEvents();
}

void TQEV_Pixmerge_Main::LayOutForOuterWidth(int outerWidth) {
    layoutOuterWidth_ = outerWidth;
    // Centres the picture splitter in the outer width less 6: an outer width of 700 puts it at
    // (700 - 657 - 6) / 2 = 18.
    lmd_spnlImages_->move((outerWidth - lmd_spnlImages_->width() - 6) / 2, lmd_spnlImages_->y());
    const QRect first = groupBoxes_[0]->geometry();
    // Six boxes plus five 8-pixel gaps take 6w + 40: with w = 100 and an outer width of 700 the
    // first box starts at 27 and the last at 567.
    const int left = (outerWidth - 6 * first.width() - 40 - 6) / 2;
    for (std::size_t k = 0; k < groupBoxes_.size(); ++k)
        groupBoxes_[k]->setGeometry(left + int(k) * (first.width() + 8), first.y(), first.width(),
                                    first.height());
    // The three lower groups line up under the first, third and fifth adjustment boxes.
    lmd_gbBitmapDrawStyle_->move(groupBoxes_[0]->x(), lmd_gbBitmapDrawStyle_->y());
    lmd_gbFlipImage_->move(groupBoxes_[2]->x(), lmd_gbFlipImage_->y());
    lmd_gbWallpaperDisplayStyle_->move(groupBoxes_[4]->x(), lmd_gbWallpaperDisplayStyle_->y());
}

void TQEV_Pixmerge_Main::ShowHelpContents() {
    Dialogs().ShowMessage(kApplicationTitle, "Online help will be available in the next release...",
                          QMessageBox::NoIcon);
}

void TQEV_Pixmerge_Main::VisitWebsite() {
    // A failure to open the address shows the message instead of an error box.
    if (!OpenUrl(QUrl(PIXMERGE_WEBSITE)))
        Dialogs().ShowMessage(
            kApplicationTitle,
            "Unable to start web browser. Make sure you have it properly set-up on your system.",
            QMessageBox::NoIcon);
}

void TQEV_Pixmerge_Main::SendMail() {
    if (!OpenUrl(QUrl(QStringLiteral("mailto:") + PIXMERGE_SUPPORT_MAIL)))
        Dialogs().ShowMessage(
            kApplicationTitle,
            "Unable to start mail client. Make sure you have it properly set-up on your system.",
            QMessageBox::NoIcon);
}

void TQEV_Pixmerge_Main::ahm_mnuImageConverterClick() {
    // Created on first use, parented to this window and sharing the slide view; later clicks show,
    // raise and activate the same converter window.
    if (!QEV_ImageConverter_Main_) QEV_ImageConverter_Main_ = new TQEV_ImageConverter_Main(this, fullSlide_);
    QEV_ImageConverter_Main_->show();
    QEV_ImageConverter_Main_->raise();
    QEV_ImageConverter_Main_->activateWindow();
}

void TQEV_Pixmerge_Main::FormActivate() {
    // The selectors are set with their signals blocked, so the imager's draw style and flip stay
    // as they are.
    ResetStyleCombos();
    UpdateBlendedImageLayout();
}

bool TQEV_Pixmerge_Main::event(QEvent* event) {
    // The window manager adds the frame only once the window is shown: the layout then
    // follows the real outer width.
    const bool frameMayHaveChanged = event->type() == QEvent::Show || event->type() == QEvent::Move ||
                                     event->type() == QEvent::WindowActivate;
    // Lays out only when the outer width differs from the last one used, so most Move events cost
    // nothing.
    if (frameMayHaveChanged && frameGeometry().width() != layoutOuterWidth_)
        LayOutForOuterWidth(frameGeometry().width());
    // Coming back from another program keeps what the selectors show; coming back from a window of
    // this program (its dialogs, message boxes, about box, converter) resets them.
    if (event->type() == QEvent::WindowActivate) {
        if (!inAnotherProgram_) FormActivate();
        // Cleared so the next activation counts as coming from this program unless focus leaves
        // the program again.
        inAnotherProgram_ = false;
    }
    // The program ends with this window: a conversion run ends too.
    if (event->type() == QEvent::Close && QEV_ImageConverter_Main_)
        QEV_ImageConverter_Main_->StopConversion();
    return QWidget::event(event);
}

void TQEV_Pixmerge_Main::BlendImages() {
    TfcImagerCore& core = fciBlendedImage_->Core();
    // The core and the alpha-blend option hold the same shared pictures as the window; a later
    // load swaps the window's pointer and shares it again.
    core.SharePicture(mainPicture_);
    core.BitmapOptions().AlphaBlend().ShareBitmap(overlayPicture_);
    ApplyBlendAmount();
}

std::optional<QString> TQEV_Pixmerge_Main::ChoosePictureFile() {
    auto path =
        Dialogs().ChooseFileToOpen("Open Bitmap File", OpenPictureFilter(), dlgOpenImage_, PicturePreview);
    // The chosen file's place is remembered, so the next open dialog starts there.
    if (path) dlgOpenImage_ = PlaceOf(*path);
    return path;
}

std::unique_ptr<TBitmap> TQEV_Pixmerge_Main::LoadPictureFile(const QString& path) {
    try {
        // A failed load shows its error and returns null; the callers then return and keep the
        // current pictures.
        return LoadImageFile(path.toStdString(), TLoadOptions{});
    } catch (const std::exception& error) {
        ShowErrorBox(error);
        return nullptr;
    }
}

void TQEV_Pixmerge_Main::LoadMainImage() {
    if (const auto path = ChoosePictureFile()) LoadMainImageFrom(*path);
}

void TQEV_Pixmerge_Main::LoadOverlayImage() {
    if (const auto path = ChoosePictureFile()) LoadOverlayImageFrom(*path);
}

void TQEV_Pixmerge_Main::LoadMainImageFrom(const QString& path) {
    const std::unique_ptr<TBitmap> picture = LoadPictureFile(path);
    if (!picture) return;
    auto loaded = std::make_shared<TfcBitmap>();
    // The loaded pixels are moved into a new TfcBitmap, so the picture the core was sharing stays
    // untouched until it is replaced.
    loaded->TakeFromBitmap(std::move(*picture));
    mainPicture_ = std::move(loaded);
    // The view is redrawn, the core shares the new picture and the blend is reapplied, so the
    // blended image follows the new main picture.
    ShowPicture(imgMainImage_, *mainPicture_);
    fciBlendedImage_->Core().SharePicture(mainPicture_);
    ApplyBlendAmount();
}

void TQEV_Pixmerge_Main::LoadOverlayImageFrom(const QString& path) {
    const std::unique_ptr<TBitmap> picture = LoadPictureFile(path);
    if (!picture) return;
    auto loaded = std::make_shared<TfcBitmap>();
    loaded->TakeFromBitmap(std::move(*picture));
    overlayPicture_ = std::move(loaded);
    ShowPicture(imgOverlayImage_, *overlayPicture_);
    // The new overlay goes to the alpha-blend option, where the blend amount written next mixes it
    // in.
    fciBlendedImage_->Core().BitmapOptions().AlphaBlend().ShareBitmap(overlayPicture_);
    ApplyBlendAmount();
}

void TQEV_Pixmerge_Main::CopyBlendedImage() {
    // copy() gives the clipboard its own pixel data.
    QGuiApplication::clipboard()->setImage(ImageOf(fciBlendedImage_->Core().WorkBitmap()).copy());
}

void TQEV_Pixmerge_Main::WrapBlendedImage() {
    CopyBlendedImage();
    auto wrapped = std::make_shared<TfcBitmap>();
    // The blended image goes through the clipboard and is read back from it; when the clipboard
    // gives no image the message shows and the main picture stays.
    if (!LoadFromImage(QGuiApplication::clipboard()->image(), *wrapped)) {
        Dialogs().ShowMessage(kApplicationTitle, "No bitmap image has been copied to the Clipboard...",
                              QMessageBox::NoIcon);
        return;
    }
    mainPicture_ = std::move(wrapped);
    ShowPicture(imgMainImage_, *mainPicture_);
}

void TQEV_Pixmerge_Main::SaveBlendedImage() {
    // Saves with the default extension bmp, starting at the last save place.
    const auto path = Dialogs().ChooseFileToSave(QString(), SavePictureFilter(), "bmp", dlgSaveImage_);
    if (!path) return;
    dlgSaveImage_ = PlaceOf(*path);
    try {
        // A failed save shows its error and returns before any wallpaper is set.
        SavePictureFile(*path, fciBlendedImage_->Core().WorkBitmap());
    } catch (const std::exception& error) {
        ShowErrorBox(error);
        return;
    }
    if (!lmd_chkSetAsDesktopWallpaper_->isChecked()) return;
    // The wallpaper gets an absolute path even when the dialog returned a relative one.
    const QString file = QFileInfo(*path).absoluteFilePath();
    // The index follows the selector's order Center, Tile, Stretch; any other index sets nothing.
    switch (lmd_cbxWallpaperDisplayStyle_->currentIndex()) {
        case 0: SetCenteredWallpaper(file); break;
        case 1: SetTiledWallpaper(file); break;
        case 2: SetStretchedWallpaper(file); break;
        default: break;
    }
}

void TQEV_Pixmerge_Main::UpdateBlendedImageLayout() {
    const bool shrink = lmd_chkShrinkToFit_->isChecked();
    // Shrunk, the scrolled area follows the scroll box and nothing scrolls.
    LMDScrollBox1_->setWidgetResizable(shrink);
    // Unshrunk, the content is 800x600; shrunk, it takes the scroll box's largest viewport size.
    // In both cases the imager moves to the top, dropping the 6-pixel offset it was built with.
    const QSize size = shrink ? LMDScrollBox1_->maximumViewportSize() : QSize(800, 600);
    LMDScrollBox1_->widget()->resize(size);
    fciBlendedImage_->Core().SetBounds(0, 0, size.width(), size.height());
}

TQEV_Pixmerge_Main::TGroupControls& TQEV_Pixmerge_Main::Group(TAdjustment adjustment) {
    // The enumerator's value indexes groups_, filled in table order.
    return groups_[static_cast<std::size_t>(adjustment)];
}

void TQEV_Pixmerge_Main::ApplyBlendAmount() {
    WriteAdjustment(fciBlendedImage_->Core().BitmapOptions(), TAdjustment::Blend,
                    TruncatedPosition(Group(TAdjustment::Blend).knob->Position()));
    // Only lets pending events run; unlike ApplyKnob it repaints nothing itself.
    QCoreApplication::processEvents();
}

void TQEV_Pixmerge_Main::ApplyKnob(TAdjustment adjustment) {
    WriteAdjustment(fciBlendedImage_->Core().BitmapOptions(), adjustment,
                    TruncatedPosition(Group(adjustment).knob->Position()));
    QCoreApplication::processEvents();
    // Repaints at once so the imager shows the new setting while the knob is still moving.
    fciBlendedImage_->repaint();
}

void TQEV_Pixmerge_Main::ApplyContrast() {
    ApplyKnob(TAdjustment::Contrast);
}
void TQEV_Pixmerge_Main::ApplyRotation() {
    ApplyKnob(TAdjustment::Rotation);
}
void TQEV_Pixmerge_Main::ApplySaturation() {
    ApplyKnob(TAdjustment::Saturation);
}
void TQEV_Pixmerge_Main::ApplySharpen() {
    ApplyKnob(TAdjustment::Sharpen);
}
void TQEV_Pixmerge_Main::ApplySponge() {
    ApplyKnob(TAdjustment::Sponge);
}

void TQEV_Pixmerge_Main::Step(TAdjustment adjustment) {
    TGroupControls& group = Group(adjustment);
    // A step without a value, such as Rotation's J, leaves the knob where it is.
    if (const auto value = StepKnobValue(adjustment, group.slider->Position()))
        group.knob->SetPosition(*value);
}

void TQEV_Pixmerge_Main::StepBlend() {
    Step(TAdjustment::Blend);
}
void TQEV_Pixmerge_Main::StepContrast() {
    Step(TAdjustment::Contrast);
}
void TQEV_Pixmerge_Main::StepRotation() {
    Step(TAdjustment::Rotation);
}
void TQEV_Pixmerge_Main::StepSaturation() {
    Step(TAdjustment::Saturation);
}
void TQEV_Pixmerge_Main::StepSharpen() {
    Step(TAdjustment::Sharpen);
}
void TQEV_Pixmerge_Main::StepSponge() {
    Step(TAdjustment::Sponge);
}

void TQEV_Pixmerge_Main::ApplyEmbossed() {
    fciBlendedImage_->Core().BitmapOptions().SetEmbossed(lmd_chkEmbossed_->isChecked());
    fciBlendedImage_->repaint();
}

void TQEV_Pixmerge_Main::ApplyInverted() {
    fciBlendedImage_->Core().BitmapOptions().SetInverted(lmd_chkInverted_->isChecked());
    fciBlendedImage_->repaint();
}

void TQEV_Pixmerge_Main::ApplyDrawStyle() {
    const int index = lmd_cbxBitmapDrawStyle_->currentIndex();
    // An empty selector gives -1, which the range check skips.
    if (index >= 0 && index < int(kDrawStyleNames.size()))
        fciBlendedImage_->Core().SetDrawStyle(kDrawStyleNames[std::size_t(index)].style);
}

void TQEV_Pixmerge_Main::ApplyFlip() {
    const int index = lmd_cbxFlipImage_->currentIndex();
    if (index < 0) return;
    TfcBitmapOptions& options = fciBlendedImage_->Core().BitmapOptions();
    // Index 0 clears both flips, 1 sets only the horizontal flip, 2 only the vertical one.
    options.SetHorizontallyFlipped(index == 1);
    options.SetVerticallyFlipped(index == 2);
}

void TQEV_Pixmerge_Main::ResetStyleCombos() {
    // The blockers end at the close of the function, so no handler runs for these index changes.
    const QSignalBlocker drawStyle(lmd_cbxBitmapDrawStyle_);
    const QSignalBlocker flip(lmd_cbxFlipImage_);
    const QSignalBlocker wallpaper(lmd_cbxWallpaperDisplayStyle_);
    lmd_cbxBitmapDrawStyle_->setCurrentIndex(DrawStyleRow(TfcImagerDrawStyle::dsNormal));
    lmd_cbxFlipImage_->setCurrentIndex(0);
    lmd_cbxWallpaperDisplayStyle_->setCurrentIndex(0);
}

void TQEV_Pixmerge_Main::ShowWallpaperOptions() {
    // The wallpaper group follows the check box on every click or change.
    lmd_gbWallpaperDisplayStyle_->setVisible(lmd_chkSetAsDesktopWallpaper_->isChecked());
}

}  // namespace pixmerge
