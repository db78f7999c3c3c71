#pragma once
// The effect pipeline as a function of a snapshot of the settings, and the
// image it keeps between runs.
//
// A run brings the source into the target and applies the enabled steps in
// their fixed order. Turning one knob changes one step, so the pipeline keeps
// the image as it was before the step that changed last time (the checkpoint)
// and starts there while nothing before it changes. Each step is the same
// operation on the same image as in a run from the source, so the bytes are
// those of a full run.

#include "engine/fc_bitmap.h"
#include "engine/graphic.h"

#include <cstdint>
#include <memory>

namespace pixmerge {

// The properties of the target an assignment of the source replaces, and that the steps and the
// painting read (the key colour, transparency): a run starts from the target's own.
struct TTargetProperties {
    bool transparent = false;
    TColor transparentColor = clNone;
    bool smoothStretching = false;
    bool respectPalette = false;
    TPixelFormat pixelFormat = TPixelFormat::pf24bit;

    static TTargetProperties Of(const TfcBitmap& bitmap);
    void ApplyTo(TfcBitmap& bitmap) const;
    bool operator==(const TTargetProperties&) const = default;
};

// Everything a run reads, taken on the user-interface thread, so that a run elsewhere sees one
// consistent state. The source and the overlay are shared, not copied: their holders replace them
// rather than change them in place.
struct TEffectSettings {
    std::shared_ptr<TGraphic> source;
    // Raised whenever the source or the overlay may have changed in place: nothing kept from before is
    // used again.
    std::uint64_t sourceVersion = 0;
    int width = 0;
    int height = 0;
    TTargetProperties target;
    bool tileMode = false;
    bool smoothStretching = false;  // the imager's, for a stretched source

    bool grayScale = false;
    int lightness = 0;
    std::shared_ptr<TfcBitmap> overlay;
    std::uint8_t blendAmount = 0;
    bool colorize = false;
    TColor colorRGB = 0;
    bool tint = false;
    TColor tintRGB = 0;
    int sponge = 0;
    int saturation = -1;
    int gaussianBlur = 0;
    bool embossed = false;
    bool inverted = false;
    int contrast = 0;
    int sharpen = 0;
    bool horizontallyFlipped = false;
    bool verticallyFlipped = false;
    int waveXDiv = 0;
    int waveYDiv = 0;
    int waveRatio = 0;
    bool waveWrap = false;
    int rotationCenterX = -1;
    int rotationCenterY = -1;
    int rotationAngle = 0;
};

class TEffectPipeline {
public:
    // Makes target the settings' result; the target takes the settings' size.
    void Run(const TEffectSettings& settings, TfcBitmap& target);

    // The step the kept image is the input of, or 0 when there is none (for tests and benchmarks).
    int CheckpointStep() const { return checkpointStep_; }

private:
    // Steps start..16 on the image in the target, keeping the input of step keepAt.
    void RunSteps(const TEffectSettings& settings, int start, int keepAt, TfcBitmap& target);
    void RunInStrips(const TEffectSettings& settings, int first, int last, const TfcBitmap* copied,
                     TfcBitmap& target);
    void RotateFromCheckpoint(const TEffectSettings& settings, TfcBitmap& target);
    // The overlay of another size than the target, as the blend stretches it, for reuse.
    TfcBitmap& OverlayAtTargetSize(const TEffectSettings& settings);

    TEffectSettings last_;
    bool hasLast_ = false;
    TfcBitmap stretchedOverlay_;
    std::shared_ptr<TfcBitmap> stretchedFrom_;
    std::uint64_t stretchedVersion_ = 0;
    TfcBitmap checkpoint_;
    int checkpointStep_ = 0;
};

}  // namespace pixmerge
