// The main window's memory with two pictures: the process's peak resident size
// while a main and an overlay picture are loaded through the open dialog and the
// knobs are turned, above the size of the shown window without pictures.
// Counted in pictures of 3 bytes a pixel; the goal is at most six. Each size
// runs in a child process of its own, so that one size's peak cannot hide
// another's.

#include "file_dialogs.h"
#include "photo.h"

#include "app/application.h"
#include "app/main_window.h"
#include "converter/full_slide.h"
#include "imager/imager.h"
#include "tests/support/offscreen_platform.h"
#include "widgets/knob.h"

#include <QTemporaryDir>

#include <spawn.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <utility>

extern char** environ;

namespace pixmerge::bench {
namespace {

constexpr double kGoalInPictures = 6;
constexpr char kChildOption[] = "--size";

struct TPictureSize {
    const char* name;
    int width;
    int height;
};
constexpr TPictureSize kSizes[] = {{"12 MP", 4000, 3000}, {"48 MP", 8000, 6000}};

// A "VmRSS"-like field of /proc/self/status, in bytes.
double StatusBytes(const char* field) {
    std::ifstream status("/proc/self/status");
    const std::string prefix = std::string(field) + ":";
    for (std::string line; std::getline(status, line);)
        if (line.rfind(prefix, 0) == 0) return std::stod(line.substr(prefix.size())) * 1024;
    return 0;
}

// Makes the peak resident size start again from the current one.
void ResetPeak() {
    std::ofstream("/proc/self/clear_refs") << "5";
}

constexpr double kMB = 1 << 20;

// Loads both pictures into a shown window and prints one row of the table.
int MeasureWindow(const TPictureSize& size, const QString& mainFile, const QString& overlayFile) {
    int argc = 1;
    char name[] = "app_memory_bench";
    char* argv[] = {name, nullptr};
    test::PreferOffscreenPlatform();
    TPixmergeApplication application(argc, argv);
    QTemporaryDir folder;  // the window's settings stay out of the user's folders
    qputenv("XDG_CONFIG_HOME", folder.filePath("config").toUtf8());
    TFileDialogs dialogs(mainFile);
    TDialogsOverride override_(dialogs);
    TFullSlide slide;
    TQEV_Pixmerge_Main window(slide);
    window.show();
    QCoreApplication::processEvents();

    ResetPeak();
    const double start = StatusBytes("VmRSS");
    window.LoadMainImage();
    dialogs.SetFile(overlayFile);
    window.LoadOverlayImage();
    // The knobs a user typically reaches, each result awaited; then contrast and rotation once more, so
    // that the pipeline keeps an image before a step and moves it.
    for (const auto& [knob, value] : {std::pair{"ikAlphaBlend", 128},
                                      {"ikContrast", 50},
                                      {"ikSaturation", 500},
                                      {"ikSharpen", 3},
                                      {"ikRotation", 30},
                                      {"ikContrast", 51},
                                      {"ikRotation", 31}}) {
        window.findChild<TiKnob*>(knob)->SetPosition(value);
        window.BlendedImage().Core().WorkBitmap();
        QCoreApplication::processEvents();
    }
    const double peak = StatusBytes("VmHWM");
    const double current = StatusBytes("VmRSS");

    const double picture = 3.0 * size.width * size.height;
    std::printf("%-6s %11.0f %10.0f %13.0f %19.2f %6.0f\n", size.name, start / kMB, peak / kMB, current / kMB,
                (peak - start) / picture, kGoalInPictures);
    return 0;
}

void WritePhoto(const QString& file, int width, int height, bool mirrored) {
    TfcBitmap photo;
    FillPhoto(photo, width, height);
    if (mirrored) photo.Flip(true);
    photo.SaveToFile(file.toStdString());
}

int RunChild(const char* self, const TPictureSize& size, const QString& mainFile,
             const QString& overlayFile) {
    const std::string index = std::to_string(&size - kSizes);
    const std::string mainPath = mainFile.toStdString(), overlayPath = overlayFile.toStdString();
    const char* arguments[] = {self,   kChildOption, index.c_str(), mainPath.c_str(), overlayPath.c_str(),
                               nullptr};
    pid_t child = 0;
    if (posix_spawn(&child, "/proc/self/exe", nullptr, nullptr, const_cast<char**>(arguments), environ) != 0)
        return 1;
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}

}  // namespace
}  // namespace pixmerge::bench

int main(int argc, char** argv) {
    using namespace pixmerge::bench;
    if (argc == 5 && std::strcmp(argv[1], kChildOption) == 0)
        return MeasureWindow(kSizes[std::stoi(argv[2])], argv[3], argv[4]);

    std::printf("Main window, main and overlay picture loaded, knobs turned\n");
    std::printf("%-6s %11s %10s %13s %19s %6s\n", "size", "start (MB)", "peak (MB)", "current (MB)",
                "peak - start (pic.)", "goal");
    std::fflush(stdout);
    int failures = 0;
    for (const TPictureSize& size : kSizes) {
        // The files are written here, so that the photos' memory stays out of the measured process.
        QTemporaryDir folder;
        const QString mainFile = folder.filePath("main.bmp"), overlayFile = folder.filePath("overlay.bmp");
        WritePhoto(mainFile, size.width, size.height, false);
        WritePhoto(overlayFile, size.width, size.height, true);
        failures += RunChild(argv[0], size, mainFile, overlayFile) != 0;
    }
    return failures == 0 ? 0 : 1;
}
