// Neighbourhood filters on a 4000 x 3000 picture. The filters work in place, so every
// iteration starts again from the same photo (the copy is not timed).

#include "photo.h"
#include "ratio_reporter.h"

#include "engine/random.h"

#include <cstring>
#include <functional>
#include <vector>

namespace pixmerge::bench {

namespace {

// The same reporting as the other bench files: milliseconds, nine repetitions, aggregates only,
// wall-clock time.
void Configure(benchmark::internal::Benchmark* b) {
    b->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly(true)->UseRealTime();
}

void Filter(benchmark::State& state, const std::function<void(TfcBitmap&)>& filter) {
    TfcBitmap photo;
    FillPhoto(photo, kPhotoWidth, kPhotoHeight);
    const std::size_t bytes = std::size_t(photo.ImageSize());
    const std::vector<std::uint8_t> original(photo.Bits(), photo.Bits() + bytes);
    // The engine's random generator is seeded once, before the loop, so each run of this bench
    // starts from the same sequence; later iterations continue that sequence rather than
    // restarting it.
    SetRandomSeed(1);
    for (auto _ : state) {
        state.PauseTiming();
        // ImageSize bytes are copied back from the start of Bits, the same span that was saved
        // before the loop.
        std::memcpy(photo.Bits(), original.data(), bytes);
        state.ResumeTiming();
        filter(photo);
        // ClobberMemory stops the compiler from treating the filter's writes as dead, since
        // nothing reads the photo afterwards.
        benchmark::ClobberMemory();
    }
}

BENCHMARK_CAPTURE(Filter, Blur_1, [](TfcBitmap& b) { b.Blur(1); })->Apply(Configure);
BENCHMARK_CAPTURE(Filter, GaussianBlur_3, [](TfcBitmap& b) { b.GaussianBlur(3); })->Apply(Configure);
BENCHMARK_CAPTURE(Filter, Emboss, [](TfcBitmap& b) { b.Emboss(); })->Apply(Configure);
BENCHMARK_CAPTURE(Filter, Sharpen_1, [](TfcBitmap& b) { b.Sharpen(1); })->Apply(Configure);
BENCHMARK_CAPTURE(Filter, Sharpen_3, [](TfcBitmap& b) { b.Sharpen(3); })->Apply(Configure);
BENCHMARK_CAPTURE(Filter, Sharpen_250, [](TfcBitmap& b) { b.Sharpen(250); })->Apply(Configure);
BENCHMARK_CAPTURE(Filter, Sponge_10, [](TfcBitmap& b) { b.Sponge(10); })->Apply(Configure);

}  // namespace

}  // namespace pixmerge::bench
