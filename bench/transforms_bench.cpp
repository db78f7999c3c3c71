// Flip, rotate and wave of a 4000 x 3000 picture.

#include "photo.h"
#include "ratio_reporter.h"

#include "engine/fc_bitmap.h"

namespace pixmerge::bench {

namespace {

void Configure(benchmark::internal::Benchmark* b) {
    b->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly(true)->UseRealTime();
}

void Flip(benchmark::State& state, bool horizontal) {
    TfcBitmap photo;
    FillPhoto(photo, kPhotoWidth, kPhotoHeight);
    for (auto _ : state)
        photo.Flip(horizontal);
}
BENCHMARK_CAPTURE(Flip, LeftRight, true)->Apply(Configure);
BENCHMARK_CAPTURE(Flip, TopBottom, false)->Apply(Configure);

// Every pixel is taken from another place: the picture turns about its centre each time.
void Rotate30(benchmark::State& state) {
    TfcBitmap photo;
    FillPhoto(photo, kPhotoWidth, kPhotoHeight);
    for (auto _ : state)
        photo.Rotate({-1, -1}, 30);
}
BENCHMARK(Rotate30)->Apply(Configure);

// The same turn into another buffer of the photo's size, which needs no temporary; other angles read
// the source along other lines.
void RotateFrom(benchmark::State& state, double angle) {
    TfcBitmap photo, target;
    FillPhoto(photo, kPhotoWidth, kPhotoHeight);
    target.SetSize(kPhotoWidth, kPhotoHeight);
    for (auto _ : state)
        target.RotateFrom(photo, {-1, -1}, angle);
}
BENCHMARK_CAPTURE(RotateFrom, 30, 30)->Apply(Configure);
BENCHMARK_CAPTURE(RotateFrom, 3, 3)->Apply(Configure);
BENCHMARK_CAPTURE(RotateFrom, 45, 45)->Apply(Configure);
BENCHMARK_CAPTURE(RotateFrom, 90, 90)->Apply(Configure);
BENCHMARK_CAPTURE(RotateFrom, 150, 150)->Apply(Configure);

void Wave(benchmark::State& state, bool wrap) {
    TfcBitmap photo;
    FillPhoto(photo, kPhotoWidth, kPhotoHeight);
    for (auto _ : state)
        photo.Wave(40, 30, 12, wrap);
}
BENCHMARK_CAPTURE(Wave, Wrap_40_30_12, true)->Apply(Configure);
BENCHMARK_CAPTURE(Wave, NoWrap_40_30_12, false)->Apply(Configure);

}  // namespace

}  // namespace pixmerge::bench
