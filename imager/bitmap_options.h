#pragma once
// The effect settings of one imager and the pipeline that applies them.
//
// Every change of a setting regenerates the work bitmap from the untouched
// source picture: the picture is copied (or stretched, or tiled) into the
// target, then every enabled effect runs in a fixed order, and OnChange is
// raised. Setting a value equal to the stored one does nothing.
//
// By itself the pipeline runs at once, before the setter returns. With a
// runner the run happens elsewhere: the runner puts its result into the target
// and raises OnChange later, on the thread of the settings.

#include "imager/effect_pipeline.h"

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
    // The overlay. Assigning copies it, sharing holds it; neither runs anything. Whoever else holds a
    // shared overlay replaces it rather than change it in place.
    TfcBitmap& Bitmap();
    const TfcBitmap& Bitmap() const { return *bitmap_; }
    void SetBitmap(const TfcBitmap& bitmap);
    void ShareBitmap(std::shared_ptr<TfcBitmap> bitmap);
    std::shared_ptr<TfcBitmap> SharedBitmap() const { return bitmap_; }
    // The overlay's own Transparent flag; setting it runs nothing.
    bool Transparent() const { return bitmap_->Transparent(); }
    void SetTransparent(bool value);

    TfcBitmapOptions& OwnerOptions() const { return owner_; }
    bool Notifying() const { return notifying_; }
    // Runs the owner's pipeline unless a run from here is already under way.
    virtual void NotifyChange();

private:
    TfcBitmapOptions& owner_;
    std::uint8_t amount_ = 0;
    std::shared_ptr<TfcBitmap> bitmap_;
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

// Runs the pipeline away from the caller: Request returns at once; the runner later puts the result into
// the target and calls Delivered, on the settings' thread. Requests that arrive meanwhile may be merged:
// the last one always gets its result.
class TfcPipelineRunner {
public:
    virtual ~TfcPipelineRunner() = default;
    virtual void Request(TEffectSettings settings) = 0;
    // Waits until the result of the last request is in the target.
    virtual void Finish() = 0;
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

    // The source or the overlay may have changed in place: the next run starts from the source.
    void SourceChanged() { ++sourceVersion_; }
    // Hands the runs to the runner (nullptr: run at once again).
    void SetRunner(TfcPipelineRunner* runner) { runner_ = runner; }
    // Waits for a runner's last result; at once without a runner.
    void Finish();
    // The settings a run now would apply; the run's preconditions hold.
    TEffectSettings Snapshot() const;
    // The end of a run by a runner: raises OnChange.
    void Delivered();

    TNotifyEvent OnChange;

private:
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
    std::uint64_t sourceVersion_ = 0;
    TEffectPipeline pipeline_;
    TfcPipelineRunner* runner_ = nullptr;
};

}  // namespace pixmerge
