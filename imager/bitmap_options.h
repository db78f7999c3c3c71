#pragma once
// The effect settings of one imager and the pipeline that applies them.
//
// Every change of a setting regenerates the work bitmap from the untouched
// source picture: the picture is copied (or stretched, or tiled) into the
// target, then every enabled effect runs in a fixed order, and OnChange is
// raised. Setting a value equal to the stored one does nothing.

#include "engine/fc_bitmap.h"
#include "engine/graphic.h"

#include <functional>
#include <memory>

namespace pixmerge {

class TfcBitmapOptions;

// What the pipeline asks of the imager that owns the settings.
class TfcImagerOwner {
public:
    virtual ~TfcImagerOwner() = default;
    // True while the control is being loaded from stored form data: the pipeline does nothing then.
    virtual bool Loading() const = 0;
    virtual bool SmoothStretching() const = 0;
};

class TfcAlphaBlend : public TPersistent {
public:
    explicit TfcAlphaBlend(TfcBitmapOptions& owner);
    std::string ClassName() const override { return "TfcAlphaBlend"; }

    std::uint8_t Amount() const { return amount_; }
    void SetAmount(std::uint8_t value);
    // The overlay. Assigning copies into it and runs nothing.
    TfcBitmap& Bitmap() { return bitmap_; }
    const TfcBitmap& Bitmap() const { return bitmap_; }
    void SetBitmap(const TfcBitmap& bitmap) { bitmap_.Assign(&bitmap); }
    // The overlay's own Transparent flag; setting it runs nothing.
    bool Transparent() const { return bitmap_.Transparent(); }
    void SetTransparent(bool value) { bitmap_.SetTransparent(value); }

    TfcBitmapOptions& OwnerOptions() const { return owner_; }
    bool Notifying() const { return notifying_; }
    // Runs the owner's pipeline unless a run from here is already under way.
    virtual void NotifyChange();

private:
    TfcBitmapOptions& owner_;
    std::uint8_t amount_ = 0;
    TfcBitmap bitmap_;
    bool notifying_ = false;
};

class TfcRotate : public TPersistent {
public:
    explicit TfcRotate(TfcBitmapOptions& owner) : owner_(owner) {}
    std::string ClassName() const override { return "TfcRotate"; }

    // A negative coordinate stands for the middle of the picture along that axis.
    int CenterX() const { return centerX_; }
    void SetCenterX(int value);
    int CenterY() const { return centerY_; }
    void SetCenterY(int value);
    int Angle() const { return angle_; }
    void SetAngle(int value);
    TfcBitmapOptions& OwnerOptions() const { return owner_; }

private:
    TfcBitmapOptions& owner_;
    int centerX_ = -1;
    int centerY_ = -1;
    int angle_ = 0;
};

class TfcWave : public TPersistent {
public:
    explicit TfcWave(TfcBitmapOptions& owner) : owner_(owner) {}
    std::string ClassName() const override { return "TfcWave"; }

    int XDiv() const { return xDiv_; }
    void SetXDiv(int value);
    int YDiv() const { return yDiv_; }
    void SetYDiv(int value);
    int Ratio() const { return ratio_; }
    void SetRatio(int value);
    bool Wrap() const { return wrap_; }
    void SetWrap(bool value);
    TfcBitmapOptions& OwnerOptions() const { return owner_; }

private:
    TfcBitmapOptions& owner_;
    int xDiv_ = 0;
    int yDiv_ = 0;
    int ratio_ = 0;
    bool wrap_ = false;
};

class TfcBitmapOptions : public TPersistent {
public:
    using TNotifyEvent = std::function<void(TfcBitmapOptions* sender)>;

    explicit TfcBitmapOptions(TfcImagerOwner* ownerImager);
    ~TfcBitmapOptions() override;
    TfcBitmapOptions(const TfcBitmapOptions&) = delete;
    TfcBitmapOptions& operator=(const TfcBitmapOptions&) = delete;
    std::string ClassName() const override { return "TfcBitmapOptions"; }

    TfcAlphaBlend& AlphaBlend() { return *alphaBlend_; }
    TfcRotate& Rotation() { return *rotation_; }
    TfcWave& Wave() { return *wave_; }

    TColor Color() const { return color_; }
    void SetColor(TColor value);
    TColor TintColor() const { return tintColor_; }
    void SetTintColor(TColor value);

    // The indexed properties, served by the two shared setters.
    int Lightness() const { return integers_[0]; }
    int Saturation() const { return integers_[1]; }
    int Sponge() const { return integers_[2]; }
    int GaussianBlur() const { return integers_[3]; }
    int Contrast() const { return integers_[4]; }
    int Sharpen() const { return integers_[5]; }
    bool Embossed() const { return booleans_[0]; }
    bool Inverted() const { return booleans_[1]; }
    bool GrayScale() const { return booleans_[2]; }
    bool HorizontallyFlipped() const { return booleans_[3]; }
    bool VerticallyFlipped() const { return booleans_[4]; }
    void SetLightness(int value) { SetIntegerOption(0, value); }
    void SetSaturation(int value) { SetIntegerOption(1, value); }
    void SetSponge(int value) { SetIntegerOption(2, value); }
    void SetGaussianBlur(int value) { SetIntegerOption(3, value); }
    void SetContrast(int value) { SetIntegerOption(4, value); }
    void SetSharpen(int value) { SetIntegerOption(5, value); }
    void SetEmbossed(bool value) { SetBooleanOption(0, value); }
    void SetInverted(bool value) { SetBooleanOption(1, value); }
    void SetGrayScale(bool value) { SetBooleanOption(2, value); }
    void SetHorizontallyFlipped(bool value) { SetBooleanOption(3, value); }
    void SetVerticallyFlipped(bool value) { SetBooleanOption(4, value); }

    // Index 0..5: Lightness, Saturation, Sponge, GaussianBlur, Contrast, Sharpen; other indexes change
    // nothing.
    void SetIntegerOption(int index, int value);
    // Index 0..4: Embossed, Inverted, GrayScale, HorizontallyFlipped, VerticallyFlipped; others change
    // nothing.
    void SetBooleanOption(int index, bool value);

    TfcImagerOwner* OwnerImager() const { return ownerImager_; }
    TfcBitmap* TargetBitmap() const { return targetBitmap_; }
    void SetTargetBitmap(TfcBitmap* bitmap) { targetBitmap_ = bitmap; }
    TPicture* SourcePicture() const { return sourcePicture_; }
    void SetSourcePicture(TPicture* picture) { sourcePicture_ = picture; }
    bool TileMode() const { return tileMode_; }
    void SetTileMode(bool value) { tileMode_ = value; }
    int UpdateCount() const { return updateCount_; }

    // While the count is above zero the pipeline does nothing; the EndUpdate that brings it
    // back to zero runs the pipeline once.
    virtual void BeginUpdate();
    void EndUpdate();

    // The pipeline.
    virtual void ApplyEffects();

    TNotifyEvent OnChange;

private:
    void BringSourceIntoTarget(TfcBitmap& target, TGraphic& source);

    TfcImagerOwner* ownerImager_;
    std::unique_ptr<TfcAlphaBlend> alphaBlend_;
    TColor color_ = clNone;
    TColor tintColor_ = clNone;
    int integers_[6] = {0, -1, 0, 0, 0, 0};
    bool booleans_[5] = {false, false, false, false, false};
    std::unique_ptr<TfcRotate> rotation_;
    std::unique_ptr<TfcWave> wave_;
    TfcBitmap* targetBitmap_ = nullptr;
    TPicture* sourcePicture_ = nullptr;
    bool tileMode_ = false;
    int updateCount_ = 0;
};

}  // namespace pixmerge
