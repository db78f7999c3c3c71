#include "effect_pipeline.h"

#include "engine/row_strips.h"

#include <algorithm>

namespace pixmerge {

namespace {

// The steps in their order: the source brought into the target, then the effects.
enum TStep : int {
    kSourceStep,
    kGrayScaleStep,
    kLightnessStep,
    kBlendStep,
    kColorizeStep,
    kTintStep,
    kSpongeStep,
    kSaturationStep,
    kBlurStep,
    kEmbossStep,
    kInvertStep,
    kContrastStep,
    kSharpenStep,
    kHorizontalFlipStep,
    kVerticalFlipStep,
    kWaveStep,
    kRotateStep,
    kStepCount
};

bool Enabled(const TEffectSettings& s, int step) {
    switch (step) {
        case kSourceStep: return true;
        case kGrayScaleStep: return s.grayScale;
        case kLightnessStep: return s.lightness != 0;
        case kBlendStep: return s.blendAmount != 0 && s.overlay && !s.overlay->Empty();
        case kColorizeStep: return s.colorize;
        case kTintStep: return s.tint;
        case kSpongeStep: return s.sponge != 0;
        case kSaturationStep: return s.saturation != -1;
        case kBlurStep: return s.gaussianBlur != 0;
        case kEmbossStep: return s.embossed;
        case kInvertStep: return s.inverted;
        case kContrastStep: return s.contrast != 0;
        case kSharpenStep: return s.sharpen != 0;
        case kHorizontalFlipStep: return s.horizontallyFlipped;
        case kVerticalFlipStep: return s.verticallyFlipped;
        case kWaveStep: return s.waveRatio != 0 && s.waveXDiv != 0 && s.waveYDiv != 0;
        case kRotateStep: return s.rotationAngle != 0;
        default: return false;
    }
}

// Whether an enabled step does the same in both runs, given the same input.
bool SameParameters(const TEffectSettings& a, const TEffectSettings& b, int step) {
    switch (step) {
        case kSourceStep:
            return a.source == b.source && a.sourceVersion == b.sourceVersion && a.width == b.width &&
                   a.height == b.height && a.target == b.target && a.tileMode == b.tileMode &&
                   a.smoothStretching == b.smoothStretching;
        case kLightnessStep: return a.lightness == b.lightness;
        case kBlendStep: return a.blendAmount == b.blendAmount && a.overlay == b.overlay;
        case kColorizeStep: return a.colorRGB == b.colorRGB;
        case kTintStep: return a.tintRGB == b.tintRGB;
        // Sponge draws from the program's random sequence, which moves on with every run: never the same.
        case kSpongeStep: return false;
        case kSaturationStep: return a.saturation == b.saturation;
        case kBlurStep: return a.gaussianBlur == b.gaussianBlur;
        case kContrastStep: return a.contrast == b.contrast;
        case kSharpenStep: return a.sharpen == b.sharpen;
        case kWaveStep:
            return a.waveXDiv == b.waveXDiv && a.waveYDiv == b.waveYDiv && a.waveRatio == b.waveRatio &&
                   a.waveWrap == b.waveWrap;
        case kRotateStep:
            return a.rotationCenterX == b.rotationCenterX && a.rotationCenterY == b.rotationCenterY &&
                   a.rotationAngle == b.rotationAngle;
        default: return true;  // steps without parameters
    }
}

// The first step that does something else than in the other run; kStepCount when none does.
int FirstChangedStep(const TEffectSettings& a, const TEffectSettings& b) {
    for (int step = 0; step < kStepCount; ++step) {
        const bool on = Enabled(a, step);
        if (on != Enabled(b, step) || (on && !SameParameters(a, b, step))) return step;
    }
    return kStepCount;
}

// Steps whose every pixel depends on nothing but itself: consecutive ones run strip by strip.
bool PixelLocal(int step) {
    switch (step) {
        case kGrayScaleStep:
        case kLightnessStep:
        case kBlendStep:
        case kColorizeStep:
        case kTintStep:
        case kSaturationStep:
        case kInvertStep:
        case kContrastStep: return true;
        default: return false;
    }
}

bool AnyEnabled(const TEffectSettings& s, int first, int last) {
    for (int step = first; step < last; ++step)
        if (Enabled(s, step)) return true;
    return false;
}

// The target at the run's size with the properties it is given.
void PrepareTarget(const TEffectSettings& s, TfcBitmap& target) {
    target.ChangeSize(s.width, s.height);
    s.target.ApplyTo(target);
}

// The target keeps its size: a copy at the picture's size, else tiles or a stretch.
void BringSourceIntoTarget(const TEffectSettings& s, TfcBitmap& target) {
    TGraphic& source = *s.source;
    PrepareTarget(s, target);
    if (s.width == source.Width() && s.height == source.Height()) {
        target.Assign(&source);
        return;
    }
    if (s.tileMode) {
        for (int x = 0; x < s.width; x += source.Width())
            for (int y = 0; y < s.height; y += source.Height())
                target.Canvas().Draw(x, y, source);
        return;
    }
    TfcBitmap stretched;
    stretched.Assign(&source);
    stretched.SetSmoothStretching(s.smoothStretching);
    target.Canvas().StretchDraw(Rect(0, 0, s.width, s.height), stretched);
}

// The source when it is a buffer of the target's size: its copy can go strip by strip with the steps
// after it. Null otherwise.
const TfcBitmap* SameSizeBufferSource(const TEffectSettings& s) {
    const auto* buffer = dynamic_cast<const TfcBitmap*>(s.source.get());
    return buffer && s.width == buffer->Width() && s.height == buffer->Height() ? buffer : nullptr;
}

// Every step but the blend, which the pipeline runs with its stretched overlay.
void ApplyStep(const TEffectSettings& s, int step, TfcBitmap& target) {
    switch (step) {
        case kSourceStep: BringSourceIntoTarget(s, target); break;
        case kGrayScaleStep: target.GrayScale(); break;
        case kLightnessStep: target.Lightness(s.lightness); break;
        case kColorizeStep:
            target.Colorize(RedOf(s.colorRGB), GreenOf(s.colorRGB), BlueOf(s.colorRGB));
            break;
        case kTintStep:
            target.Tint(RedOf(s.tintRGB) / 2, GreenOf(s.tintRGB) / 2, BlueOf(s.tintRGB) / 2);
            break;
        case kSpongeStep: target.Sponge(s.sponge); break;
        case kSaturationStep: target.Saturation(s.saturation); break;
        case kBlurStep: target.GaussianBlur(s.gaussianBlur); break;
        case kEmbossStep: target.Emboss(); break;
        case kInvertStep: target.Invert(); break;
        case kContrastStep: target.Contrast(s.contrast); break;
        case kSharpenStep: target.Sharpen(s.sharpen); break;
        case kHorizontalFlipStep: target.Flip(true); break;
        case kVerticalFlipStep: target.Flip(false); break;
        case kWaveStep: target.Wave(s.waveXDiv, s.waveYDiv, s.waveRatio, s.waveWrap); break;
        case kRotateStep: target.Rotate({s.rotationCenterX, s.rotationCenterY}, s.rotationAngle); break;
        default: break;
    }
}

}  // namespace

TTargetProperties TTargetProperties::Of(const TfcBitmap& bitmap) {
    return {bitmap.Transparent(), bitmap.TransparentColor(), bitmap.SmoothStretching(),
            bitmap.RespectPalette(), bitmap.PixelFormat()};
}

void TTargetProperties::ApplyTo(TfcBitmap& bitmap) const {
    bitmap.SetTransparent(transparent);
    bitmap.SetTransparentColor(transparentColor);
    bitmap.SetSmoothStretching(smoothStretching);
    bitmap.SetRespectPalette(respectPalette);
    bitmap.SetPixelFormat(pixelFormat);
}

TfcBitmap& TEffectPipeline::OverlayAtTargetSize(const TEffectSettings& s) {
    TfcBitmap& overlay = *s.overlay;
    if (overlay.Width() == s.width && overlay.Height() == s.height) {
        stretchedOverlay_.Clear();
        stretchedFrom_.reset();
        return overlay;
    }
    const bool reusable = stretchedFrom_ == s.overlay && stretchedVersion_ == s.sourceVersion &&
                          stretchedOverlay_.Width() == s.width && stretchedOverlay_.Height() == s.height;
    if (!reusable) {
        stretchedFrom_.reset();
        stretchedOverlay_.StretchOverlay(overlay, s.width, s.height);
        stretchedFrom_ = s.overlay;
        stretchedVersion_ = s.sourceVersion;
    }
    return stretchedOverlay_;
}

void TEffectPipeline::Run(const TEffectSettings& settings, TfcBitmap& target) {
    int changed = hasLast_ ? FirstChangedStep(last_, settings) : kSourceStep;
    if (Enabled(settings, kSpongeStep)) changed = std::min<int>(changed, kSpongeStep);
    const bool fromCheckpoint = checkpointStep_ > 0 && changed >= checkpointStep_;
    // The run keeps the input of the step that changed, where the steps before it did something: a
    // knob turned again starts there. Kept, it costs a copy once. Nothing changed: what is kept stays.
    // With the rotation on, its input is kept instead: the rotation then reads it from the kept buffer
    // and needs neither a temporary picture nor a copy, and every knob's run ends without one.
    int keepAt = changed < kStepCount && AnyEnabled(settings, 1, changed) ? changed : 0;
    if (changed == kStepCount) keepAt = checkpointStep_;
    if (Enabled(settings, kRotateStep)) keepAt = kRotateStep;
    const int start = fromCheckpoint ? checkpointStep_ : kSourceStep;

    // Until the run has ended, the last settings are not known: after a failing step the next run
    // starts from the source.
    hasLast_ = false;
    if (fromCheckpoint && start == kRotateStep && Enabled(settings, kRotateStep)) {
        RotateFromCheckpoint(settings, target);
    } else {
        if (fromCheckpoint) target.Assign(&checkpoint_);
        if (!fromCheckpoint || keepAt != checkpointStep_) {
            checkpointStep_ = 0;
            if (keepAt == 0) checkpoint_.Clear();
        }
        RunSteps(settings, start, keepAt, target);
    }
    last_ = settings;
    hasLast_ = true;
}

void TEffectPipeline::RunSteps(const TEffectSettings& settings, int start, int keepAt, TfcBitmap& target) {
    for (int step = start; step < kStepCount; ++step) {
        if (step == keepAt && checkpointStep_ != keepAt) {
            // Kept before the rotation, the image moves into the kept buffer and is rotated out of it:
            // no copy.
            if (step == kRotateStep && Enabled(settings, kRotateStep)) {
                checkpoint_.SwapPicture(target);
                checkpointStep_ = keepAt;
                RotateFromCheckpoint(settings, target);
                return;
            }
            checkpoint_.Assign(&target);
            checkpointStep_ = keepAt;
        }
        if (!Enabled(settings, step)) continue;
        const TfcBitmap* copied = step == kSourceStep ? SameSizeBufferSource(settings) : nullptr;
        if (!PixelLocal(step) && !copied) {
            ApplyStep(settings, step, target);
            continue;
        }
        if (copied) {
            PrepareTarget(settings, target);
            target.AssignLayout(*copied);
        }
        // The copy and the pixel-local steps up to the next other step or the step whose input is kept.
        int last = step;
        for (int next = step + 1; next < kStepCount && next != keepAt; ++next) {
            if (!Enabled(settings, next)) continue;
            if (!PixelLocal(next)) break;
            last = next;
        }
        RunInStrips(settings, step, last, copied, target);
        step = last;
    }
}

// Steps first to last, pixel-local but for a copy of the source (copied) at the start, strip by strip.
void TEffectPipeline::RunInStrips(const TEffectSettings& settings, int first, int last,
                                  const TfcBitmap* copied, TfcBitmap& target) {
    const bool blends = first <= kBlendStep && kBlendStep <= last && Enabled(settings, kBlendStep);
    TfcBitmap* overlay = blends ? &OverlayAtTargetSize(settings) : nullptr;
    // A copy straight followed by the blend is one pass.
    const bool copyBlended = copied && blends && !AnyEnabled(settings, kSourceStep + 1, kBlendStep);
    ForEachRowStrip(target.Height(), target.BytesPerRow(), [&] {
        for (int step = copyBlended ? kBlendStep : first; step <= last; ++step) {
            if (!Enabled(settings, step)) continue;
            if (copyBlended && step == kBlendStep)
                target.BlendPixelsFrom(*copied, *overlay, settings.blendAmount);
            else if (step == kSourceStep)
                target.CopyPixelsFrom(*copied);
            else if (step == kBlendStep)
                target.AlphaBlend(*overlay, settings.blendAmount, true);
            else
                ApplyStep(settings, step, target);
        }
    });
}

// The last step, out of the kept image into the target, which takes the kept image's properties as a copy
// would.
void TEffectPipeline::RotateFromCheckpoint(const TEffectSettings& settings, TfcBitmap& target) {
    TTargetProperties::Of(checkpoint_).ApplyTo(target);
    target.RotateFrom(checkpoint_, {settings.rotationCenterX, settings.rotationCenterY},
                      settings.rotationAngle);
}

}  // namespace pixmerge
