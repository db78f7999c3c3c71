// BMP files, stretching and tiling of a 4000 x 3000 picture.

#include "photo.h"
#include "ratio_reporter.h"

#include "engine/bitmap.h"

#include <filesystem>
#include <fstream>
#include <ostream>
#include <streambuf>

namespace pixmerge::bench {

namespace {

// Every benchmark here is reported in milliseconds over nine repetitions, with only the aggregate
// rows and wall-clock time; the ratio reporter reads its medians from those aggregate rows.
void Configure(benchmark::internal::Benchmark* b) {
    b->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly(true)->UseRealTime();
}

// The function-local static runs its lambda on the first call only, writing the photo to one BMP
// in the temporary directory; every later call returns that same path without writing again.
std::string PhotoFile() {
    static const std::string path = [] {
        std::string file = (std::filesystem::temp_directory_path() / "pixmerge-bench-photo.bmp").string();
        TfcBitmap photo;
        FillPhoto(photo, kPhotoWidth, kPhotoHeight);
        photo.SaveToFile(file);
        return file;
    }();
    return path;
}

// Each iteration reads the whole file into the same bitmap, replacing what the previous iteration
// loaded.
void BmpLoad(benchmark::State& state) {
    const std::string file = PhotoFile();
    TfcBitmap bitmap;
    for (auto _ : state)
        bitmap.LoadFromFile(file);
}
BENCHMARK(BmpLoad)->Apply(Configure);

// Each iteration overwrites the same file; it is removed only once the timed loop has ended.
void BmpSave(benchmark::State& state) {
    TfcBitmap photo;
    FillPhoto(photo, kPhotoWidth, kPhotoHeight);
    const std::string file = (std::filesystem::temp_directory_path() / "pixmerge-bench-save.bmp").string();
    for (auto _ : state)
        photo.SaveToFile(file);
    std::filesystem::remove(file);
}
BENCHMARK(BmpSave)->Apply(Configure);

// The encoding alone, into a stream that discards the bytes: the part of a save that is
// ours, apart from the file system's cost of writing 36 MB.
void BmpSaveToStream(benchmark::State& state) {
    // xsputn claims every byte as written and overflow hands back the character it was given, so
    // the stream does not report failure while SaveToStream writes to it.
    class Discard : public std::streambuf {
    protected:
        std::streamsize xsputn(const char*, std::streamsize count) override { return count; }
        int overflow(int c) override { return c; }
    } discard;
    std::ostream stream(&discard);
    TfcBitmap photo;
    FillPhoto(photo, kPhotoWidth, kPhotoHeight);
    for (auto _ : state)
        photo.SaveToStream(stream);
}
BENCHMARK(BmpSaveToStream)->Apply(Configure);

// Stretches a picture of the first size onto a canvas of the second.
void Stretch(benchmark::State& state, int fromWidth, int fromHeight, int toWidth, int toHeight, bool smooth) {
    TfcBitmap source, target;
    FillPhoto(source, fromWidth, fromHeight);
    source.SetSmoothStretching(smooth);
    target.SetSize(toWidth, toHeight);
    for (auto _ : state)
        target.Canvas().StretchDraw(Rect(0, 0, toWidth, toHeight), source);
}
// Each pair scales by 4 on both axes (4000 / 1000 = 3000 / 750 = 4), down or up, with and without
// smoothing.
BENCHMARK_CAPTURE(Stretch, PlainDown_4000x3000_to_1000x750, 4000, 3000, 1000, 750, false)->Apply(Configure);
BENCHMARK_CAPTURE(Stretch, SmoothDown_4000x3000_to_1000x750, 4000, 3000, 1000, 750, true)->Apply(Configure);
BENCHMARK_CAPTURE(Stretch, PlainUp_1000x750_to_4000x3000, 1000, 750, 4000, 3000, false)->Apply(Configure);
BENCHMARK_CAPTURE(Stretch, SmoothUp_1000x750_to_4000x3000, 1000, 750, 4000, 3000, true)->Apply(Configure);

// The target is 4000 / 300 = 13 1/3 tiles wide and 3000 / 200 = 15 tiles high.
void TileDraw300x200(benchmark::State& state) {
    TfcBitmap tile, target;
    FillPhoto(tile, 300, 200);
    target.SetSize(kPhotoWidth, kPhotoHeight);
    for (auto _ : state)
        tile.TileDraw(target.Canvas(), Rect(0, 0, kPhotoWidth, kPhotoHeight));
}
BENCHMARK(TileDraw300x200)->Apply(Configure);

}  // namespace

}  // namespace pixmerge::bench
