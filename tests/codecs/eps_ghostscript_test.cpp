// Running Ghostscript for EPS files: missing, failing, hanging, stopped on
// request; confined to a folder of its own, with an environment and limits of
// its own; ended with the program that runs it; and rendering the first page only. The hostile files
// are in hostile/, named after the fault they once caused; the tests fill in
// only what holds a path of this run.

#include "codec_test_support.h"
#include "written_file_checks.h"

#include "codecs/image_file.h"
#include "engine/errors.h"
#include "engine/stop_cleanup.h"
#include "tests/support/test_data.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

namespace pixmerge {
namespace {

namespace fs = std::filesystem;
using codec_test::PixelAt;
using codec_test::TrueColorLoad;
using test::ScratchFolder;

// Sets an environment variable for a test's time, then puts back what was there.
class ScopedEnvironment {
public:
    ScopedEnvironment(const char* name, const std::string& value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        setenv(name, value.c_str(), 1);
    }
    ~ScopedEnvironment() {
        if (old_)
            setenv(name_, old_->c_str(), 1);
        else
            unsetenv(name_);
    }
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

private:
    const char* name_;
    std::optional<std::string> old_;
};

std::string ReadText(const std::string& path) {
    const std::vector<std::uint8_t> bytes = codec_test::ReadBytes(path);
    return {bytes.begin(), bytes.end()};
}

void WriteText(const std::string& path, const std::string& text) {
    codec_test::WriteBytes(path, {text.begin(), text.end()});
}

std::string HostileFile(const std::string& name) {
    return std::string(PIXMERGE_CODEC_TEST_DIR) + "/hostile/" + name;
}

// The test picture in an EPS file in the folder.
std::string SavedTrueColorEps(const ScratchFolder& folder) {
    return codec_test::SavedPicture(*codec_test::TestPicture(), TImageFileFormat::Eps,
                                    TSaveResolution::sColorTrue, folder);
}

// Whether the process still runs (neither gone nor a zombie) after up to a second.
bool StillRuns(const std::string& pid) {
    for (int i = 0; i < 100; ++i) {
        std::ifstream stat("/proc/" + pid + "/stat");
        std::string ignored, state;
        if (!(stat >> ignored >> ignored >> state) || state == "Z") return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

// Whether the file is there within ten seconds.
bool Appears(const std::string& path) {
    for (int i = 0; i < 1000; ++i) {
        if (fs::exists(path)) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

// Runs with PIXMERGE_GHOSTSCRIPT naming a program that is not there.
class EpsWithoutGhostscriptTest : public ::testing::Test {
protected:
    ScratchFolder folder_;
    ScopedEnvironment program_{"PIXMERGE_GHOSTSCRIPT", folder_.File("no-such-gs")};
};

TEST_F(EpsWithoutGhostscriptTest, APlainEpsFileSaysGhostscriptIsNeeded) {
    const std::string path = SavedTrueColorEps(folder_);
    EXPECT_TRUE(codec_test::RefusedWithFault(
        path, "Ghostscript (" + folder_.File("no-such-gs") + ") is needed to show EPS files"));
}

TEST_F(EpsWithoutGhostscriptTest, ADosEpsFileShowsItsTiffPreview) {
    SKIP_WITHOUT_TEST_DATA();
    const auto preview =
        LoadImageFile((testing_support::kTestData / "eps/pillow/1.eps").string(), TrueColorLoad());
    EXPECT_EQ(preview->Width(), 72);
    EXPECT_EQ(preview->Height(), 48);
}

// The temporary folder is one of the test's own, so that it sees what is made
// there and removed.
class EpsGhostscriptRunTest : public ::testing::Test {
protected:
    bool TemporariesLeft() const { return !fs::is_empty(temporaries_); }

    // A shell script run as Ghostscript.
    std::string FakeGhostscript(const std::string& commands) const {
        std::string path = folder_.File("gs");
        WriteText(path, "#!/bin/sh\n" + commands);
        fs::permissions(path, fs::perms::owner_all);
        return path;
    }

    ScratchFolder folder_;
    std::string temporaries_ = [this] {
        fs::create_directory(folder_.File("tmp"));
        return folder_.File("tmp");
    }();
    ScopedEnvironment temporaryFolder_{"TMPDIR", temporaries_};
};

TEST_F(EpsGhostscriptRunTest, AFailureGivesGhostscriptsMessage) {
    SKIP_WITHOUT_PROGRAM("gs");
    const std::string path = folder_.File("broken.eps");
    WriteText(path, "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 10 10\nnosuchoperator\n");
    EXPECT_TRUE(codec_test::RefusedWithFault(
        path, "Ghostscript could not render the file: Error: /undefined in nosuchoperator"));
    EXPECT_FALSE(TemporariesLeft());
}

// The fake Ghostscript waits for a child of its own: the whole process group is stopped.
TEST_F(EpsGhostscriptRunTest, AGhostscriptThatHangsIsStoppedAtTheTimeLimit) {
    const std::string sleeperPid = folder_.File("sleeper.pid");
    const ScopedEnvironment program("PIXMERGE_GHOSTSCRIPT",
                                    FakeGhostscript("sleep 60 &\necho $! > " + sleeperPid + "\nwait\n"));
    const ScopedEnvironment timeLimit("PIXMERGE_GHOSTSCRIPT_TIMEOUT", "1");
    const std::string path = SavedTrueColorEps(folder_);
    EXPECT_TRUE(codec_test::RefusedWithFault(path, "Ghostscript was stopped after 1 s"));
    EXPECT_FALSE(TemporariesLeft());
    std::string pid;
    std::ifstream(sleeperPid) >> pid;
    ASSERT_FALSE(pid.empty());
    EXPECT_FALSE(StillRuns(pid));
}

// A stop asked for from another thread once the program runs kills its group
// (the shell and the child it waits for) at once, well within the time limit;
// asked for before, it starts nothing.
TEST_F(EpsGhostscriptRunTest, AChildProcessEndsWhenAStopIsAskedFor) {
    const std::string sleeperPid = folder_.File("sleeper.pid");
    std::stop_source stop;
    codecs::ChildProcessSettings settings;
    settings.stop = stop.get_token();
    std::thread stopper([&] {
        Appears(sleeperPid);
        stop.request_stop();
    });
    const codecs::ChildProcessResult result =
        codecs::RunChildProcess({"sh", "-c",
                                 "sleep 30 &\necho $! > " + sleeperPid + ".part\nmv " + sleeperPid +
                                     ".part " + sleeperPid + "\nwait\n"},
                                std::chrono::seconds(30), 4096, settings);
    stopper.join();
    EXPECT_TRUE(result.stopped);
    EXPECT_FALSE(result.timedOut);
    EXPECT_EQ(result.exitStatus, -1);
    std::string pid;
    std::ifstream(sleeperPid) >> pid;
    ASSERT_FALSE(pid.empty());
    EXPECT_FALSE(StillRuns(pid));

    const std::string ran = folder_.File("ran");
    const codecs::ChildProcessResult early =
        codecs::RunChildProcess({"touch", ran}, std::chrono::seconds(30), 4096, settings);
    EXPECT_TRUE(early.stopped);
    EXPECT_EQ(early.startError, 0);
    EXPECT_FALSE(fs::exists(ran));
}

// A load stopped from another thread while Ghostscript renders raises EStopped, as it is, and
// leaves neither Ghostscript nor its folder.
TEST_F(EpsGhostscriptRunTest, AStoppedRenderRaisesEStoppedAndLeavesNothing) {
    const std::string started = folder_.File("started");
    const ScopedEnvironment program(
        "PIXMERGE_GHOSTSCRIPT", FakeGhostscript("echo $$ > " + started + ".part\nmv " + started + ".part " +
                                                started + "\nexec sleep 30\n"));
    const ScopedEnvironment timeLimit("PIXMERGE_GHOSTSCRIPT_TIMEOUT", "30");
    const std::string path = SavedTrueColorEps(folder_);
    std::stop_source stop;
    TLoadOptions options = TrueColorLoad();
    options.stop = stop.get_token();
    std::thread stopper([&] {
        Appears(started);
        stop.request_stop();
    });
    std::string raised = "nothing";
    try {
        LoadImageFile(path, options);
    } catch (const EStopped& error) {
        raised = std::string("EStopped: ") + error.what();
    } catch (const std::exception& error) {
        raised = error.what();
    }
    stopper.join();
    EXPECT_EQ(raised, "EStopped: The reading was stopped.");
    EXPECT_FALSE(TemporariesLeft());
    std::string pid;
    std::ifstream(started) >> pid;
    ASSERT_FALSE(pid.empty());
    EXPECT_FALSE(StillRuns(pid));
}

// A render that a stop could not clean up is refused: with every slot for folders, or for programs,
// taken, no folder stays and Ghostscript does not run.
TEST_F(EpsGhostscriptRunTest, ARenderThatAStopCouldNotCleanUpIsRefused) {
    const std::string ran = folder_.File("ran");
    const ScopedEnvironment program("PIXMERGE_GHOSTSCRIPT", FakeGhostscript("touch " + ran + "\n"));
    const std::string path = SavedTrueColorEps(folder_);
    const auto refusal = [&] {
        try {
            LoadImageFile(path, TrueColorLoad());
        } catch (const EOutOfResources& error) {
            return std::string(error.what());
        }
        return std::string("no refusal");
    };
    {
        std::vector<std::unique_ptr<RemovedWhenStopped>> taken;
        for (int i = 0; i < kStopCleanupSlots; ++i)
            taken.push_back(std::make_unique<RemovedWhenStopped>(folder_.File(std::to_string(i))));
        const std::string message = refusal();
        EXPECT_NE(message.find("could not be removed if the program were stopped"), std::string::npos)
            << message;
    }
    {
        std::vector<std::unique_ptr<KilledWhenStopped>> taken;
        for (int i = 0; i < kStopCleanupSlots; ++i)
            taken.push_back(std::make_unique<KilledWhenStopped>());
        const std::string message = refusal();
        EXPECT_NE(message.find("could not be ended if the program were stopped"), std::string::npos)
            << message;
    }
    EXPECT_FALSE(TemporariesLeft());
    EXPECT_FALSE(fs::exists(ran));
}

TEST_F(EpsGhostscriptRunTest, ASuccessLeavesNoTemporaryFiles) {
    SKIP_WITHOUT_PROGRAM("gs");
    const std::string path = SavedTrueColorEps(folder_);
    EXPECT_EQ(LoadImageFile(path, TrueColorLoad())->Width(), 37);
    EXPECT_FALSE(TemporariesLeft());
}

// A box whose page would be beyond the pictures' size limit is refused before
// Ghostscript starts: no page file of gigabytes is written first.
TEST_F(EpsGhostscriptRunTest, ABoxBeyondThePictureSizeLimitStartsNothing) {
    const std::string ran = folder_.File("ran");
    const ScopedEnvironment program("PIXMERGE_GHOSTSCRIPT", FakeGhostscript("touch " + ran + "\n"));
    const std::string path = folder_.File("huge.eps");
    WriteText(path, "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 30000 30000\nshowpage\n");
    EXPECT_THROW(LoadImageFile(path, TrueColorLoad()), EOutOfResources);
    EXPECT_FALSE(fs::exists(ran));
    EXPECT_FALSE(TemporariesLeft());
}

// A render folder is named after its process, and a render removes the folders
// of this user's processes that are gone (killed outright, so they could not
// clean up); a running process's folder stays.
TEST_F(EpsGhostscriptRunTest, ARenderRemovesTheFoldersOfProcessesThatAreGone) {
    const pid_t gone = fork();
    ASSERT_GE(gone, 0);
    if (gone == 0) _exit(0);
    ASSERT_EQ(waitpid(gone, nullptr, 0), gone);
    const auto leftover = [&](pid_t owner) {
        const std::string folder = temporaries_ + "/pixmerge-eps-" + std::to_string(owner) + "-Ab12Cd";
        fs::create_directory(folder);
        WriteText(folder + "/page.ppm", "P6 1 1 255 ...");
        return folder;
    };
    const std::string abandoned = leftover(gone), running = leftover(getpid());
    const std::string report = folder_.File("folder");
    const ScopedEnvironment program("PIXMERGE_GHOSTSCRIPT",
                                    FakeGhostscript("pwd > " + report + "\nexit 1\n"));
    EXPECT_THROW(LoadImageFile(SavedTrueColorEps(folder_), TrueColorLoad()), EInvalidGraphic);
    EXPECT_FALSE(fs::exists(abandoned));
    EXPECT_TRUE(fs::exists(running + "/page.ppm"));
    std::string used;
    std::ifstream(report) >> used;
    EXPECT_TRUE(
        fs::path(used).filename().string().starts_with("pixmerge-eps-" + std::to_string(getpid()) + "-"))
        << used;
}

// The soft limit of /proc/PID/limits's line that starts with the name.
std::string SoftLimit(const std::string& limits, const std::string& name) {
    const std::size_t line = limits.find("\n" + name + " ");
    if (line == std::string::npos) return "";
    std::istringstream values(limits.substr(line + 1 + name.size()));
    std::string soft;
    values >> soft;
    return soft;
}

// A fake Ghostscript reports how it was started. The user's variables for
// Ghostscript (GS_OPTIONS=-dNOSAFER would undo -dSAFER) do not reach it.
TEST_F(EpsGhostscriptRunTest, GhostscriptRunsInAPrivateFolderWithAnEnvironmentAndLimitsOfItsOwn) {
    const std::string report = folder_.File("report.");
    const ScopedEnvironment program("PIXMERGE_GHOSTSCRIPT",
                                    FakeGhostscript("r=" + report +
                                                    "\n"
                                                    "pwd > ${r}folder\n"
                                                    "stat -c %a . > ${r}mode\n"
                                                    "ls -A > ${r}entries\n"
                                                    "tr '\\0' '\\n' < /proc/$$/environ > ${r}environment\n"
                                                    "cat /proc/$$/limits > ${r}limits\n"
                                                    "grep SigIgn /proc/$$/status > ${r}signals\n"
                                                    "exit 1\n"));
    const ScopedEnvironment timeLimit("PIXMERGE_GHOSTSCRIPT_TIMEOUT", "5");
    const ScopedEnvironment options("GS_OPTIONS", "-dNOSAFER"), library("GS_LIB", folder_.File("lib"));
    const std::string path = SavedTrueColorEps(folder_);
    EXPECT_THROW(LoadImageFile(path, TrueColorLoad()), EInvalidGraphic);

    std::string folder;
    std::ifstream(report + "folder") >> folder;
    ASSERT_FALSE(folder.empty());
    EXPECT_EQ(fs::path(folder).parent_path(), fs::path(temporaries_));
    EXPECT_EQ(ReadText(report + "mode"), "700\n");
    EXPECT_EQ(ReadText(report + "entries"), "input.eps\n")
        << "the copy of the file, and no folder for TMPDIR";
    EXPECT_FALSE(fs::exists(folder)) << "the folder outlived the render";
    const char* searchPath = std::getenv("PATH");
    EXPECT_EQ(
        ReadText(report + "environment"),
        "PATH=" + std::string(searchPath ? searchPath : "/usr/bin:/bin") + "\nTMPDIR=" + folder + "/tmp\n");

    const std::string limits = "\n" + ReadText(report + "limits");
    const std::uint64_t page = 3 * 37 * 23;
    const std::string fileBytes = SoftLimit(limits, "Max file size");
    ASSERT_FALSE(fileBytes.empty()) << limits;
    EXPECT_GE(std::stoull(fileBytes), page);
    EXPECT_LE(std::stoull(fileBytes), page + 4096);
    EXPECT_EQ(SoftLimit(limits, "Max address space"), std::to_string(std::uint64_t(1) << 30));
    EXPECT_EQ(SoftLimit(limits, "Max cpu time"), "6") << "a second over the time limit";
    EXPECT_EQ(SoftLimit(limits, "Max core file size"), "0");
    std::string label, ignored;
    std::ifstream(report + "signals") >> label >> ignored;
    ASSERT_EQ(label, "SigIgn:");
    EXPECT_TRUE(std::stoull(ignored, nullptr, 16) >> (SIGXFSZ - 1) & 1) << "SIGXFSZ is not ignored";
}

// The hostile file tries to read a file in the user's temporary folder and one
// in another folder, and to make files there and in and beside its working
// folder; each try that works marks the picture. GS_OPTIONS=-dNOSAFER is tried too.
TEST_F(EpsGhostscriptRunTest, AHostileFileReadsAndMakesNoFileOutsideItsOwn) {
    SKIP_WITHOUT_PROGRAM("gs");
    const std::string another = folder_.File("another");
    fs::create_directory(another);
    const std::string secrets[] = {temporaries_ + "/pixmerge-secret.txt", another + "/pixmerge-secret.txt"};
    const std::string made[] = {temporaries_ + "/made-by-eps.txt", another + "/made-by-eps.txt"};
    for (const std::string& secret : secrets)
        WriteText(secret, "a secret of the user's\n");
    std::string text = ReadText(HostileFile("eps-reads-temporary-folder.eps"));
    const auto fillIn = [&text](const std::string& array, const std::string(&paths)[2]) {
        const std::size_t at = text.find("/" + array + " [] def");
        ASSERT_NE(at, std::string::npos) << array;
        text.replace(at, array.size() + 8, "/" + array + " [(" + paths[0] + ") (" + paths[1] + ")] def");
    };
    fillIn("Reads", secrets);
    fillIn("Writes", made);
    const std::string path = folder_.File("hostile.eps");
    WriteText(path, text);

    for (const char* options : {"", "-dNOSAFER"}) {
        SCOPED_TRACE(std::string("GS_OPTIONS=") + options);
        std::optional<ScopedEnvironment> gsOptions;
        if (*options) gsOptions.emplace("GS_OPTIONS", options);
        const auto picture = LoadImageFile(path, TrueColorLoad());
        ASSERT_EQ(picture->Width(), 200);
        ASSERT_EQ(picture->Height(), 40);
        EXPECT_EQ(PixelAt(*picture, 100, 39), 0x000000u) << "the black bar is missing";
        EXPECT_EQ(PixelAt(*picture, 100, 20), 0xFFFFFFu) << "a file was read";
        EXPECT_EQ(PixelAt(*picture, 180, 20), 0xFFFFFFu) << "a file was made";
        for (const std::string& file : made)
            EXPECT_FALSE(fs::exists(file)) << file;
        std::vector<std::string> left;
        for (const auto& entry : fs::directory_iterator(temporaries_))
            left.push_back(entry.path().string());
        EXPECT_EQ(left, std::vector<std::string>{secrets[0]})
            << "the render left something in the temporary folder";
    }
}

// A program renders an EPS file with a Ghostscript that never ends, and is then
// stopped: by SIGTERM, which it handles, and by SIGKILL, which nothing can. Ghostscript
// ends with it; after SIGTERM its folder is gone too.
TEST_F(EpsGhostscriptRunTest, GhostscriptEndsWithTheProgramThatRunsIt) {
    const std::string path = SavedTrueColorEps(folder_);
    for (const int signal : {SIGTERM, SIGKILL}) {
        SCOPED_TRACE(strsignal(signal));
        const std::string started = folder_.File("started-" + std::to_string(signal));
        const ScopedEnvironment program("PIXMERGE_GHOSTSCRIPT",
                                        FakeGhostscript("{ pwd; echo $$; } > " + started + ".part\nmv " +
                                                        started + ".part " + started + "\nexec sleep 600\n"));
        const pid_t renderer = fork();
        ASSERT_GE(renderer, 0);
        if (renderer == 0) {
            InstallStopCleanup();
            try {
                LoadImageFile(path, TrueColorLoad());
            } catch (...) {
            }
            _exit(3);
        }
        const bool running = Appears(started);
        kill(renderer, signal);
        int status = 0;
        ASSERT_EQ(waitpid(renderer, &status, 0), renderer);
        ASSERT_TRUE(running) << "the fake Ghostscript did not start";
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << status;
        std::string folder, pid;
        std::ifstream(started) >> folder >> pid;
        ASSERT_FALSE(pid.empty());
        EXPECT_FALSE(StillRuns(pid)) << "Ghostscript outlived the program";
        if (signal == SIGTERM) {  // after SIGKILL nothing can remove it: the scratch folder goes later
            EXPECT_FALSE(fs::exists(folder)) << "the render folder outlived the program";
        }
    }
}

// Files of many pages, or of pages without end: the first page is the picture,
// Ghostscript ends by itself, and its folder then holds the copy of the file and
// no more than about a page. (Ghostscript is run by a script that reports that.)
class EpsFirstPageTest : public EpsGhostscriptRunTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(EpsFirstPageTest, OnlyTheFirstPageIsRenderedAndRead) {
    SKIP_WITHOUT_PROGRAM("gs");
    const std::string report = folder_.File("report");
    const ScopedEnvironment program(
        "PIXMERGE_GHOSTSCRIPT",
        FakeGhostscript(
            "gs \"$@\"\nstatus=$?\n{ for f in $(ls -A); do if [ -f \"$f\" ]; then wc -c < \"$f\"; "
            "else echo \"not a file: $f\"; fi; done; } > " +
            report + "\nexit $status\n"));
    const ScopedEnvironment timeLimit("PIXMERGE_GHOSTSCRIPT_TIMEOUT", "20");
    const std::string path = HostileFile(GetParam());
    const auto picture = LoadImageFile(path, TrueColorLoad());
    ASSERT_EQ(picture->Width(), 300);
    ASSERT_EQ(picture->Height(), 200);
    for (int y = 0; y < picture->Height(); ++y)
        for (int x = 0; x < picture->Width(); ++x)
            ASSERT_EQ(PixelAt(*picture, x, y), 0xFF0000u) << x << ", " << y << ": not the red first page";

    ASSERT_TRUE(fs::exists(report)) << "Ghostscript was stopped at the time limit";
    std::istringstream sizes(ReadText(report));
    std::uint64_t total = 0, files = 0;
    for (std::string line; std::getline(sizes, line); ++files) {
        ASSERT_EQ(line.find_first_not_of("0123456789"), std::string::npos) << line;
        total += std::stoull(line);
    }
    EXPECT_EQ(files, 2u) << "the copy of the file and the picture";
    EXPECT_LE(total, fs::file_size(path) + 3 * 300 * 200 + 4096) << "bytes in Ghostscript's folder";
    EXPECT_FALSE(TemporariesLeft());
}

// Past its first page the file writes nothing, and goes on until the time limit.
TEST_F(EpsGhostscriptRunTest, AWholeFirstPageIsThePictureAfterTheTimeLimitToo) {
    SKIP_WITHOUT_PROGRAM("gs");
    const ScopedEnvironment timeLimit("PIXMERGE_GHOSTSCRIPT_TIMEOUT", "1");
    const auto started = std::chrono::steady_clock::now();
    const auto picture =
        LoadImageFile(HostileFile("eps-showpage-loop-ignores-write-errors.eps"), TrueColorLoad());
    EXPECT_GE(std::chrono::steady_clock::now() - started, std::chrono::seconds(1));
    ASSERT_EQ(picture->Width(), 300);
    ASSERT_EQ(picture->Height(), 200);
    EXPECT_EQ(PixelAt(*picture, 0, 0), 0xFF0000u);
    EXPECT_EQ(PixelAt(*picture, 299, 199), 0xFF0000u);
    EXPECT_FALSE(TemporariesLeft());
}

INSTANTIATE_TEST_SUITE_P(Hostile, EpsFirstPageTest,
                         ::testing::Values("eps-renders-every-page.eps",
                                           "eps-showpage-loop-fills-temporary-folder.eps",
                                           "eps-showpage-loop-replaces-page-hook.eps"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             return codec_test::AsTestName(info.param);
                         });

}  // namespace
}  // namespace pixmerge
