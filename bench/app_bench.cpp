// The main window with a 4000 x 3000 main picture: the time from a knob's
// position change until the blended image has been painted again, as a user
// turning the knob waits for it. The other settings are those a user
// typically reaches: the built-in overlay blended at 128, contrast 50,
// saturation 500, sharpen 3, rotation 30.

#include "file_dialogs.h"
#include "photo.h"
#include "ratio_reporter.h"

#include "app/application.h"
#include "app/main_window.h"
#include "converter/full_slide.h"
#include "imager/imager.h"
#include "tests/support/offscreen_platform.h"
#include "widgets/knob.h"

#include <QTemporaryDir>

#include <memory>

namespace pixmerge::bench {
namespace {

class TPaintCounter : public QObject {
public:
    int paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) ++paints;
        return false;
    }
};

TQEV_Pixmerge_Main* window = nullptr;
TPaintCounter* paintCounter = nullptr;

void KnobChangeToPaintedFrame(benchmark::State& state, const char* knobName, double first, double second) {
    auto* knob = window->findChild<TiKnob*>(knobName);
    knob->SetPosition(first);
    const int paintsBefore = paintCounter->paints;
    for (auto _ : state)
        knob->SetPosition(knob->Position() == first ? second : first);
    // Every change must have reached the screen, or the figure means nothing.
    if (paintCounter->paints - paintsBefore < state.iterations())
        state.SkipWithError("a change was not painted");
    knob->SetPosition(first);
}

void Configure(benchmark::internal::Benchmark* b) {
    b->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly(true)->UseRealTime();
}

BENCHMARK_CAPTURE(KnobChangeToPaintedFrame, Blend, "ikAlphaBlend", 128, 129)->Apply(Configure);
BENCHMARK_CAPTURE(KnobChangeToPaintedFrame, Contrast, "ikContrast", 50, 51)->Apply(Configure);
BENCHMARK_CAPTURE(KnobChangeToPaintedFrame, Rotation, "ikRotation", 30, 31)->Apply(Configure);
BENCHMARK_CAPTURE(KnobChangeToPaintedFrame, Saturation, "ikSaturation", 500, 501)->Apply(Configure);

}  // namespace
}  // namespace pixmerge::bench

int main(int argc, char** argv) {
    using namespace pixmerge;
    test::PreferOffscreenPlatform();
    TPixmergeApplication application(argc, argv);
    // The window's settings stay out of the user's folders.
    QTemporaryDir folder;
    qputenv("XDG_CONFIG_HOME", folder.filePath("config").toUtf8());
    TfcBitmap photo;
    bench::FillPhoto(photo, bench::kPhotoWidth, bench::kPhotoHeight);
    const QString file = folder.filePath("main.bmp");
    photo.SaveToFile(file.toStdString());

    bench::TFileDialogs dialogs(file);
    TDialogsOverride override_(dialogs);
    TFullSlide slide;
    TQEV_Pixmerge_Main mainWindow(slide);
    bench::window = &mainWindow;
    mainWindow.show();
    mainWindow.LoadMainImage();
    bench::TPaintCounter counter;
    bench::paintCounter = &counter;
    mainWindow.BlendedImage().installEventFilter(&counter);
    for (const auto& [name, value] : {std::pair{"ikAlphaBlend", 128},
                                      {"ikContrast", 50},
                                      {"ikSaturation", 500},
                                      {"ikSharpen", 3},
                                      {"ikRotation", 30}})
        mainWindow.findChild<TiKnob*>(name)->SetPosition(value);
    return bench::RunWithRatios(argc, argv);
}
