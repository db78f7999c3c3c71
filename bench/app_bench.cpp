// The main window with a photo as its main picture (4000 x 3000, then 8000 x 6000): the time from a knob's
// position change until the blended image has been painted with its result, as a user turning the knob
// waits for it. The other settings are those a user typically reaches: the built-in overlay blended at
// 128, contrast 50, saturation 500, sharpen 3, rotation 30; then with sponge 50 and emboss on as well.

#include "file_dialogs.h"
#include "photo.h"
#include "ratio_reporter.h"

#include "app/application.h"
#include "app/main_window.h"
#include "converter/full_slide.h"
#include "imager/imager.h"
#include "tests/support/offscreen_platform.h"
#include "widgets/knob.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <memory>
#include <optional>
#include <utility>

namespace pixmerge::bench {
namespace {

// Counts the paints that show a result not shown before: the pipeline runs on a worker thread, so a
// knob's change is on the screen once its result has arrived and been painted.
class TFreshPaints : public QObject {
public:
    explicit TFreshPaints(TfcImager& imager) {
        link_.OnChange = [this](TfcBitmap*) { unseenResult_ = true; };
        imager.Core().AddChangeLink(&link_);
        imager.installEventFilter(this);
    }
    int count = 0;
    bool UnseenResult() const { return unseenResult_; }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint && std::exchange(unseenResult_, false)) ++count;
        return false;
    }

private:
    TfcChangeLink link_;
    bool unseenResult_ = false;
};

TQEV_Pixmerge_Main* window = nullptr;
TFreshPaints* freshPaints = nullptr;

// Sets the knob and lets the window run until the result of that position has been painted.
void TurnAndWaitForTheFrame(TiKnob& knob, double position) {
    if (knob.Position() == position) return;
    const int before = freshPaints->count;
    knob.SetPosition(position);
    TfcImager& imager = window->BlendedImage();
    while (freshPaints->count == before || imager.ResultPending() || freshPaints->UnseenResult())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

struct TSetup {
    int width;
    int height;
    bool spongeAndEmboss;
    bool operator==(const TSetup&) const = default;
};

TFileDialogs* dialogs = nullptr;
QTemporaryDir* folder = nullptr;
std::optional<TSetup> current;

// Loads the photo of the setup's size and sets the knobs, once for every benchmark of the same setup.
void Prepare(const TSetup& setup) {
    if (current == setup) return;
    if (!current || current->width != setup.width) {
        TfcBitmap photo;
        FillPhoto(photo, setup.width, setup.height);
        const QString file = folder->filePath(QString("main-%1.bmp").arg(setup.width));
        photo.SaveToFile(file.toStdString());
        dialogs->SetFile(file);
        window->LoadMainImage();
        window->BlendedImage().Core().WorkBitmap();  // the loaded picture's run has ended
    }
    for (const auto& [name, value] : {std::pair{"ikAlphaBlend", 128},
                                      {"ikContrast", 50},
                                      {"ikSaturation", 500},
                                      {"ikSharpen", 3},
                                      {"ikRotation", 30},
                                      {"ikSponge", setup.spongeAndEmboss ? 50 : 0}})
        TurnAndWaitForTheFrame(*window->findChild<TiKnob*>(name), value);
    window->findChild<QCheckBox*>("lmd_chkEmbossed")->setChecked(setup.spongeAndEmboss);
    window->BlendedImage().Core().WorkBitmap();
    current = setup;
}

void KnobChangeToPaintedFrame(benchmark::State& state, const char* knobName, double first, double second,
                              TSetup setup) {
    Prepare(setup);
    auto* knob = window->findChild<TiKnob*>(knobName);
    TurnAndWaitForTheFrame(*knob, first);
    for (auto _ : state)
        TurnAndWaitForTheFrame(*knob, knob->Position() == first ? second : first);
    TurnAndWaitForTheFrame(*knob, first);
}

// The window's own time for one change while the knob turns fast, without waiting for results: how long
// input waits. Results arrive meanwhile and are painted as they come; positions between may be skipped.
// The longest change of the run is reported as max_ms.
void KnobTurnedFastWindowTime(benchmark::State& state, const char* knobName, double first, TSetup setup) {
    Prepare(setup);
    auto* knob = window->findChild<TiKnob*>(knobName);
    TurnAndWaitForTheFrame(*knob, first);
    double longest = 0;
    int step = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        knob->SetPosition(first + 1 + step++ % 20);
        longest = std::max(
            longest,
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    state.counters["max_ms"] = longest;
    TurnAndWaitForTheFrame(*knob, first);
}

void Configure(benchmark::internal::Benchmark* b) {
    b->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly(true)->UseRealTime();
}

constexpr TSetup k12MP{4000, 3000, false}, k48MP{8000, 6000, false};
constexpr TSetup k12MPSpongeEmboss{4000, 3000, true}, k48MPSpongeEmboss{8000, 6000, true};

#define KNOBS(suffix, setup)                                                                          \
    BENCHMARK_CAPTURE(KnobChangeToPaintedFrame, Blend_##suffix, "ikAlphaBlend", 128, 129, setup)      \
        ->Apply(Configure);                                                                           \
    BENCHMARK_CAPTURE(KnobChangeToPaintedFrame, Contrast_##suffix, "ikContrast", 50, 51, setup)       \
        ->Apply(Configure);                                                                           \
    BENCHMARK_CAPTURE(KnobChangeToPaintedFrame, Rotation_##suffix, "ikRotation", 30, 31, setup)       \
        ->Apply(Configure);                                                                           \
    BENCHMARK_CAPTURE(KnobChangeToPaintedFrame, Saturation_##suffix, "ikSaturation", 500, 501, setup) \
        ->Apply(Configure)

KNOBS(12MP, k12MP);
KNOBS(48MP, k48MP);
BENCHMARK_CAPTURE(KnobTurnedFastWindowTime, Contrast_48MP, "ikContrast", 50, k48MP)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(200)
    ->UseRealTime();
KNOBS(12MP_SpongeEmboss, k12MPSpongeEmboss);
KNOBS(48MP_SpongeEmboss, k48MPSpongeEmboss);

}  // namespace
}  // namespace pixmerge::bench

int main(int argc, char** argv) {
    using namespace pixmerge;
    test::PreferOffscreenPlatform();
    TPixmergeApplication application(argc, argv);
    // The window's settings stay out of the user's folders.
    QTemporaryDir folder;
    qputenv("XDG_CONFIG_HOME", folder.filePath("config").toUtf8());
    bench::TFileDialogs dialogs({});
    bench::dialogs = &dialogs;
    bench::folder = &folder;
    TDialogsOverride override_(dialogs);
    TFullSlide slide;
    TQEV_Pixmerge_Main mainWindow(slide);
    bench::window = &mainWindow;
    mainWindow.show();
    bench::TFreshPaints freshPaints(mainWindow.BlendedImage());
    bench::freshPaints = &freshPaints;
    return bench::RunWithRatios(argc, argv);
}
