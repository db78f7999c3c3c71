/*
 * Holds the effect settings of a TfcBitmapOptions and of its alpha-blend, rotation and wave
 * sub-objects, and reruns the effect pipeline when one changes. Setters store only a differing
 * value, then call ApplyEffects. ApplyEffects skips the run while the owner imager loads, while an
 * update is open, or when the target or source is missing or empty. Otherwise it captures every
 * setting with Snapshot, and either hands the snapshot to the runner or runs the pipeline on the
 * target and calls OnChange.
 */
#include "bitmap_options.h"

namespace pixmerge {

namespace {

// Stores a differing value and runs the pipeline.
template <typename T>
void Store(T& field, T value, TfcBitmapOptions& options) {
    // An equal value returns early, so repeating a setting causes no rerun.
    if (field == value) return;
    field = value;
    options.ApplyEffects();
}

}  // namespace

// ---- Sub-objects --------------------------------------------------------------

TfcAlphaBlend::TfcAlphaBlend(TfcBitmapOptions& owner)
    : owner_(owner), bitmap_(std::make_shared<TfcBitmap>()) {}

// Handing out the overlay for writing may change it in place.
TfcBitmap& TfcAlphaBlend::Bitmap() {
    owner_.SourceChanged();
    return *bitmap_;
}

void TfcAlphaBlend::SetBitmap(const TfcBitmap& bitmap) {
    // Swaps in a new shared copy instead of writing into the current bitmap, which other holders
    // of the old pointer keep.
    auto copy = std::make_shared<TfcBitmap>();
    copy->Assign(&bitmap);
    ShareBitmap(std::move(copy));
}

void TfcAlphaBlend::ShareBitmap(std::shared_ptr<TfcBitmap> bitmap) {
    // A null pointer becomes an empty bitmap, so bitmap_ is never null and Bitmap and
    // SetTransparent can dereference it.
    bitmap_ = bitmap ? std::move(bitmap) : std::make_shared<TfcBitmap>();
    owner_.SourceChanged();
}

void TfcAlphaBlend::SetTransparent(bool value) {
    bitmap_->SetTransparent(value);
    owner_.SourceChanged();
}

void TfcAlphaBlend::SetAmount(std::uint8_t value) {
    if (value == amount_) return;
    amount_ = value;
    NotifyChange();
}

void TfcAlphaBlend::NotifyChange() {
    // A SetAmount made during this ApplyEffects, for example from OnChange, returns here without a
    // nested run.
    if (notifying_) return;
    notifying_ = true;
    try {
        owner_.ApplyEffects();
    } catch (...) {
        // The flag is cleared on the exception path too; otherwise every later change would be
        // ignored.
        notifying_ = false;
        throw;
    }
    notifying_ = false;
}

void TfcRotate::SetCenterX(int value) {
    Store(centerX_, value, owner_);
}
void TfcRotate::SetCenterY(int value) {
    Store(centerY_, value, owner_);
}
void TfcRotate::SetAngle(int value) {
    Store(angle_, value, owner_);
}

void TfcWave::SetXDiv(int value) {
    Store(xDiv_, value, owner_);
}
void TfcWave::SetYDiv(int value) {
    Store(yDiv_, value, owner_);
}
void TfcWave::SetRatio(int value) {
    Store(ratio_, value, owner_);
}
void TfcWave::SetWrap(bool value) {
    Store(wrap_, value, owner_);
}

// ---- Settings -----------------------------------------------------------------

TfcBitmapOptions::TfcBitmapOptions(TfcImagerOwner* ownerImager)
    : ownerImager_(ownerImager),
      alphaBlend_(std::make_unique<TfcAlphaBlend>(*this)),
      rotation_(std::make_unique<TfcRotate>(*this)),
      wave_(std::make_unique<TfcWave>(*this)) {}

TfcBitmapOptions::~TfcBitmapOptions() = default;

void TfcBitmapOptions::SetColor(TColor value) {
    Store(color_, value, *this);
}
void TfcBitmapOptions::SetTintColor(TColor value) {
    Store(tintColor_, value, *this);
}

void TfcBitmapOptions::SetIntegerOption(int index, int value) {
    // An index outside the array is ignored.
    if (index < 0 || index >= int(std::size(integers_))) return;
    Store(integers_[index], value, *this);
}

void TfcBitmapOptions::SetBooleanOption(int index, bool value) {
    if (index < 0 || index >= int(std::size(booleans_))) return;
    Store(booleans_[index], value, *this);
}

void TfcBitmapOptions::BeginUpdate() {
    ++updateCount_;
}

void TfcBitmapOptions::EndUpdate() {
    // An unmatched EndUpdate is ignored. Only the outermost one applies: after two BeginUpdate
    // calls, the second EndUpdate runs the pipeline.
    if (updateCount_ <= 0) return;
    if (--updateCount_ == 0) ApplyEffects();
}

void TfcBitmapOptions::ApplyEffects() {
    // A skipped run leaves no pending flag; the next change or the final EndUpdate runs it.
    if (ownerImager_ && ownerImager_->Loading()) return;
    if (!targetBitmap_ || targetBitmap_->Empty()) return;
    if (!sourcePicture_ || !sourcePicture_->Graphic()) return;
    if (sourcePicture_->Graphic()->Empty() || updateCount_ > 0) return;
    // With a runner, this returns without calling Delivered.
    if (runner_) {
        runner_->Request(Snapshot());
        return;
    }
    pipeline_.Run(Snapshot(), *targetBitmap_);
    Delivered();
}

void TfcBitmapOptions::Finish() {
    // Without a runner there is nothing to wait for, since ApplyEffects ran the pipeline
    // synchronously.
    if (runner_) runner_->Finish();
}

void TfcBitmapOptions::Delivered() {
    if (OnChange) OnChange(this);
}

TEffectSettings TfcBitmapOptions::Snapshot() const {
    TEffectSettings s;
    // Every value is read now, so later setter calls do not alter a snapshot already handed to the
    // runner.
    s.source = sourcePicture_->SharedGraphic();
    s.sourceVersion = sourceVersion_;
    s.width = targetBitmap_->Width();
    s.height = targetBitmap_->Height();
    s.target = TTargetProperties::Of(*targetBitmap_);
    s.tileMode = tileMode_;
    // Smooth stretching is off when there is no owner imager.
    s.smoothStretching = ownerImager_ && ownerImager_->SmoothStretching();
    s.grayScale = GrayScale();
    s.lightness = Lightness();
    s.overlay = alphaBlend_->SharedBitmap();
    s.blendAmount = alphaBlend_->Amount();
    // clNone switches colourize and tint off; their RGB is then 0, and ColorToRGB is not called.
    s.colorize = color_ != clNone;
    s.colorRGB = s.colorize ? ColorToRGB(color_) : 0;
    s.tint = tintColor_ != clNone;
    s.tintRGB = s.tint ? ColorToRGB(tintColor_) : 0;
    s.sponge = Sponge();
    s.saturation = Saturation();
    s.gaussianBlur = GaussianBlur();
    s.embossed = Embossed();
    s.inverted = Inverted();
    s.contrast = Contrast();
    s.sharpen = Sharpen();
    s.horizontallyFlipped = HorizontallyFlipped();
    s.verticallyFlipped = VerticallyFlipped();
    s.waveXDiv = wave_->XDiv();
    s.waveYDiv = wave_->YDiv();
    s.waveRatio = wave_->Ratio();
    s.waveWrap = wave_->Wrap();
    s.rotationCenterX = rotation_->CenterX();
    s.rotationCenterY = rotation_->CenterY();
    s.rotationAngle = rotation_->Angle();
    return s;
}

}  // namespace pixmerge
