/*
 * Shows one picture in a scroll area and decodes files into it on a worker thread. SetImageName
 * starts a QtConcurrent decode whose future the watcher follows; when it finishes, FinishDecode
 * takes the result, clears the pending future, lifts the wait cursor and shows the picture or the
 * error box. A newer request or StopDecode goes through DropDecode, which asks the old decode to
 * stop, cancels it and reports decodeEnded(false). All state sits in TState behind state_. Layout
 * is worked out in device pixels: UpdateScrollBars sets the ranges, PicturePlace places the
 * picture from the display flags and the scroll values, and paintEvent draws it and fills the rest
 * with the colour.
 */
#include "converter/multi_image.h"

#include "engine/errors.h"
#include "imager/bitmap_image.h"
#include "platform/dialogs.h"

#include <QFileInfo>
#include <QFuture>
#include <QFutureWatcher>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QRegion>
#include <QScrollBar>
#include <QtConcurrent/QtConcurrentRun>

#include <cmath>
#include <exception>
#include <stop_token>
#include <string>
#include <utility>

namespace pixmerge {
namespace {

constexpr int kScrollBarWidth = 12;
constexpr int kScrollStep = 20;  // device pixels per arrow key or scroll-bar arrow
// Fallbacks that JpegFactor stores when a JPEG setter gets a value outside 1..100.
constexpr int kDefaultJpegQuality = 25;
constexpr int kDefaultJpegSmooth = 5;

// Shown when something other than a codec's own error escapes a load or a save.
const QString kUnexpectedError = QStringLiteral(
    "An unexpected error occurred in the picture codecs. We recommend to exit the application and to restart "
    "it.");

// What a decode gives: the picture, or the message to show.
struct TDecoded {
    // Null when the decode failed; error then holds the text.
    std::shared_ptr<TBitmap> picture;
    QString error;
};

// Runs on the worker thread and turns every exception into a message, so the future always carries
// a TDecoded and never an exception. A codec's EPixmergeError keeps its own text; anything else
// gets the generic message.
TDecoded Decode(const std::string& path, const TLoadOptions& options) {
    try {
        return {std::shared_ptr<TBitmap>(LoadImageFile(path, options)), {}};
    } catch (const EPixmergeError& error) {
        return {nullptr, QString::fromUtf8(error.what())};
    } catch (...) {
        return {nullptr, kUnexpectedError};
    }
}

// Out-of-range values fall back, e.g. JpegFactor(0, 25) gives 25, JpegFactor(100, 25) gives 100
// and JpegFactor(101, 25) gives 25.
int JpegFactor(int value, int fallback) {
    return value >= 1 && value <= 100 ? value : fallback;
}

}  // namespace

struct TPMultiImage::TState {
    QString imageName;
    // Never null: ShowDecoded puts an empty bitmap in place of a null result, and Picture()
    // dereferences it without a check.
    std::shared_ptr<TBitmap> picture = std::make_shared<TBitmap>();
    bool stretch = false;
    bool stretchRatio = false;
    bool center = false;
    bool scrolling = true;
    QColor color;
    TLoadOptions load;
    TSaveOptions save;
    QFuture<TDecoded> pending;  // the decode whose picture is to be shown; invalid when none
    // Its token travels in the pending decode's options. Each decode gets a fresh source, so a
    // stop asked of an older decode cannot reach a newer one.
    std::stop_source stopPending;
    QFutureWatcher<TDecoded> watcher;
    // Whether this viewer has pushed an override cursor, so pushes and pops stay paired on the
    // application-wide cursor stack.
    bool waitCursor = false;
    // Set by a left press and read by the release, which tells whether it ends a click.
    bool pressed = false;
};

TPMultiImage::TPMultiImage(QWidget* parent)
    : QAbstractScrollArea(parent), state_(std::make_unique<TState>()) {
    // The background starts as the palette's window colour.
    state_->color = palette().color(QPalette::Window);
    setFrameShape(QFrame::NoFrame);
    // paintEvent covers every pixel, either with the background or with the picture, so Qt need
    // not erase the viewport first.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    verticalScrollBar()->setFixedWidth(kScrollBarWidth);
    horizontalScrollBar()->setFixedHeight(kScrollBarWidth);
    for (QScrollBar* bar : {horizontalScrollBar(), verticalScrollBar()})
        bar->setSingleStep(kScrollStep);
    // A superseded decode's end may still be reported; only the pending one's counts.
    connect(&state_->watcher, &QFutureWatcherBase::finished, this, [this] {
        // result() would block on an unfinished future, and an invalid one means the decode was
        // dropped.
        if (state_->pending.isValid() && state_->pending.isFinished()) FinishDecode();
    });
}

TPMultiImage::~TPMultiImage() {
    // A decode still running keeps nothing of the viewer; it is stopped and its result dropped.
    state_->stopPending.request_stop();
    // Pops the override cursor if this viewer pushed it, since the cursor stack outlives the
    // widget.
    SetWaitCursor(false);
}

const QString& TPMultiImage::ImageName() const {
    return state_->imageName;
}

void TPMultiImage::SetImageName(const QString& path) {
    state_->imageName = path;
    StartDecode();
}

bool TPMultiImage::Decoding() const {
    return state_->pending.isValid();
}

void TPMultiImage::StartDecode() {
    // An earlier decode is superseded first, so its decodeEnded(false) comes before anything this
    // call does.
    DropDecode();
    const QString& path = state_->imageName;
    // Nothing to decode: the picture is emptied at once, with no worker and no pending state.
    if (path.isEmpty() || !QFileInfo::exists(path)) {
        SetWaitCursor(false);
        ShowDecoded(nullptr);
        return;
    }
    SetWaitCursor(true);
    // The old source was already asked to stop in DropDecode, and the old decode still holds its
    // token.
    state_->stopPending = {};
    // A copy, so load options set later apply only from the next decode.
    TLoadOptions options = state_->load;
    options.stop = state_->stopPending.get_token();
    state_->pending = QtConcurrent::run(Decode, path.toStdString(), options);
    // The watcher now follows only this future; its finished signal reaches the lambda in the
    // constructor.
    state_->watcher.setFuture(state_->pending);
}

// A pending decode that has not started never runs; one running is asked to stop and ends unseen. Whether
// one was pending.
bool TPMultiImage::DropDecode() {
    // Nothing pending: returns false and emits nothing.
    if (!state_->pending.isValid()) return false;
    state_->stopPending.request_stop();
    // cancel keeps a queued task from starting, while a running one learns of the end only through
    // the stop token.
    state_->pending.cancel();
    // An invalid future marks that none is pending, so the watcher's lambda ignores the dropped
    // decode's end.
    state_->pending = {};
    emit decodeEnded(false);
    return true;
}

void TPMultiImage::StopDecode() {
    // Only a decode that was actually pending empties the picture.
    if (!DropDecode()) return;
    SetWaitCursor(false);
    ShowDecoded(nullptr);
}

// Shows the pending decode's result once it has ended.
void TPMultiImage::FinishDecode() {
    TDecoded decoded = state_->pending.result();
    // Cleared before the result is shown, so Decoding() already reads false while the error box
    // shows and when decodeEnded(true) is handled.
    state_->pending = {};
    SetWaitCursor(false);
    ShowResult(std::move(decoded.picture), decoded.error);
    emit decodeEnded(true);
}

// The picture (empty for none), then the error box if there is an error.
void TPMultiImage::ShowResult(std::shared_ptr<TBitmap> picture, const QString& error) {
    ShowDecoded(std::move(picture));
    // The error box comes after the picture has been replaced, so the viewer is already empty
    // behind it.
    if (!error.isEmpty()) Dialogs().ShowMessage(kApplicationTitle, error, QMessageBox::Critical);
}

void TPMultiImage::ShowDecoded(std::shared_ptr<TBitmap> picture) {
    // Keeps picture non-null whether a decode gave a picture or not.
    state_->picture = picture ? std::move(picture) : std::make_shared<TBitmap>();
    // Ranges are set for the new picture before both bars go back to the top left.
    UpdateScrollBars();
    horizontalScrollBar()->setValue(0);
    verticalScrollBar()->setValue(0);
    viewport()->update();
}

void TPMultiImage::SetWaitCursor(bool value) {
    // A repeated call changes nothing, so two SetWaitCursor(true) calls push the cursor once.
    if (value == state_->waitCursor) return;
    state_->waitCursor = value;
    if (value)
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QGuiApplication::restoreOverrideCursor();
}

const TBitmap& TPMultiImage::Picture() const {
    return *state_->picture;
}

void TPMultiImage::SetPicture(const TBitmap* picture) {
    // Drops a pending decode so that its result cannot replace the picture given here.
    DropDecode();
    SetWaitCursor(false);
    auto copy = std::make_shared<TBitmap>();
    copy->Assign(picture);
    ShowDecoded(std::move(copy));
}

bool TPMultiImage::Stretch() const {
    return state_->stretch;
}
void TPMultiImage::SetStretch(bool value) {
    if (value == state_->stretch) return;
    state_->stretch = value;
    // The two stretch modes exclude each other; turning one on turns the other off.
    if (value) state_->stretchRatio = false;
    UpdateScrollBars();
    viewport()->update();
}

bool TPMultiImage::StretchRatio() const {
    return state_->stretchRatio;
}
void TPMultiImage::SetStretchRatio(bool value) {
    if (value == state_->stretchRatio) return;
    state_->stretchRatio = value;
    if (value) state_->stretch = false;
    UpdateScrollBars();
    viewport()->update();
}

bool TPMultiImage::Center() const {
    return state_->center;
}
void TPMultiImage::SetCenter(bool value) {
    if (value == state_->center) return;
    state_->center = value;
    // Centring moves the picture but leaves the scroll ranges, so only a repaint is needed.
    viewport()->update();
}

bool TPMultiImage::Scrolling() const {
    return state_->scrolling;
}
void TPMultiImage::SetScrolling(bool value) {
    if (value == state_->scrolling) return;
    state_->scrolling = value;
    UpdateScrollBars();
    viewport()->update();
}

QColor TPMultiImage::Color() const {
    return state_->color;
}
void TPMultiImage::SetColor(const QColor& value) {
    if (value == state_->color) return;
    state_->color = value;
    viewport()->update();
}

TLoadResolution TPMultiImage::ImageReadRes() const {
    return state_->load.readRes;
}
void TPMultiImage::SetImageReadRes(TLoadResolution value) {
    // Load options reach only the decodes started after this call, since StartDecode copies them.
    state_->load.readRes = value;
}
bool TPMultiImage::ImageDither() const {
    return state_->load.dither;
}
void TPMultiImage::SetImageDither(bool value) {
    state_->load.dither = value;
}
TSaveResolution TPMultiImage::ImageWriteRes() const {
    return state_->save.writeRes;
}
void TPMultiImage::SetImageWriteRes(TSaveResolution value) {
    state_->save.writeRes = value;
}
TTiffCompression TPMultiImage::TifSaveCompress() const {
    return state_->save.tiffCompression;
}
void TPMultiImage::SetTifSaveCompress(TTiffCompression value) {
    state_->save.tiffCompression = value;
}
int TPMultiImage::TiffPage() const {
    return state_->load.tiffPage;
}
void TPMultiImage::SetTiffPage(int value) {
    state_->load.tiffPage = value;
}
bool TPMultiImage::TiffAppend() const {
    return state_->save.tiffAppend;
}
void TPMultiImage::SetTiffAppend(bool value) {
    state_->save.tiffAppend = value;
}
int TPMultiImage::JPegSaveQuality() const {
    return state_->save.jpegQuality;
}
void TPMultiImage::SetJPegSaveQuality(int value) {
    // E.g. 0 stores 25 and 80 stores 80.
    state_->save.jpegQuality = JpegFactor(value, kDefaultJpegQuality);
}
int TPMultiImage::JPegSaveSmooth() const {
    return state_->save.jpegSmooth;
}
void TPMultiImage::SetJPegSaveSmooth(int value) {
    state_->save.jpegSmooth = JpegFactor(value, kDefaultJpegSmooth);
}
bool TPMultiImage::PNGInterLaced() const {
    return state_->save.pngInterlaced;
}
void TPMultiImage::SetPNGInterLaced(bool value) {
    state_->save.pngInterlaced = value;
}

// The viewport's size in device pixels, the unit the picture is laid out in.
QSize TPMultiImage::DeviceSize() const {
    // E.g. a 200x100 viewport at ratio 1.5 gives 300x150.
    const qreal ratio = viewport()->devicePixelRatioF();
    return {qRound(viewport()->width() * ratio), qRound(viewport()->height() * ratio)};
}

// Where the picture goes in the viewport, in device pixels; empty without a picture.
QRect TPMultiImage::PicturePlace() const {
    // Stretch fills the whole area; StretchRatio shrinks only a picture larger than the area; each
    // axis that fits is centred when Center is set, else shifted by its scroll value. E.g. 800x600
    // in 400x400 with StretchRatio and Center becomes 400x300 at (0, 50), where x is minus the
    // scroll value, which is 0 because the range is 0 outside natural size.
    const TBitmap& picture = *state_->picture;
    if (picture.Empty()) return {};
    const QSize area = DeviceSize();
    if (state_->stretch) return {QPoint(0, 0), area};
    QSize size(picture.Width(), picture.Height());
    if (state_->stretchRatio && (size.width() > area.width() || size.height() > area.height()))
        size = size.scaled(area, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
    const int x = state_->center && size.width() < area.width() ? (area.width() - size.width()) / 2
                                                                : -horizontalScrollBar()->value();
    const int y = state_->center && size.height() < area.height() ? (area.height() - size.height()) / 2
                                                                  : -verticalScrollBar()->value();
    return {QPoint(x, y), size};
}

// Scroll ranges in device pixels: how far the natural-size picture reaches past the viewport.
void TPMultiImage::UpdateScrollBars() {
    const TBitmap& picture = *state_->picture;
    const bool natural = !state_->stretch && !state_->stretchRatio;
    const Qt::ScrollBarPolicy policy = state_->scrolling ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff;
    setHorizontalScrollBarPolicy(policy);
    setVerticalScrollBarPolicy(policy);
    const QSize area = DeviceSize();
    // E.g. a 1000x300 picture in a 400x400 area reaches 600x-100, giving ranges 0..600 and 0..0.
    const QSize reach = natural ? QSize(picture.Width(), picture.Height()) - area : QSize(0, 0);
    horizontalScrollBar()->setRange(0, std::max(0, reach.width()));
    // One page is one viewport.
    horizontalScrollBar()->setPageStep(area.width());
    verticalScrollBar()->setRange(0, std::max(0, reach.height()));
    verticalScrollBar()->setPageStep(area.height());
}

void TPMultiImage::paintEvent(QPaintEvent*) {
    QPainter painter(viewport());
    // Device pixels, so that a picture at natural size is drawn 1:1 on HiDPI screens too.
    const qreal ratio = viewport()->devicePixelRatioF();
    // Painting happens in device pixels, the unit PicturePlace and DeviceSize use.
    painter.scale(1 / ratio, 1 / ratio);
    const QRect place = PicturePlace();
    // Only the area outside the picture is filled, so the picture's pixels are painted once.
    const QRegion background = QRegion(QRect(QPoint(0, 0), DeviceSize())) - place;
    for (const QRect& rect : background)
        painter.fillRect(rect, state_->color);
    if (place.isEmpty()) return;
    const TBitmap& picture = *state_->picture;
    // Same size: drawn unscaled at its place; otherwise scaled into it with smoothing.
    if (place.size() == QSize(picture.Width(), picture.Height())) {
        painter.drawImage(place.topLeft(), ImageOf(picture));
    } else {
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(place, ImageOf(picture));
    }
}

void TPMultiImage::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    // A new viewport size changes the scroll reach and page steps.
    UpdateScrollBars();
}

void TPMultiImage::scrollContentsBy(int, int) {
    // Nothing is moved pixel by pixel: PicturePlace reads the scroll values, so a repaint is
    // enough.
    viewport()->update();
}

void TPMultiImage::mousePressEvent(QMouseEvent* event) {
    // Only a left press is recorded and accepted; other buttons go on to the parent.
    state_->pressed = event->button() == Qt::LeftButton;
    event->setAccepted(state_->pressed);
}

// A click is a left press and release on the picture area; the release ends it, as a button's does.
void TPMultiImage::mouseReleaseEvent(QMouseEvent* event) {
    const bool click = state_->pressed && event->button() == Qt::LeftButton &&
                       viewport()->rect().contains(event->position().toPoint());
    // The release is accepted when a left press was recorded, and pressed is reset either way, so
    // a release outside the viewport ends the press without a click.
    event->setAccepted(state_->pressed);
    state_->pressed = false;
    if (click) emit clicked();
}

void TPMultiImage::keyPressEvent(QKeyEvent* event) {
    // Emitted before the base handler, which still scrolls on arrow and page keys.
    emit keyPressed(event->key(), event->modifiers());
    QAbstractScrollArea::keyPressEvent(event);
}

}  // namespace pixmerge
