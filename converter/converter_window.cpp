/*
 * Builds the converter window and routes events between its panels. The constructor lays out a top
 * strip, a status bar and a main panel holding the source, format, preview, Save As and
 * more-options panels, wires their signals to the window's handlers, and then restores the saved
 * placement. Picking a file previews it and names the target, and choosing a format shows that
 * format's options; UpdateConvertControls enables each step only once the step before it is done.
 * Convert hands a request to TWindowConversion, whose progressed and finished signals drive the
 * status bar and unlock the controls. A click on a bare panel area moves the window to a screen
 * corner, and the More button widens the window.
 */
#include "converter/converter_window.h"

#include "artwork/artwork.h"
#include "converter/conversion_plan.h"
#include "converter/file_lists.h"
#include "converter/format_panel.h"
#include "converter/full_slide.h"
#include "converter/more_options_panel.h"
#include "converter/multi_image.h"
#include "converter/preview_panel.h"
#include "converter/source_panel.h"
#include "converter/target_panel.h"
#include "converter/window_conversion.h"
#include "imager/bitmap_image.h"
#include "platform/desktop_folders.h"
#include "platform/dialogs.h"
#include "platform/form_state.h"
#include "platform/form_state_saver.h"
#include "platform/registry_store.h"
#include "widgets/colours.h"
#include "widgets/controls.h"
#include "widgets/fonts.h"
#include "widgets/labels.h"
#include "widgets/panels.h"
#include "widgets/radio_group.h"
#include "widgets/wait_cursor.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QProgressBar>
#include <QScreen>
#include <QShortcut>

#include <algorithm>
#include <initializer_list>

namespace pixmerge {
namespace {

// The designed client area; widened, the column of more options shows as well, with a margin.
constexpr int kClientWidth = 592;
constexpr int kClientHeight = 448;
constexpr int kWidenedMargin = 7;
constexpr int kMoreButtonWidth = 58;
constexpr int kTopPanelHeight = 40;
constexpr int kStatusBarHeight = 19;

// The status bar: the file being converted, the bar with the files done of all, the time left, and "More".
constexpr QRect kFilePanel(0, 0, 200, kStatusBarHeight);
// The places sit side by side with two-pixel gaps: the file panel spans 0–199, the bar 202–361 and
// the time 364–527, and the More button runs from 530 (592 − 62) to 587.
constexpr QRect kProgressBar(202, 2, 160, 15);
constexpr QRect kTimeLeftPanel(364, 0, 164, kStatusBarHeight);

// The text in the label, elided in its middle when it does not fit; the whole text in its tooltip.
void SetElidedText(QLabel& label, const QString& text, const QString& tooltip) {
    // The room excludes the margin on both sides and four pixels more; callers pass a different
    // tooltip, such as the full path or the run summary.
    const int room = label.contentsRect().width() - 2 * label.margin() - 4;
    label.setText(label.fontMetrics().elidedText(text, Qt::ElideMiddle, room));
    label.setToolTip(tooltip);
}

// The maker's name on a gradient from navy to aqua.
QPixmap TolvaneLogo() {
    // This is the same size as the logo label's geometry, 108 by 19, so the label's scaling leaves
    // it unchanged.
    QPixmap logo(108, 19);
    QPainter painter(&logo);
    QLinearGradient gradient(0, 0, logo.width(), 0);
    gradient.setColorAt(0, kNavy);
    gradient.setColorAt(1, kAqua);
    painter.fillRect(logo.rect(), gradient);
    painter.setFont(PixelFont(TTypeface::Sans, 14, true, true));
    // A translucent black copy one pixel down and to the right is drawn first, as the white text's
    // shadow.
    painter.setPen(QColor(0, 0, 0, 140));
    painter.drawText(logo.rect().translated(1, 1), Qt::AlignCenter, "Tolvane");
    painter.setPen(Qt::white);
    painter.drawText(logo.rect(), Qt::AlignCenter, "Tolvane");
    return logo;
}

}  // namespace

TQEV_ImageConverter_Main::TQEV_ImageConverter_Main(QWidget* owner, TFullSlide& fullSlide)
    : QWidget(owner, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      fullSlide_(fullSlide) {
    setObjectName("QEV_ImageConverter_Main");
    setFont(PixelFont(TTypeface::Sans, 11));
    setFixedSize(kClientWidth, kClientHeight);
    // This is only a start position: FormCreate pulls it back onto the screen, and the placement
    // restored below may replace it.
    move(344, 163);

    // The order matters: ConnectHandlers needs every panel, run_ and stopKey_ to exist first.
    BuildTopPanel();
    BuildStatusBar();
    BuildMainPanel();
    run_ = std::make_unique<TWindowConversion>();
    // Esc in any window of the program, since a window manager may give the focus to the main window when a
    // question of the run closes.
    stopKey_ = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    stopKey_->setContext(Qt::ApplicationShortcut);
    // SetRunning enables it only while a run goes on.
    stopKey_->setEnabled(false);
    ConnectHandlers();
    // eventFilter turns a click on a bare area of any of these four widgets into a move to a
    // screen corner.
    for (QWidget* clickable : std::initializer_list<QWidget*>{topPanel_, mainPanel_, title_, logo_})
        clickable->installEventFilter(this);

    constexpr qint32 kFaceColour = qint32(0x8000000F);  // the system face colour, as a signed number
    formState_ = std::make_unique<TFormState>(*this, SettingsFile(), "TQEV_ImageConverter_Main", kFaceColour);
    // The saver's callback reaches formState_, so formState_ has to exist before the saver is
    // made.
    stateSaver_ = std::make_unique<TFormStateSaver>(*this, [this] { formState_->Save(); });
    // A failure while setting up or restoring is shown in a box instead of leaving the
    // constructor, so the window is still built.
    try {
        FormCreate();
        formState_->Restore();
    } catch (const std::exception& error) {
        ShowErrorBox(error);
    }
}

TQEV_ImageConverter_Main::~TQEV_ImageConverter_Main() = default;

QString TQEV_ImageConverter_Main::SettingsFile() {
    return SettingsFolder() + "/Trevalo.INI";
}

void TQEV_ImageConverter_Main::BuildTopPanel() {
    topPanel_ = TexturedPanel(this, "lbpTopPanel", QRect(0, 0, kClientWidth, kTopPanelHeight));
    topPanel_->setAccessibleName("Title");
    TShadowButton* exitButton = ShadowButton(topPanel_, "ahm_btnExit", "E&xit", QRect(12, 9, 60, 23));
    // Closing passes through event(), so Exit also stops a running conversion.
    connect(exitButton, &QPushButton::clicked, this, &QWidget::close);
    TfcBitmap fill;
    artwork::DrawSamplePicture(fill, 202, 31);
    // The sample picture is drawn at 202 by 31, which is the label's size set below.
    title_ = new TSunkenTextLabel(QString(), PixmapOf(fill), topPanel_);
    title_->setObjectName("lmd_lfSystem");
    title_->setGeometry(380, 4, 202, 31);
}

void TQEV_ImageConverter_Main::BuildStatusBar() {
    statusBar_ = TexturedPanel(this, "StatusBar1",
                               QRect(0, kClientHeight - kStatusBarHeight, kClientWidth, kStatusBarHeight));
    statusBar_->setAccessibleName("Status");
    // Index 0 shows the file being converted and index 1 the time left; their object names count
    // from 1.
    const std::array<QRect, 2> places{kFilePanel, kTimeLeftPanel};
    for (std::size_t i = 0; i < places.size(); ++i) {
        auto* panel = new QLabel(statusBar_);
        panel->setObjectName(QString("StatusPanel%1").arg(i + 1));
        panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        panel->setGeometry(places[i]);
        SetTextColour(panel, kAqua);
        panel->setAccessibleName(i == 0 ? "Status" : "Time left");
        statusPanels_[i] = panel;
    }
    progressBar_ = new QProgressBar(statusBar_);
    progressBar_->setObjectName("ProgressBar1");
    progressBar_->setAccessibleName("Progress");
    // The range stays 0–100 until the first progress report sets it to the run's total; the "%v of
    // %m" text, such as "3 of 12", shows only while running.
    progressBar_->setRange(0, 100);
    progressBar_->setValue(0);
    progressBar_->setFormat("%v of %m");
    progressBar_->setTextVisible(false);
    progressBar_->setGeometry(kProgressBar);
    moreButton_ = ShadowButton(statusBar_, "btnMoreOptions", QString::fromUtf8("More \u00bb"),
                               QRect(kClientWidth - 62, 0, kMoreButtonWidth, kStatusBarHeight));
    // This toggles; SetWidened then rewrites the button's own text.
    connect(moreButton_, &QPushButton::clicked, this, [this] { SetWidened(!widened_); });
}

// The panels in the order of the window's controls, which the Tab key follows: the source lists, the format
// group, the preview with its buttons, the logo, the Save As group with the format's options and the
// targets, and the more options.
void TQEV_ImageConverter_Main::BuildMainPanel() {
    // 389 is the client height less the top strip and the status bar (448 − 40 − 19); FormCreate
    // moves the panel below the top strip.
    mainPanel_ = TexturedPanel(this, "lbpMain", QRect(0, 0, kClientWidth, 389));
    mainPanel_->setAccessibleName("Image Converter");
    source_ = std::make_unique<TSourcePanel>(mainPanel_);
    format_ = std::make_unique<TFormatPanel>(mainPanel_);
    preview_ = std::make_unique<TPreviewPanel>(mainPanel_);
    logo_ = new QLabel(mainPanel_);
    logo_->setObjectName("imgTolvane");
    logo_->setAccessibleName("Tolvane");
    logo_->setScaledContents(true);
    logo_->setPixmap(TolvaneLogo());
    logo_->setGeometry(463, 362, 108, 19);

    saveAsGroup_ = GroupBox(mainPanel_, "lmd_gbTargetFolder", " Save As ", QRect(436, 3, 155, 356));
    // The group stays disabled until UpdateConvertControls finds a selected source.
    saveAsGroup_->setEnabled(false);
    // The format options and the target panel are built inside the Save As group, so they follow
    // its enabled state.
    format_->BuildOptions(saveAsGroup_, MultiImage1());
    target_ = std::make_unique<TTargetPanel>(saveAsGroup_, MultiImage1());
    moreOptions_ = std::make_unique<TMoreOptionsPanel>(mainPanel_, MultiImage1());
    connect(moreOptions_.get(), &TMoreOptionsPanel::changed, this, &TQEV_ImageConverter_Main::ShowMoreButton);
    // Called once here so that the button's text and tip match the options' starting state.
    ShowMoreButton();
}

void TQEV_ImageConverter_Main::ConnectHandlers() {
    using Self = TQEV_ImageConverter_Main;
    // The handler uses clicked rather than changed, because the list also emits changed whenever
    // it is reread; clicked comes only from a user's mouse or key selection change.
    connect(&source_->Files(), &TFileListBox::clicked, this, &Self::FileListBox1Change);
    connect(&format_->Group(), &TRadioGroup::clicked, this, &Self::lmd_rgConvertToClick);
    connect(&preview_->FullScreenButton(), &QAbstractButton::clicked, this, &Self::ShowFullScreen);
    connect(&preview_->ConvertButton(), &QAbstractButton::clicked, this, &Self::ahm_btnConvertClick);
    connect(stopKey_, &QShortcut::activated, this, &Self::StopConversion);
    connect(run_.get(), &TWindowConversion::progressed, this, &Self::ShowRunProgress);
    connect(run_.get(), &TWindowConversion::finished, this, &Self::RunFinished);
}

void TQEV_ImageConverter_Main::FormCreate() {
    setFixedSize(kClientWidth, kClientHeight);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QSize full = screen->size();
        // Checked against the primary screen's size only: y = 2000 on a 1080-high screen moves to
        // 0; x is checked afterwards.
        if (y() < 0 || y() > full.height()) move(x(), 0);
        if (x() < 0 || x() > full.width()) move(0, y());
    }
    // This fills the space between the strips: 592 by 389 at y = 40 while the window is not
    // widened.
    mainPanel_->setGeometry(0, kTopPanelHeight, width(), height() - kTopPanelHeight - kStatusBarHeight);
    preview_->PlaceUnder(format_->Group());
    format_->ShowViewerJpegFactors();
    SstretchOnOff();
    // The titles are chosen once, at creation; a later change to the registry flag is not seen.
    const bool trevalo = IsTrevaloRunning();
    setWindowTitle(trevalo ? "  QEV Trevalo - Image Converter  " : "  QEV Image Converter  ");
    title_->SetText(trevalo ? " Image Converter " : " QEV Image Converter ");
    title_->setAccessibleName(title_->Text().trimmed());
    title_->setFont(TitleFont(title_->Text(), title_->width() - 8, 24));
    windowsFolder_ = ReadWindowsFolder();
    // The user's wallpaper folder stands in for the Windows folder and may not exist yet.
    if (windowsFolder_ == UserWallpaperFolder()) QDir().mkpath(windowsFolder_);
    // Right-aligns the title 10 pixels inside the Save As group's right edge: 436 + 155 − 202 − 10
    // = 379.
    title_->move(saveAsGroup_->x() + saveAsGroup_->width() - title_->width() - 10, title_->y());
    MultiImage1().SetImageWriteRes(TSaveResolution::sAutoMatic);
    MultiImage1().SetImageReadRes(TLoadResolution::lAutoMatic);
    ShowStepGuides(true);
}

void TQEV_ImageConverter_Main::FormActivate() {
    UpdateConvertControls();
}

bool TQEV_ImageConverter_Main::event(QEvent* event) {
    // Each activation rechecks what can be enabled; a close request first stops a run and is then
    // handled by QWidget as usual.
    if (event->type() == QEvent::WindowActivate) FormActivate();
    if (event->type() == QEvent::Close) StopConversion();
    return QWidget::event(event);
}

bool TQEV_ImageConverter_Main::eventFilter(QObject* watched, QEvent* event) {
    // Only button releases are examined; presses and all other events pass on untouched.
    if (event->type() != QEvent::MouseButtonRelease) return false;
    const auto* mouse = static_cast<QMouseEvent*>(event);
    auto* widget = static_cast<QWidget*>(watched);
    const QPoint at = mouse->position().toPoint();
    // A click on a control of a panel is the control's, not the panel's.
    if (mouse->button() != Qt::LeftButton || !widget->rect().contains(at) || widget->childAt(at))
        return false;
    if (watched == topPanel_) MoveToTopLeft();
    if (watched == mainPanel_) MoveToBottomLeft();
    if (watched == title_) MoveToTopRight();
    if (watched == logo_) MoveToBottomRight();
    // The release is consumed only when it has moved the window.
    return true;
}

TPMultiImage& TQEV_ImageConverter_Main::MultiImage1() const {
    return preview_->Viewer();
}

bool TQEV_ImageConverter_Main::UseAsWallpaper() const {
    return target_->UseAsWallpaper();
}

void TQEV_ImageConverter_Main::SetWidened(bool widened) {
    widened_ = widened;
    // Widened, the window reaches the more-options panel's right edge plus 7 pixels, and the three
    // strips below are resized to span that width.
    const int width = widened ? moreOptions_->Right() + kWidenedMargin : kClientWidth;
    setFixedSize(width, kClientHeight);
    for (QWidget* strip : {topPanel_, statusBar_, mainPanel_})
        strip->resize(width, strip->height());
    moreOptions_->SetShown(widened);
    ShowMoreButton();
}

// Hidden options that differ from their start still apply: the button counts them, its tip names them.
void TQEV_ImageConverter_Main::ShowMoreButton() {
    const QStringList changed = moreOptions_->Changed();
    QString text = QString::fromUtf8("More \u00bb");
    if (widened_)
        text = QString::fromUtf8("\u00ab Less");
    else if (!changed.isEmpty())
        text += QString(" (%1 set)").arg(changed.size());
    QString tip = "Show or hide the save resolution, display resolution and dither options";
    if (!changed.isEmpty()) tip += "\nSet: " + changed.join(", ");
    moreButton_->setText(text);
    moreButton_->setToolTip(tip);
    // Grown to the left: its right edge stays.
    const QRect place = moreButton_->geometry();
    const int width = std::max(kMoreButtonWidth, moreButton_->sizeHint().width());
    // A 70-pixel size hint with the right edge at 587 gives x = 588 − 70 = 518; the width never
    // drops below 58.
    moreButton_->setGeometry(place.right() + 1 - width, place.y(), width, place.height());
}

void TQEV_ImageConverter_Main::UpdateConvertControls() {
    const bool hasSource = !BlankBelow33(source_->CurrentSource().toStdString());
    // Without a source the format choice is cleared, so Convert stays off until a format is chosen
    // again.
    if (!hasSource) format_->ClearChoice();
    format_->Group().setEnabled(hasSource);
    saveAsGroup_->setEnabled(hasSource);
    // Convert and its companions need both a source and a chosen format.
    preview_->EnableRunControls(hasSource && format_->Chosen());
}

void TQEV_ImageConverter_Main::ShowStepGuides(bool show) {
    preview_->ShowStepGuides(show);
}

void TQEV_ImageConverter_Main::ShowWallpaperDisplay(bool show) {
    target_->ShowWallpaperDisplay(show);
}

void TQEV_ImageConverter_Main::ShowTargetFolderLists(bool show) {
    target_->ShowTargetFolderLists(show);
}

bool TQEV_ImageConverter_Main::IsTrevaloRunning() {
    TRegistryStore RegistryStore_SystemConfig(TRegistryRoot::HKEY_CURRENT_USER, "Software\\Tolvane");
    RegistryStore_SystemConfig.Open();
    // The default "0" makes a missing value read as not running; only the first character is
    // checked, so "10" also counts as running.
    const QString running = RegistryStore_SystemConfig.ReadString("System Config", "Trevalo_IsRunning", "0");
    RegistryStore_SystemConfig.Close();
    return running.startsWith(u'1');
}

void TQEV_ImageConverter_Main::SstretchOnOff() {
    preview_->SstretchOnOff();
}

void TQEV_ImageConverter_Main::MoveTo(bool right, bool bottom) {
    const QRect screen = this->screen()->geometry();
    const QSize outer = frameGeometry().size();
    // Uses the frame size, title bar included, so the whole frame meets the edges of the window's
    // current screen; on a 1920-wide screen, a 600-wide frame placed at the right lands at x =
    // 1320.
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
    TPMultiImage& viewer = MultiImage1();
    disconnect(fullScreenWhenDecoded_);  // a second click while it decodes opens the view once
    if (viewer.Decoding()) {
        // While the preview decodes, this waits for one decodeEnded signal and opens the view only
        // if shown is true; a false result drops the request.
        fullScreenWhenDecoded_ = connect(
            &viewer, &TPMultiImage::decodeEnded, this,
            [this](bool shown) {
                if (shown) ShowFullScreen();
            },
            Qt::SingleShotConnection);
        return;
    }
    const TBitmap& picture = viewer.Picture();
    // An empty picture is passed as a null pointer.
    fullSlide_.ShowPicture(picture.Empty() ? nullptr : &picture, this);
}

void TQEV_ImageConverter_Main::ConvertSelectedFiles() {
    // When Prepare returns false, nothing in the window changes.
    if (!run_->Prepare(ConversionRequest(*source_, *format_, *target_, MultiImage1(), windowsFolder_)))
        return;
    ShowStepGuides(true);
    ShowWallpaperDisplay(false);
    // The viewer is empty during and after the run; a render of the preview stops.
    MultiImage1().SetImageName(QString());
    // The controls are locked before the run begins.
    SetRunning(true);
    run_->Begin();
}

bool TQEV_ImageConverter_Main::Converting() const {
    return run_->Running();
}

void TQEV_ImageConverter_Main::StopConversion() {
    if (!run_->Running()) return;
    run_->Stop();
    // Stop only asks; Convert is disabled so that a second click while the run winds down does
    // nothing, until RunFinished sets the controls again.
    preview_->ConvertButton().setEnabled(false);
}

// While a run goes on, nothing else starts: the source lists, the format and the Save As group are disabled.
void TQEV_ImageConverter_Main::SetRunning(bool running) {
    source_->SetEnabled(!running);
    format_->Group().setEnabled(!running);
    saveAsGroup_->setEnabled(!running);
    preview_->ShowRunning(running);
    stopKey_->setEnabled(running);
    progressBar_->setTextVisible(running);
}

void TQEV_ImageConverter_Main::ShowRunProgress(int done, int total, const QString& file,
                                               const QString& timeLeft) {
    // max(total, 1) keeps an empty run from setting a 0–0 range, which QProgressBar shows as a
    // busy indicator; the bar then reads "0 of 1".
    progressBar_->setRange(0, std::max(total, 1));
    progressBar_->setValue(done);
    // The panel shows "Converting" with the file name, elided, and the tip holds the whole path;
    // an empty file clears both.
    SetElidedText(*statusPanels_[0], file.isEmpty() ? QString() : "Converting " + QFileInfo(file).fileName(),
                  file);
    statusPanels_[1]->setText(timeLeft);
}

void TQEV_ImageConverter_Main::RunFinished(const QString& status, const QString& summary) {
    SetRunning(false);
    // The status shows the run's line, with the full summary of files not converted as its tip.
    SetElidedText(*statusPanels_[0], status, summary);
    statusPanels_[1]->clear();
    // The lists are reread so that written targets and changed sources show; the format is then
    // cleared, which leaves Convert off until the user chooses again.
    target_->Reread();
    source_->Reread();
    format_->ClearChoice();
    UpdateConvertControls();
    source_->Files().setFocus(Qt::OtherFocusReason);
}

void TQEV_ImageConverter_Main::FileListBox1Change() {
    const TWaitCursor hourglass;
    // Picking a file hides the step guides so that the preview shows.
    ShowStepGuides(false);
    const QString source = source_->CurrentSource();
    MultiImage1().SetImageName(source);
    // The target name follows the newly picked source, through BaseNameOf.
    target_->SetName(QString::fromStdString(BaseNameOf(source.toStdString())));
    UpdateConvertControls();
}

void TQEV_ImageConverter_Main::lmd_rgConvertToClick() {
    // A new format always unchecks Use as Wallpaper first; the wallpaper choice shows only for
    // formats whose options are Wallpaper.
    target_->UncheckUseAsWallpaper();
    const TFormatOptions options = format_->ChosenOptions();
    target_->ShowWallpaperChoice(options == TFormatOptions::Wallpaper);
    format_->ShowOptions(options);
    UpdateConvertControls();
}

// Convert, or Stop while a run goes on.
void TQEV_ImageConverter_Main::ahm_btnConvertClick() {
    if (run_->Running())
        StopConversion();
    else
        ConvertSelectedFiles();
}

}  // namespace pixmerge
