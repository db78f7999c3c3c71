// The effect pipeline on a 4000 x 3000 picture with the settings a user typically
// reaches, its steps measured alone, and one paint of an 800 x 600 control.

#include "photo.h"
#include "ratio_reporter.h"

#include "imager/imager_core.h"

namespace pixmerge::bench {

namespace {

void Configure(benchmark::internal::Benchmark* b) {
    b->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly(true)->UseRealTime();
}

// An 800 x 600 imager as the main window has it (the picture worked at full size, shown
// unscaled) holding the photo, with an equal-size overlay blended at 128, contrast 50,
// saturation 500, sharpen 3 and rotation 30.
struct TypicalImager {
    TfcImagerCore imager;
    TypicalImager() {
        imager.SetBounds(0, 0, 800, 600);
        imager.SetPreProcess(true);
        TfcBitmap photo, overlay;
        FillPhoto(photo, kPhotoWidth, kPhotoHeight);
        FillPhoto(overlay, kPhotoWidth, kPhotoHeight);
        overlay.Flip(true);
        TfcBitmapOptions& options = imager.BitmapOptions();
        options.BeginUpdate();
        imager.Picture().SetGraphic(&photo);
        options.AlphaBlend().SetBitmap(overlay);
        options.AlphaBlend().SetAmount(128);
        options.SetContrast(50);
        options.SetSaturation(500);
        options.SetSharpen(3);
        options.Rotation().SetAngle(30);
        options.EndUpdate();
    }
};

void PipelineRun(benchmark::State& state) {
    TypicalImager typical;
    for (auto _ : state)
        typical.imager.BitmapOptions().ApplyEffects();
}
BENCHMARK(PipelineRun)->Apply(Configure);

// A knob change until the control is painted again (two values, so every call is a change).
void PipelineKnobChange(benchmark::State& state) {
    TypicalImager typical;
    TfcBitmap frame;
    frame.SetSize(800, 600);
    int contrast = 50;
    for (auto _ : state) {
        typical.imager.BitmapOptions().SetContrast(contrast = contrast == 50 ? 51 : 50);
        typical.imager.Paint(frame.Canvas());
    }
}
BENCHMARK(PipelineKnobChange)->Apply(Configure);

// The steps of that run, each alone on the same picture: every step starts from the photo
// (restored outside the timing), so that no step works on its own earlier output.
void PipelineStep(benchmark::State& state, int step) {
    TfcBitmap photo, overlay, work;
    FillPhoto(photo, kPhotoWidth, kPhotoHeight);
    FillPhoto(overlay, kPhotoWidth, kPhotoHeight);
    overlay.Flip(true);
    for (auto _ : state) {
        if (step != 0) {
            state.PauseTiming();
            work.Assign(&photo);
            state.ResumeTiming();
        }
        switch (step) {
            case 0: work.Assign(&photo); break;
            case 1: work.AlphaBlend(overlay, 128, true); break;
            case 2: work.Saturation(500); break;
            case 3: work.Contrast(50); break;
            case 4: work.Sharpen(3); break;
            case 5: work.Rotate({-1, -1}, 30); break;
        }
    }
}
BENCHMARK_CAPTURE(PipelineStep, 0_CopySource, 0)->Apply(Configure);
BENCHMARK_CAPTURE(PipelineStep, 1_AlphaBlend128, 1)->Apply(Configure);
BENCHMARK_CAPTURE(PipelineStep, 2_Saturation500, 2)->Apply(Configure);
BENCHMARK_CAPTURE(PipelineStep, 3_Contrast50, 3)->Apply(Configure);
BENCHMARK_CAPTURE(PipelineStep, 4_Sharpen3, 4)->Apply(Configure);
BENCHMARK_CAPTURE(PipelineStep, 5_Rotate30, 5)->Apply(Configure);

// One paint of an 800 x 600 control in dsStretch with smooth stretching.
void Paint800x600SmoothStretch(benchmark::State& state) {
    TfcImagerCore imager;
    TfcBitmap photo;
    FillPhoto(photo, kPhotoWidth, kPhotoHeight);
    imager.SetBounds(0, 0, 800, 600);
    imager.SetDrawStyle(TfcImagerDrawStyle::dsStretch);
    imager.SetSmoothStretching(true);
    imager.Picture().SetGraphic(&photo);
    TfcBitmap frame;
    frame.SetSize(800, 600);
    for (auto _ : state)
        imager.Paint(frame.Canvas());
}
BENCHMARK(Paint800x600SmoothStretch)->Apply(Configure);

}  // namespace

}  // namespace pixmerge::bench
