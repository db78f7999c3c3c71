// Colour adjustments and the alpha blend on a 4000 x 3000 picture. Every iteration starts
// again from the same photo (the copy is not timed), so repeated runs never flatten it.

#include "photo.h"
#include "ratio_reporter.h"

#include <cstring>
#include <functional>
#include <vector>

namespace pixmerge::bench {

namespace {

void Configure(benchmark::internal::Benchmark* b) {
    b->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly(true)->UseRealTime();
}

void Adjust(benchmark::State& state, const std::function<void(TfcBitmap&)>& adjust) {
    TfcBitmap photo;
    FillPhoto(photo, kPhotoWidth, kPhotoHeight);
    const std::size_t bytes = std::size_t(photo.ImageSize());
    const std::vector<std::uint8_t> original(photo.Bits(), photo.Bits() + bytes);
    for (auto _ : state) {
        state.PauseTiming();
        std::memcpy(photo.Bits(), original.data(), bytes);
        state.ResumeTiming();
        adjust(photo);
        benchmark::ClobberMemory();
    }
}

BENCHMARK_CAPTURE(Adjust, GrayScale, [](TfcBitmap& b) { b.GrayScale(); })->Apply(Configure);
BENCHMARK_CAPTURE(Adjust, Lightness_64, [](TfcBitmap& b) { b.Lightness(64); })->Apply(Configure);
BENCHMARK_CAPTURE(Adjust, Tint_60_20_100, [](TfcBitmap& b) { b.Tint(60, 20, 100); })->Apply(Configure);
BENCHMARK_CAPTURE(Adjust, Saturation_512, [](TfcBitmap& b) { b.Saturation(512); })->Apply(Configure);
BENCHMARK_CAPTURE(Adjust, Invert, [](TfcBitmap& b) { b.Invert(); })->Apply(Configure);
BENCHMARK_CAPTURE(Adjust, Contrast_100, [](TfcBitmap& b) { b.Contrast(100); })->Apply(Configure);
BENCHMARK_CAPTURE(Adjust, Colorize_240_160_200, [](TfcBitmap& b) {
    b.Colorize(240, 160, 200);
})->Apply(Configure);
// With a key colour every pixel is also compared with it.
BENCHMARK_CAPTURE(Adjust, Colorize_Keyed, [](TfcBitmap& b) {
    b.SetTransparentColor(clWhite);
    b.Colorize(240, 160, 200);
})->Apply(Configure);

// An overlay of the same size, a different picture (the photo inverted).
void AlphaBlend128(benchmark::State& state) {
    TfcBitmap overlay;
    FillPhoto(overlay, kPhotoWidth, kPhotoHeight);
    overlay.Invert();
    Adjust(state, [&overlay](TfcBitmap& b) { b.AlphaBlend(overlay, 128, false); });
}
BENCHMARK(AlphaBlend128)->Apply(Configure);

}  // namespace

}  // namespace pixmerge::bench
