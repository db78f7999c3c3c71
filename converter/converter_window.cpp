#include "converter/converter_window.h"

#include "artwork/artwork.h"
#include "converter/file_lists.h"
#include "converter/full_slide.h"
#include "converter/multi_image.h"
#include "imager/bitmap_image.h"
#include "platform/desktop_folders.h"
#include "platform/desktop_wallpaper.h"
#include "platform/dialogs.h"
#include "platform/form_state.h"
#include "platform/registry_store.h"
#include "widgets/colours.h"
#include "widgets/controls.h"
#include "widgets/fonts.h"
#include "widgets/labels.h"
#include "widgets/panels.h"
#include "widgets/radio_group.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QFrame>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QProgressBar>
#include <QScreen>

#include <algorithm>
#include <array>
#include <utility>

namespace pixmerge {
namespace {

// The designed client area; widened, the column of hidden options shows as well.
constexpr int kClientWidth = 592;
constexpr int kClientHeight = 448;
constexpr int kWidenedClientWidth = 752;
constexpr int kTopPanelHeight = 40;
constexpr int kStatusBarHeight = 19;

const QString kFileMask = QStringLiteral("*.JPG;*.PCX;*.BMP;*.PNG;*.TIF;*.TGA;*.EPS");
const QColor kSourceListColour(0xF0, 0xFB, 0xFF);
const QColor kTargetListColour(0xC0, 0xDC, 0xC0);

// Display resolution items in order, and save resolution items in order.
constexpr std::array kReadResolutions{TLoadResolution::lMonoChrome, TLoadResolution::lColorVga,
                                      TLoadResolution::lColor16,    TLoadResolution::lColor256,
                                      TLoadResolution::lColorTrue,  TLoadResolution::lAutoMatic};
constexpr std::array kWriteResolutions{TSaveResolution::sColorVga, TSaveResolution::sColor16,
                                       TSaveResolution::sColor256, TSaveResolution::sColorTrue,
                                       TSaveResolution::sJpegGray, TSaveResolution::sAutoMatic};
const std::array<std::pair<QString, TTiffCompression>, 5> kTiffCompressions{{
    {"NONE", TTiffCompression::sNONE},
    {"CCITT", TTiffCompression::sCCITT},
    {"FAXCCITT3", TTiffCompression::sFAXCCITT3},
    {"FAXCCITT4", TTiffCompression::sFAXCCITT4},
    {"PACKBITS", TTiffCompression::sPACKBITS},
}};

enum TFormat { Jpeg, Bmp, Pcx, Png, Tga, Tiff, Eps };

// The hourglass for as long as it lives.
class TWaitCursor {
public:
    TWaitCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~TWaitCursor() { QGuiApplication::restoreOverrideCursor(); }
    TWaitCursor(const TWaitCursor&) = delete;
    TWaitCursor& operator=(const TWaitCursor&) = delete;
};

// While a run lasts: Esc cancels it and is taken, other input to the windows is dropped (an error box of the
// run takes its input as usual), and the application's request to quit is noted (its event loop ends only
// after the run).
class TRunInputGuard : public QObject {
public:
    TRunInputGuard(bool& cancelled, bool& quitRequested)
        : cancelled_(cancelled), quitRequested_(quitRequested) {
        QCoreApplication::instance()->installEventFilter(this);
    }
    ~TRunInputGuard() override { QCoreApplication::instance()->removeEventFilter(this); }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        const QEvent::Type type = event->type();
        if (type == QEvent::Quit) quitRequested_ = true;
        if (QApplication::activeModalWidget()) return false;
        if (type == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape)
            cancelled_ = true;
        return std::ranges::find(kUserInput, type) != kUserInput.end();
    }

    static constexpr std::array kUserInput{QEvent::KeyPress,
                                           QEvent::KeyRelease,
                                           QEvent::ShortcutOverride,
                                           QEvent::MouseButtonPress,
                                           QEvent::MouseButtonRelease,
                                           QEvent::MouseButtonDblClick,
                                           QEvent::Wheel};

private:
    bool& cancelled_;
    bool& quitRequested_;
};

// Lets pending messages run, so that the window repaints; user input waits.
void RunPendingMessages() {
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

// The windows' dark woven background, drawn once (an image: a pixmap may not outlive the application).
QPixmap PanelTexture() {
    static const QImage texture = [] {
        TfcBitmap bitmap;
        artwork::DrawPanelTexture(bitmap);
        return ImageOf(bitmap).copy();
    }();
    return QPixmap::fromImage(texture);
}

QWidget* Panel(QWidget* parent, const char* name, QRect geometry, const QPixmap& texture) {
    auto* panel = new TBevelPanel(parent);
    panel->setObjectName(name);
    panel->setGeometry(geometry);
    SetTexture(panel, texture);
    return panel;
}

QLabel* PlainLabel(QWidget* parent, const char* name, const QString& text, QRect geometry) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setGeometry(geometry);
    label->setFont(PixelFont(TTypeface::Sans, 11));
    SetTextColour(label, kAqua);
    label->adjustSize();  // the substitute type runs wider than the designed width
    return label;
}

template <class List>
List* ListIn(QWidget* parent, List* list, const char* name, const QString& accessibleName, QRect geometry,
             const QColor& colour) {
    list->setObjectName(name);
    list->setAccessibleName(accessibleName);
    list->setGeometry(geometry);
    SetColour(list, QPalette::Base, colour);
    list->setParent(parent);
    return list;
}

QComboBox* EditableCombo(QWidget* parent, const char* name, const QStringList& items, const QString& text,
                         QRect geometry) {
    auto* combo = new QComboBox(parent);
    combo->setObjectName(name);
    combo->setEditable(true);
    combo->setInsertPolicy(QComboBox::NoInsert);
    combo->addItems(items);
    combo->setEditText(text);
    combo->setGeometry(geometry);
    return combo;
}

// The maker's name on a gradient from navy to aqua.
QPixmap TolvaneLogo() {
    QPixmap logo(108, 19);
    QPainter painter(&logo);
    QLinearGradient gradient(0, 0, logo.width(), 0);
    gradient.setColorAt(0, kNavy);
    gradient.setColorAt(1, kAqua);
    painter.fillRect(logo.rect(), gradient);
    painter.setFont(PixelFont(TTypeface::Sans, 14, true, true));
    painter.setPen(QColor(0, 0, 0, 140));
    painter.drawText(logo.rect().translated(1, 1), Qt::AlignCenter, "Tolvane");
    painter.setPen(Qt::white);
    painter.drawText(logo.rect(), Qt::AlignCenter, "Tolvane");
    return logo;
}

// A magnifying glass for the full-screen button.
QIcon MagnifierIcon() {
    QPixmap glass(18, 18);
    glass.fill(Qt::transparent);
    QPainter painter(&glass);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::white, 2));
    painter.drawEllipse(QRectF(2, 2, 9, 9));
    painter.setPen(QPen(Qt::white, 3, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(QPointF(11, 11), QPointF(15.5, 15.5));
    return QIcon(glass);
}

// The largest bold italic type up to pixelSize in which the text fits the width.
QFont TitleFont(const QString& text, int width, int pixelSize) {
    QFont font = PixelFont(TTypeface::Sans, pixelSize, true, true);
    while (font.pixelSize() > 8 && QFontMetrics(font).horizontalAdvance(text) > width)
        font.setPixelSize(font.pixelSize() - 1);
    return font;
}

}  // namespace

TQEV_ImageConverter_Main::TQEV_ImageConverter_Main(QWidget* owner)
    : QWidget(owner, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint) {
    setObjectName("QEV_ImageConverter_Main");
    setFont(PixelFont(TTypeface::Sans, 11));
    setFixedSize(kClientWidth, kClientHeight);
    move(344, 163);

    BuildTopPanel();
    BuildStatusBar();
    lbpMain_ = Panel(this, "lbpMain", QRect(0, 0, kClientWidth, 389), PanelTexture());
    lbpMain_->setAccessibleName("Image Converter");
    BuildSourceControls(lbpMain_);
    BuildPreviewAndGuides(lbpMain_);
    BuildTargetGroup(lbpMain_);
    BuildHiddenOptions(lbpMain_);
    ConnectHandlers();
    for (QWidget* clickable :
         std::initializer_list<QWidget*>{lbpTopPanel_, lbpMain_, lmd_lfSystem_, imgTolvane_})
        clickable->installEventFilter(this);

    constexpr qint32 kFaceColour = qint32(0x8000000F);  // the system face colour, as a signed number
    OvcFormState1_ =
        std::make_unique<TFormState>(*this, SettingsFile(), "TQEV_ImageConverter_Main", kFaceColour);
    try {
        FormCreate();
        OvcFormState1_->Restore();
    } catch (const std::exception& error) {
        ShowErrorBox(error);
    }
}

TQEV_ImageConverter_Main::~TQEV_ImageConverter_Main() {
    if (!stateSaved_) SaveState();
}

QString TQEV_ImageConverter_Main::SettingsFile() {
    return SettingsFolder() + "/Trevalo.INI";
}

void TQEV_ImageConverter_Main::BuildTopPanel() {
    lbpTopPanel_ = Panel(this, "lbpTopPanel", QRect(0, 0, kClientWidth, kTopPanelHeight), PanelTexture());
    lbpTopPanel_->setAccessibleName("Title");
    ahm_btnExit_ = ShadowButton(lbpTopPanel_, "ahm_btnExit", "E&xit", QRect(12, 9, 60, 23));
    connect(ahm_btnExit_, &QPushButton::clicked, this, &QWidget::close);
    TfcBitmap fill;
    artwork::DrawSamplePicture(fill, 202, 31);
    lmd_lfSystem_ = new TSunkenTextLabel(QString(), PixmapOf(fill), lbpTopPanel_);
    lmd_lfSystem_->setObjectName("lmd_lfSystem");
    lmd_lfSystem_->setGeometry(380, 4, 202, 31);
}

void TQEV_ImageConverter_Main::BuildStatusBar() {
    StatusBar1_ =
        Panel(this, "StatusBar1", QRect(0, kClientHeight - kStatusBarHeight, kClientWidth, kStatusBarHeight),
              PanelTexture());
    StatusBar1_->setAccessibleName("Status");
    const std::array<QRect, 2> places{QRect(0, 0, 200, kStatusBarHeight),
                                      QRect(200, 0, 50, kStatusBarHeight)};
    for (std::size_t i = 0; i < places.size(); ++i) {
        auto* panel = new QLabel(StatusBar1_);
        panel->setObjectName(QString("StatusPanel%1").arg(i + 1));
        panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        panel->setGeometry(places[i]);
        SetTextColour(panel, kAqua);
        panel->setAccessibleName(i == 0 ? "Status" : "File");
        statusPanels_[i] = panel;
    }
    ProgressBar1_ = new QProgressBar(StatusBar1_);
    ProgressBar1_->setObjectName("ProgressBar1");
    ProgressBar1_->setAccessibleName("Progress");
    ProgressBar1_->setRange(0, 100);
    ProgressBar1_->setValue(0);
    ProgressBar1_->setTextVisible(false);
    ProgressBar1_->setGeometry(202, 3, 284, 16);
    btnMoreOptions_ = ShadowButton(StatusBar1_, "btnMoreOptions", QString::fromUtf8("More \u00bb"),
                                   QRect(kClientWidth - 62, 0, 58, kStatusBarHeight));
    btnMoreOptions_->setToolTip("Show or hide the save resolution, display resolution and dither options");
    connect(btnMoreOptions_, &QPushButton::clicked, this, [this] { SetWidened(!widened_); });
}

void TQEV_ImageConverter_Main::BuildSourceControls(QWidget* parent) {
    QLabel* sourceLabel = Label3D(parent, "EsLabel1", "Source Image", QRect(10, 2, 145, 26), 16);
    SetColour(sourceLabel, QPalette::WindowText, kAqua);
    ComboBox1_ = EditableCombo(parent, "ComboBox1",
                               {"*.JPG;*.PCX;*.BMP;*.PNG;*.TIF", "*.JPG", "*.PCX", "*.BMP", "*.PNG", "*.TIF"},
                               "Select file type", QRect(8, 29, 144, 22));
    ComboBox1_->setMaxVisibleItems(15);
    ComboBox1_->setAccessibleName("Source file type");
    const QString folder = QDir::currentPath();
    FileListBox1_ = ListIn(parent, new TFileListBox(true), "FileListBox1", "Source files",
                           QRect(8, 56, 144, 165), kSourceListColour);
    FileListBox1_->SetMask(kFileMask);
    FileListBox1_->SetDirectory(folder);
    DirectoryListBox1_ = ListIn(parent, new TDirectoryListBox, "DirectoryListBox1", "Source folders",
                                QRect(8, 228, 144, 132), kSourceListColour);
    DirectoryListBox1_->SetDirectory(folder);
    DriveComboBox1_ = ListIn(parent, new TDriveComboBox, "DriveComboBox1", "Source drive",
                             QRect(8, 360, 144, 21), kSourceListColour);
    DriveComboBox1_->SetDrive(folder);

    lmd_rgConvertTo_ = RadioGroup(
        parent, "lmd_rgConvertTo", " Convert to Image Format ",
        {"&JPG Image", "&BMP Image", "&PCX Image", "P&NG Image", "T&GA Image", "&TIF Image", "&EPS Image"}, 3,
        QRect(162, 4, 273, 87));
    lmd_rgConvertTo_->setEnabled(false);
}

void TQEV_ImageConverter_Main::BuildPreviewAndGuides(QWidget* parent) {
    pnlImage_ = new TBevelPanel(parent);
    pnlImage_->setObjectName("pnlImage");
    pnlImage_->setAccessibleName("Preview");
    pnlImage_->setGeometry(162, 98, 272, 257);
    MultiImage1_ = new TPMultiImage(pnlImage_);
    MultiImage1_->setObjectName("MultiImage1");
    MultiImage1_->setAccessibleName("Preview");
    MultiImage1_->setGeometry(pnlImage_->rect().adjusted(1, 1, -1, -1));
    MultiImage1_->SetColor(pnlImage_->palette().color(QPalette::Window));
    MultiImage1_->SetScrolling(true);
    MultiImage1_->SetImageReadRes(TLoadResolution::lAutoMatic);
    MultiImage1_->SetImageWriteRes(TSaveResolution::sAutoMatic);
    MultiImage1_->SetTifSaveCompress(TTiffCompression::sNONE);
    MultiImage1_->SetTiffPage(0);
    MultiImage1_->SetTiffAppend(false);
    MultiImage1_->SetJPegSaveQuality(25);
    MultiImage1_->SetJPegSaveSmooth(5);
    MultiImage1_->SetImageDither(false);
    MultiImage1_->SetStretch(false);

    // Each arrow points from its guide to the control the step is about: the source list on the left, the
    // format group above, the Save As group on the right, and Convert below to the right.
    struct TGuide {
        const char* textName;
        const char* arrowName;
        const char* text;
        char16_t arrow;
        int arrowSize;
        TArrowSide side;
        QRect place;
    };
    const TGuide guides[] = {
        {"elStep1", "elPointerStep1", "Step 1 ", u'\u2190', 32, TArrowSide::Left, QRect(160, 138, 140, 35)},
        {"elStep2", "elPointerStep2", "Step 2 ", u'\u2191', 27, TArrowSide::Left, QRect(228, 92, 160, 35)},
        {"elStep3", "elPointerStep3", " Step 3 ", u'\u2192', 32, TArrowSide::Right, QRect(298, 194, 140, 35)},
        {"elStep4", "elPointerStep4", "Step 4 ", u'\u2198', 27, TArrowSide::Left, QRect(272, 324, 160, 35)},
    };
    for (const TGuide& guide : guides) {
        QLabel* box = StepGuide(parent, guide.textName, guide.arrowName, guide.text,
                                QString(QChar(guide.arrow)), guide.arrowSize, guide.side, guide.place);
        QLabel* pointer = parent->findChild<QLabel*>(guide.arrowName);
        pointer->setAccessibleName(QString(guide.text).trimmed() + " pointer");
        stepGuides_.insert(stepGuides_.end(), {box, pointer});
    }

    SStretch_ = CheckBox(parent, "SStretch", "Stretch Image", QRect(167, 359, 110, 20));
    ahm_btnZoomIn_ = ShadowButton(parent, "ahm_btnZoomIn", QString(), QRect(288, 359, 27, 24));
    ahm_btnZoomIn_->setIcon(MagnifierIcon());
    ahm_btnZoomIn_->setAccessibleName("Full screen");
    ahm_btnZoomIn_->setToolTip("Show the picture on the full screen");
    ahm_btnConvert_ = ShadowButton(parent, "ahm_btnConvert", "&Convert", QRect(330, 359, 104, 24));
    ahm_btnConvert_->setEnabled(false);
    imgTolvane_ = new QLabel(parent);
    imgTolvane_->setObjectName("imgTolvane");
    imgTolvane_->setAccessibleName("Tolvane");
    imgTolvane_->setScaledContents(true);
    imgTolvane_->setPixmap(TolvaneLogo());
    imgTolvane_->setGeometry(463, 362, 108, 19);
}

void TQEV_ImageConverter_Main::BuildTargetGroup(QWidget* parent) {
    lmd_gbTargetFolder_ = GroupBox(parent, "lmd_gbTargetFolder", " Save As ", QRect(436, 3, 155, 356));
    lmd_gbTargetFolder_->setEnabled(false);
    QWidget* group = lmd_gbTargetFolder_;
    QualityLabel_ = PlainLabel(group, "QualityLabel", "Jpeg Save Quality ", QRect(30, 30, 91, 14));
    QualitySpin_ = SpinBox(group, "QualitySpin", 0, 100, QRect(52, 46, 49, 24));
    QualitySpin_->setValue(25);
    QualitySpin_->setAccessibleName("Jpeg Save Quality");
    QualitySpin_->setToolTip("0 to 100 for jpeg saving quality");
    SmoothSpin_ = SpinBox(group, "SmoothSpin", 0, 100, QRect(52, 71, 49, 24));
    SmoothSpin_->setAccessibleName("Jpeg Save Smooth");
    SmoothSpin_->setToolTip("0 to 100 for jpeg smoothing quality");
    SmoothLabel_ = PlainLabel(group, "SmoothLabel", "Jpeg Save Smooth", QRect(31, 96, 90, 14));
    Label3_ = PlainLabel(group, "Label3", "Tif Compression", QRect(28, 44, 103, 14));
    TiffCombo_ = EditableCombo(group, "TiffCombo", {"NONE", "CCITT", "FAXCCITT3", "FAXCCITT4", "PACKBITS"},
                               "NONE", QRect(40, 59, 79, 22));
    TiffCombo_->setAccessibleName("Tif Compression");
    CheckBox2_ = CheckBox(group, "CheckBox2", "Save PNG Interlaced ", QRect(17, 61, 122, 17));
    lmd_chkUseAsWallpaper_ =
        CheckBox(group, "lmd_chkUseAsWallpaper", "Use as &Wallpaper", QRect(29, 63, 108, 17));
    for (QWidget* option :
         std::initializer_list<QWidget*>{QualityLabel_, QualitySpin_, SmoothSpin_, SmoothLabel_, Label3_,
                                         TiffCombo_, CheckBox2_, lmd_chkUseAsWallpaper_})
        option->hide();

    txtSaveAsFileName_ = new QLineEdit(group);
    txtSaveAsFileName_->setObjectName("txtSaveAsFileName");
    txtSaveAsFileName_->setAccessibleName("Save As File Name");
    txtSaveAsFileName_->setToolTip("The converted image will be saved as this file name...");
    txtSaveAsFileName_->setFont(PixelFont(TTypeface::Sans, 11, true));
    SetColour(txtSaveAsFileName_, QPalette::Base, kTargetListColour);
    txtSaveAsFileName_->setGeometry(9, 116, 114, 22);
    txtSaveAsFileName_->hide();
    ahm_btnUseSavedAsFileName_ =
        ShadowButton(group, "ahm_btnUseSavedAsFileName", "...", QRect(126, 118, 19, 19));
    ahm_btnUseSavedAsFileName_->setAccessibleName("Type a file name or pick a target file");
    // Under the target file list: it reads only while the list is hidden.
    Label3D(group, "EsLabel2", "Save As File Name", QRect(12, 140, 111, 19), 12);

    const QString folder = QDir::currentPath();
    FileListBox2_ = ListIn(group, new TFileListBox(false), "FileListBox2", "Target files",
                           QRect(9, 142, 137, 97), kTargetListColour);
    FileListBox2_->SetMask(kFileMask);
    FileListBox2_->SetDirectory(folder);
    lmd_rgWallpaperDisplayMode_ = RadioGroup(group, "lmd_rgWallpaperDisplayMode", " Wallpaper Display ",
                                             {"&Center", "&Tile", "&Stretch"}, 1, QRect(16, 160, 125, 77));
    // It shows over the target file list, which would read through a transparent group.
    SetTexture(lmd_rgWallpaperDisplayMode_, PanelTexture());
    lmd_rgWallpaperDisplayMode_->hide();
    DirectoryListBox2_ = ListIn(group, new TDirectoryListBox, "DirectoryListBox2", "Target folders",
                                QRect(9, 244, 137, 84), kTargetListColour);
    DirectoryListBox2_->SetDirectory(folder);
    DriveComboBox2_ = ListIn(group, new TDriveComboBox, "DriveComboBox2", "Target drive",
                             QRect(9, 329, 137, 20), kTargetListColour);
    DriveComboBox2_->SetDrive(folder);
}

void TQEV_ImageConverter_Main::BuildHiddenOptions(QWidget* parent) {
    LMDGroupBox1_ = GroupBox(parent, "LMDGroupBox1", "  Display DITHER ", QRect(600, 16, 124, 53));
    CheckBox1_ = CheckBox(LMDGroupBox1_, "CheckBox1", "Dither On/Off", QRect(20, 22, 90, 17));
    lmd_rgSaveResolution_ = RadioGroup(parent, "lmd_rgSaveResolution", " Save resolution ",
                                       {"4 bit (16 System colors)", "4 bit (16 colors)", "8 bit (256 colors)",
                                        "24 bit (true color)", "Jpeg Grayscale", "Automatic"},
                                       1, QRect(600, 72, 145, 109));
    lmd_rgSaveResolution_->SetItemIndex(5);
    lmd_rgDisplayResolution_ =
        RadioGroup(parent, "lmd_rgDisplayResolution", " Display resolution ",
                   {"1 bit (MonoChrom)", "4 bit (16 System colors)", "4 bit (16 colors)",
                    "8 bit (256 colors)", "24 bit (true color)", "Automatic"},
                   1, QRect(600, 182, 145, 109));
    lmd_rgDisplayResolution_->SetItemIndex(5);
    // Beyond the designed edge they are out of sight, and out of the keyboard's and screen readers' reach
    // until the window widens.
    for (QWidget* group : {LMDGroupBox1_, static_cast<QWidget*>(lmd_rgSaveResolution_),
                           static_cast<QWidget*>(lmd_rgDisplayResolution_)})
        group->hide();
}

void TQEV_ImageConverter_Main::ConnectHandlers() {
    using Self = TQEV_ImageConverter_Main;
    connect(DriveComboBox1_, &TDriveComboBox::changed, this, &Self::DriveComboBox1Change);
    connect(DirectoryListBox1_, &TDirectoryListBox::changed, this, &Self::DirectoryListBox1Change);
    connect(ComboBox1_, &QComboBox::editTextChanged, this, &Self::ComboBox1Change);
    connect(FileListBox1_, &TFileListBox::clicked, this, &Self::FileListBox1Change);
    connect(DriveComboBox2_, &TDriveComboBox::changed, this, &Self::DriveComboBox2Change);
    connect(DirectoryListBox2_, &TDirectoryListBox::changed, this, &Self::DirectoryListBox2Change);
    connect(FileListBox2_, &TFileListBox::changed, this, &Self::FileListBox2Change);
    connect(FileListBox2_, &TFileListBox::clicked, this, &Self::FileListBox2Change);
    connect(lmd_rgConvertTo_, &TRadioGroup::clicked, this, &Self::lmd_rgConvertToClick);
    connect(QualitySpin_, &QSpinBox::valueChanged, this, &Self::QualitySpinChange);
    connect(SmoothSpin_, &QSpinBox::valueChanged, this, &Self::SmoothSpinChange);
    // A check box's click and change come from the user only; clicked() is both.
    connect(CheckBox2_, &QCheckBox::clicked, this, &Self::CheckBox2Click);
    connect(TiffCombo_, &QComboBox::editTextChanged, this, &Self::TiffComboChange);
    connect(lmd_chkUseAsWallpaper_, &QCheckBox::clicked, this, &Self::lmd_chkUseAsWallpaperClick);
    connect(lmd_rgWallpaperDisplayMode_, &TRadioGroup::changed, this,
            &Self::lmd_rgWallpaperDisplayModeChange);
    connect(ahm_btnUseSavedAsFileName_, &QPushButton::clicked, this, &Self::ahm_btnUseSavedAsFileNameClick);
    connect(SStretch_, &QCheckBox::clicked, this, &Self::SstretchOnOff);
    connect(ahm_btnZoomIn_, &QPushButton::clicked, this, &Self::ShowFullScreen);
    connect(ahm_btnConvert_, &QPushButton::clicked, this, &Self::ahm_btnConvertClick);
    connect(CheckBox1_, &QCheckBox::clicked, this, &Self::DitherClick);
    connect(lmd_rgSaveResolution_, &TRadioGroup::clicked, this, &Self::SaveRes);
    connect(lmd_rgDisplayResolution_, &TRadioGroup::clicked, this, &Self::ResClick);
    connect(MultiImage1_, &TPMultiImage::progress, this, [this](int percent, const QString& message) {
        bool cancel = false;
        MultiImage1Progress(percent, message, cancel);
        runCancelled_ = runCancelled_ || cancel;
    });
}

void TQEV_ImageConverter_Main::FormCreate() {
    setFixedSize(kClientWidth, kClientHeight);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QSize full = screen->size();
        if (y() < 0 || y() > full.height()) move(x(), 0);
        if (x() < 0 || x() > full.width()) move(0, y());
    }
    pnlImage_->move(lmd_rgConvertTo_->x(), lmd_rgConvertTo_->y() + lmd_rgConvertTo_->height() + 5);
    lbpMain_->setGeometry(0, kTopPanelHeight, width(), height() - kTopPanelHeight - kStatusBarHeight);
    ahm_btnConvert_->move(pnlImage_->x() + pnlImage_->width() - ahm_btnConvert_->width(),
                          ahm_btnConvert_->y());
    QualitySpin_->setValue(MultiImage1_->JPegSaveQuality());
    SmoothSpin_->setValue(MultiImage1_->JPegSaveSmooth());
    SstretchOnOff();
    const bool trevalo = IsTrevaloRunning();
    setWindowTitle(trevalo ? "  QEV Trevalo - Image Converter  " : "  QEV Image Converter  ");
    lmd_lfSystem_->SetText(trevalo ? " Image Converter " : " QEV Image Converter ");
    lmd_lfSystem_->setAccessibleName(lmd_lfSystem_->Text().trimmed());
    lmd_lfSystem_->setFont(TitleFont(lmd_lfSystem_->Text(), lmd_lfSystem_->width() - 8, 24));
    WindowsFolder_ = ReadWindowsFolder();
    // The user's wallpaper folder stands in for the Windows folder and may not exist yet.
    if (WindowsFolder_ == UserWallpaperFolder()) QDir().mkpath(WindowsFolder_);
    lmd_lfSystem_->move(lmd_gbTargetFolder_->x() + lmd_gbTargetFolder_->width() - lmd_lfSystem_->width() - 10,
                        lmd_lfSystem_->y());
    MultiImage1_->SetImageWriteRes(TSaveResolution::sAutoMatic);
    MultiImage1_->SetImageReadRes(TLoadResolution::lAutoMatic);
    ShowStepGuides(true);
}

void TQEV_ImageConverter_Main::FormActivate() {
    UpdateConvertControls();
}

bool TQEV_ImageConverter_Main::event(QEvent* event) {
    if (event->type() == QEvent::WindowActivate) FormActivate();
    return QWidget::event(event);
}

bool TQEV_ImageConverter_Main::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::MouseButtonRelease) return false;
    const auto* mouse = static_cast<QMouseEvent*>(event);
    auto* widget = static_cast<QWidget*>(watched);
    const QPoint at = mouse->position().toPoint();
    // A click on a control of a panel is the control's, not the panel's.
    if (mouse->button() != Qt::LeftButton || !widget->rect().contains(at) || widget->childAt(at))
        return false;
    if (watched == lbpTopPanel_) MoveToTopLeft();
    if (watched == lbpMain_) MoveToBottomLeft();
    if (watched == lmd_lfSystem_) MoveToTopRight();
    if (watched == imgTolvane_) MoveToBottomRight();
    return true;
}

void TQEV_ImageConverter_Main::closeEvent(QCloseEvent* event) {
    SaveState();
    QWidget::closeEvent(event);
}

void TQEV_ImageConverter_Main::SaveState() {
    stateSaved_ = true;
    try {
        OvcFormState1_->Save();
    } catch (const std::exception& error) {
        ShowErrorBox(error);
    }
}

void TQEV_ImageConverter_Main::SetWidened(bool widened) {
    widened_ = widened;
    const int width = widened ? kWidenedClientWidth : kClientWidth;
    setFixedSize(width, kClientHeight);
    for (QWidget* strip : {lbpTopPanel_, StatusBar1_, lbpMain_})
        strip->resize(width, strip->height());
    for (QWidget* group : {LMDGroupBox1_, static_cast<QWidget*>(lmd_rgSaveResolution_),
                           static_cast<QWidget*>(lmd_rgDisplayResolution_)})
        group->setVisible(widened);
    btnMoreOptions_->setText(widened ? QString::fromUtf8("\u00ab Less") : QString::fromUtf8("More \u00bb"));
}

QString TQEV_ImageConverter_Main::CurrentSource() const {
    return FileListBox1_->FileName();
}

void TQEV_ImageConverter_Main::UpdateConvertControls() {
    const bool hasSource = !BlankBelow33(CurrentSource().toStdString());
    if (!hasSource) lmd_rgConvertTo_->SetItemIndex(-1);
    const bool chosen = lmd_rgConvertTo_->ItemIndex() != -1;
    lmd_rgConvertTo_->setEnabled(hasSource);
    lmd_gbTargetFolder_->setEnabled(hasSource);
    for (QWidget* control : std::initializer_list<QWidget*>{ahm_btnConvert_, ahm_btnZoomIn_, SStretch_})
        control->setEnabled(hasSource && chosen);
}

void TQEV_ImageConverter_Main::ShowStepGuides(bool show) {
    pnlImage_->setVisible(!show);
    for (QLabel* guide : stepGuides_)
        guide->setVisible(show);
}

void TQEV_ImageConverter_Main::ShowWallpaperDisplay(bool show) {
    lmd_rgWallpaperDisplayMode_->setVisible(show);
}

void TQEV_ImageConverter_Main::ShowTargetFolderLists(bool show) {
    for (QWidget* list : std::initializer_list<QWidget*>{FileListBox2_, DirectoryListBox2_, DriveComboBox2_})
        list->setVisible(show);
    txtSaveAsFileName_->setVisible(!show);
}

bool TQEV_ImageConverter_Main::IsTrevaloRunning() {
    TRegistryStore RegistryStore_SystemConfig(TRegistryRoot::HKEY_CURRENT_USER, "Software\\Tolvane");
    RegistryStore_SystemConfig.Open();
    const QString running = RegistryStore_SystemConfig.ReadString("System Config", "Trevalo_IsRunning", "0");
    RegistryStore_SystemConfig.Close();
    return running.startsWith(u'1');
}

void TQEV_ImageConverter_Main::SstretchOnOff() {
    MultiImage1_->SetStretch(SStretch_->isChecked());
}

void TQEV_ImageConverter_Main::MoveTo(bool right, bool bottom) {
    const QRect screen = this->screen()->geometry();
    const QSize outer = frameGeometry().size();
    move(right ? screen.right() + 1 - outer.width() : screen.left(),
         bottom ? screen.bottom() + 1 - outer.height() : screen.top());
}

void TQEV_ImageConverter_Main::MoveToTopLeft() {
    MoveTo(false, false);
}
void TQEV_ImageConverter_Main::MoveToBottomLeft() {
    MoveTo(false, true);
}
void TQEV_ImageConverter_Main::MoveToTopRight() {
    MoveTo(true, false);
}
void TQEV_ImageConverter_Main::MoveToBottomRight() {
    MoveTo(true, true);
}

void TQEV_ImageConverter_Main::ShowFullScreen() {
    const TBitmap& picture = MultiImage1_->Picture();
    FullSlide()->ShowPicture(picture.Empty() ? nullptr : &picture, this);
}

void TQEV_ImageConverter_Main::ConvertSelectedFiles() {
    const TWaitCursor hourglass;
    runCancelled_ = false;
    quitRequested_ = false;
    TConversionRequest request;
    const QStringList items = FileListBox1_->Items();
    for (int i = 0; i < items.size(); ++i)
        request.sources.push_back({items[i].toStdString(), FileListBox1_->Selected(i)});
    request.sourceFolder = DirectoryListBox1_->Directory().toStdString();
    request.format = ConvertToFormat(lmd_rgConvertTo_->ItemIndex());
    request.targetListVisible = FileListBox2_->isVisibleTo(this);
    request.nameEdit = txtSaveAsFileName_->text().toStdString();
    request.useAsWallpaper = UseAsWallpaper_;
    request.windowsFolder = WindowsFolder_.toStdString();
    request.targetFolder = DirectoryListBox2_->Directory().toStdString();
    {
        const TRunInputGuard guard(runCancelled_, quitRequested_);
        RunConversion(request, *this);
    }
    statusPanels_[1]->clear();
    FileListBox2_->Update();
    FileListBox1_->Update();
    lmd_rgConvertTo_->SetItemIndex(-1);
    UpdateConvertControls();
}

void TQEV_ImageConverter_Main::MultiImage1Progress(int percent, const QString& message, bool& CancelProcess) {
    CancelProcess = ProgramTerminating();
    if (percent == 0) {
        ProgressBar1_->setValue(0);
        RunPendingMessages();
    }
    if (percent > 99) {
        ProgressBar1_->setValue(percent);
        statusPanels_[0]->clear();
        RunPendingMessages();
    } else if (ProgressBar1_->value() + 5 < percent) {
        ProgressBar1_->setValue(percent);
        statusPanels_[0]->setText("Status " + message);
        RunPendingMessages();
    }
}

bool TQEV_ImageConverter_Main::ProgramTerminating() const {
    return quitRequested_ || QCoreApplication::closingDown();
}

void TQEV_ImageConverter_Main::Starting(int number, int count) {
    statusPanels_[1]->setText(QString("%1/%2").arg(number).arg(count));
}

bool TQEV_ImageConverter_Main::LoadSource(const std::string& path) {
    const QString file = QString::fromStdString(path);
    if (MultiImage1_->LoadImageName(file)) return true;
    // A failed read has shown its error box; a file gone since it was listed has not.
    if (!QFileInfo::exists(file)) Report("Cannot read \"" + path + "\": the file no longer exists.");
    return false;
}

bool TQEV_ImageConverter_Main::SaveTarget(TImageFileFormat format, const std::string& path) {
    return MultiImage1_->SaveAs(format, QString::fromStdString(path));
}

void TQEV_ImageConverter_Main::SetWallpaper(const std::string& path) {
    try {
        ApplyDesktopWallpaper(QString::fromStdString(path));
    } catch (const std::exception& error) {
        ShowErrorBox(error);
    }
}

void TQEV_ImageConverter_Main::Report(const std::string& message) {
    Dialogs().ShowMessage(kApplicationTitle, QString::fromStdString(message), QMessageBox::Critical);
}

// Lets the queued input through the guard, which takes only Esc from it.
bool TQEV_ImageConverter_Main::CancelRequested() {
    QCoreApplication::processEvents();
    return runCancelled_ || ProgramTerminating();
}

void TQEV_ImageConverter_Main::DriveComboBox1Change() {
    DirectoryListBox1_->SetDirectory(DriveComboBox1_->Drive());
}

void TQEV_ImageConverter_Main::DirectoryListBox1Change() {
    FileListBox1_->SetDirectory(DirectoryListBox1_->Directory());
}

void TQEV_ImageConverter_Main::ComboBox1Change() {
    FileListBox1_->SetMask(ComboBox1_->currentText());
}

void TQEV_ImageConverter_Main::FileListBox1Change() {
    const TWaitCursor hourglass;
    ShowStepGuides(false);
    const QString source = CurrentSource();
    MultiImage1_->SetImageName(source);
    txtSaveAsFileName_->setText(QString::fromStdString(BaseNameOf(source.toStdString())));
    UpdateConvertControls();
}

void TQEV_ImageConverter_Main::DriveComboBox2Change() {
    DirectoryListBox2_->SetDirectory(DriveComboBox2_->Drive());
}

void TQEV_ImageConverter_Main::DirectoryListBox2Change() {
    FileListBox2_->SetDirectory(DirectoryListBox2_->Directory());
}

void TQEV_ImageConverter_Main::FileListBox2Change() {
    const TWaitCursor hourglass;
    MultiImage1_->SetImageName(FileListBox2_->FileName());
}

void TQEV_ImageConverter_Main::lmd_rgConvertToClick() {
    if (lmd_chkUseAsWallpaper_->isChecked()) {
        lmd_chkUseAsWallpaper_->setChecked(false);
        lmd_chkUseAsWallpaperClick();
    }
    const int format = lmd_rgConvertTo_->ItemIndex();
    lmd_chkUseAsWallpaper_->setVisible(format == Bmp);
    lmd_rgWallpaperDisplayMode_->setVisible(format == Bmp);
    for (QWidget* option :
         std::initializer_list<QWidget*>{QualityLabel_, SmoothLabel_, QualitySpin_, SmoothSpin_})
        option->setVisible(format == Jpeg);
    CheckBox2_->setVisible(format == Png);
    TiffCombo_->setVisible(format == Tiff);
    Label3_->setVisible(format == Tiff);
    UpdateConvertControls();
}

void TQEV_ImageConverter_Main::QualitySpinChange() {
    MultiImage1_->SetJPegSaveQuality(QualitySpin_->value());
}

void TQEV_ImageConverter_Main::SmoothSpinChange() {
    MultiImage1_->SetJPegSaveSmooth(SmoothSpin_->value());
}

void TQEV_ImageConverter_Main::CheckBox2Click() {
    MultiImage1_->SetPNGInterLaced(CheckBox2_->isChecked());
}

void TQEV_ImageConverter_Main::TiffComboChange() {
    for (const auto& [text, compression] : kTiffCompressions)
        if (TiffCombo_->currentText() == text) {
            MultiImage1_->SetTifSaveCompress(compression);
            return;
        }
}

void TQEV_ImageConverter_Main::lmd_chkUseAsWallpaperClick() {
    const bool checked = lmd_chkUseAsWallpaper_->isChecked();
    UseAsWallpaper_ = checked;
    txtSaveAsFileName_->setVisible(checked);
    ShowWallpaperDisplay(checked);
    ShowTargetFolderLists(!checked);
}

void TQEV_ImageConverter_Main::lmd_rgWallpaperDisplayModeChange(int index) {
    if (index == -1) return;
    try {
        SetWallpaperMode(WallpaperMode(index));
    } catch (const std::exception& error) {
        ShowErrorBox(error);
    }
}

void TQEV_ImageConverter_Main::ahm_btnUseSavedAsFileNameClick() {
    txtSaveAsFileName_->setVisible(txtSaveAsFileName_->isHidden());
    FileListBox2_->setVisible(txtSaveAsFileName_->isHidden());
    if (txtSaveAsFileName_->isVisible() && txtSaveAsFileName_->isEnabled()) txtSaveAsFileName_->setFocus();
}

void TQEV_ImageConverter_Main::ahm_btnConvertClick() {
    ShowStepGuides(true);
    ShowWallpaperDisplay(false);
    ConvertSelectedFiles();
}

void TQEV_ImageConverter_Main::DitherClick() {
    MultiImage1_->SetImageDither(CheckBox1_->isChecked());
}

void TQEV_ImageConverter_Main::SaveRes() {
    MultiImage1_->SetImageWriteRes(kWriteResolutions[std::size_t(lmd_rgSaveResolution_->ItemIndex())]);
}

void TQEV_ImageConverter_Main::ResClick() {
    MultiImage1_->SetImageReadRes(kReadResolutions[std::size_t(lmd_rgDisplayResolution_->ItemIndex())]);
}

}  // namespace pixmerge
