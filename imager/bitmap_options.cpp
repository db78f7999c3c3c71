#include "bitmap_options.h"

namespace pixmerge {

namespace {

// Stores a differing value and runs the pipeline.
template <typename T>
void Store(T& field, T value, TfcBitmapOptions& options) {
    if (field == value) return;
    field = value;
    options.ApplyEffects();
}

}  // namespace

// ---- Sub-objects --------------------------------------------------------------

TfcAlphaBlend::TfcAlphaBlend(TfcBitmapOptions& owner) : owner_(owner) {}

void TfcAlphaBlend::SetAmount(std::uint8_t value) {
    if (value == amount_) return;
    amount_ = value;
    NotifyChange();
}

void TfcAlphaBlend::NotifyChange() {
    if (notifying_) return;
    notifying_ = true;
    try {
        owner_.ApplyEffects();
    } catch (...) {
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
    if (updateCount_ <= 0) return;
    if (--updateCount_ == 0) ApplyEffects();
}

void TfcBitmapOptions::ApplyEffects() {
    if (ownerImager_ && ownerImager_->Loading()) return;
    if (!targetBitmap_ || targetBitmap_->Empty()) return;
    if (!sourcePicture_ || !sourcePicture_->Graphic()) return;
    TGraphic& source = *sourcePicture_->Graphic();
    if (source.Empty() || updateCount_ > 0) return;

    TfcBitmap& target = *targetBitmap_;
    BringSourceIntoTarget(target, source);

    if (GrayScale()) target.GrayScale();
    if (Lightness() != 0) target.Lightness(Lightness());
    if (alphaBlend_->Amount() != 0 && !alphaBlend_->Bitmap().Empty())
        target.AlphaBlend(alphaBlend_->Bitmap(), alphaBlend_->Amount(), true);
    if (color_ != clNone) {
        const TColor rgb = ColorToRGB(color_);
        target.Colorize(RedOf(rgb), GreenOf(rgb), BlueOf(rgb));
    }
    if (tintColor_ != clNone) {
        const TColor rgb = ColorToRGB(tintColor_);
        target.Tint(RedOf(rgb) / 2, GreenOf(rgb) / 2, BlueOf(rgb) / 2);
    }
    if (Sponge() != 0) target.Sponge(Sponge());
    if (Saturation() != -1) target.Saturation(Saturation());
    if (GaussianBlur() != 0) target.GaussianBlur(GaussianBlur());
    if (Embossed()) target.Emboss();
    if (Inverted()) target.Invert();
    if (Contrast() != 0) target.Contrast(Contrast());
    if (Sharpen() != 0) target.Sharpen(Sharpen());
    if (HorizontallyFlipped()) target.Flip(true);
    if (VerticallyFlipped()) target.Flip(false);
    if (wave_->Ratio() != 0 && wave_->XDiv() != 0 && wave_->YDiv() != 0)
        target.Wave(wave_->XDiv(), wave_->YDiv(), wave_->Ratio(), wave_->Wrap());
    if (rotation_->Angle() != 0)
        target.Rotate({rotation_->CenterX(), rotation_->CenterY()}, rotation_->Angle());

    if (OnChange) OnChange(this);
}

// The target keeps its size: a copy at the picture's size, else tiles or a stretch.
void TfcBitmapOptions::BringSourceIntoTarget(TfcBitmap& target, TGraphic& source) {
    const int width = target.Width(), height = target.Height();
    if (width == source.Width() && height == source.Height()) {
        target.Assign(&source);
        return;
    }
    if (tileMode_) {
        for (int x = 0; x < width; x += source.Width())
            for (int y = 0; y < height; y += source.Height())
                target.Canvas().Draw(x, y, source);
        return;
    }
    TfcBitmap stretched;
    stretched.Assign(&source);
    stretched.SetSmoothStretching(ownerImager_ && ownerImager_->SmoothStretching());
    target.Canvas().StretchDraw(Rect(0, 0, width, height), stretched);
}

}  // namespace pixmerge
