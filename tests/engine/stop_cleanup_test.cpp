#include "engine/stop_cleanup.h"

#include "engine/errors.h"
#include "engine/file_io.h"
#include "tests/support/scratch_folder.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

namespace pixmerge {
namespace {

namespace fs = std::filesystem;

void Touch(const std::string& path) {
    std::ofstream(path) << "x";
}

// A child that registers a file, a folder with files and a process group, and is
// then stopped by the signal (or exits): nothing it registered remains.
TEST(StopCleanupTest, StoppedProgramLeavesNoFilesAndNoChildren) {
    for (const int signal : {SIGINT, SIGTERM, SIGHUP, 0}) {
        SCOPED_TRACE(signal);
        const test::ScratchFolder scratch;
        const std::string file = scratch.File("file.tmp"), folder = scratch.File("render"),
                          kept = scratch.File("kept");
        int ends[2];
        ASSERT_EQ(pipe(ends), 0);
        const pid_t program = fork();
        ASSERT_GE(program, 0);
        if (program == 0) {
            InstallStopCleanup();
            Touch(file);
            fs::create_directory(folder);
            Touch(folder + "/a");
            Touch(folder + "/b");
            Touch(kept);
            KilledWhenStopped groupGuard;
            const pid_t sleeper = fork();
            if (sleeper == 0) {
                setpgid(0, 0);
                execlp("sleep", "sleep", "60", nullptr);
                _exit(127);
            }
            setpgid(sleeper, sleeper);
            groupGuard.Cover(sleeper);
            const RemovedWhenStopped fileGuard(file);
            const RemovedWhenStopped folderGuard(folder, RemovedWhenStopped::Kind::Folder);
            {
                const RemovedWhenStopped released(kept);  // no longer registered when the stop comes
            }
            (void)!write(ends[1], &sleeper, sizeof sleeper);
            if (signal != 0) raise(signal);
            std::exit(3);
        }
        close(ends[1]);
        pid_t sleeper = 0;
        ASSERT_EQ(read(ends[0], &sleeper, sizeof sleeper), ssize_t(sizeof sleeper));
        close(ends[0]);
        int status = 0;
        ASSERT_EQ(waitpid(program, &status, 0), program);
        if (signal != 0) {
            ASSERT_TRUE(WIFSIGNALED(status));
            EXPECT_EQ(WTERMSIG(status), signal);
        } else {
            ASSERT_TRUE(WIFEXITED(status));
            EXPECT_EQ(WEXITSTATUS(status), 3);
        }
        EXPECT_FALSE(fs::exists(file));
        EXPECT_FALSE(fs::exists(folder));
        EXPECT_TRUE(fs::exists(kept));
        // The sleeper was our grandchild; once killed and reparented it is gone or a zombie.
        bool ended = false;
        for (int i = 0; i < 200 && !ended; ++i) {
            std::ifstream stat("/proc/" + std::to_string(sleeper) + "/stat");
            std::string pid, name, state;
            ended = !(stat >> pid >> name >> state) || state == "Z";
            if (!ended) usleep(10000);
        }
        EXPECT_TRUE(ended);
    }
}

// Whether the call is refused with EOutOfResources saying what a stop could not do.
template <typename Call>
::testing::AssertionResult RefusedWithReason(Call call, const std::string& reason) {
    try {
        call();
    } catch (const EOutOfResources& error) {
        if (std::string(error.what()).find(reason) != std::string::npos) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "the message is: " << error.what();
    }
    return ::testing::AssertionFailure() << "nothing was refused";
}

// A path is registered up to the longest a slot holds; a longer one is refused, not left uncovered.
TEST(StopCleanupTest, RefusesAPathLongerThanASlot) {
    const std::string longest(kStopCleanupLongestPath, 'a');
    EXPECT_NO_THROW(RemovedWhenStopped{longest});
    EXPECT_TRUE(RefusedWithReason([&] { RemovedWhenStopped{longest + "a"}; },
                                  "could not be removed if the program were stopped"));
}

// When every slot is taken the next registration is refused; a slot given back can be taken again.
TEST(StopCleanupTest, RefusesARegistrationWhenEverySlotIsTaken) {
    std::vector<std::unique_ptr<RemovedWhenStopped>> files;
    std::vector<std::unique_ptr<KilledWhenStopped>> groups;
    for (int i = 0; i < kStopCleanupSlots; ++i) {
        files.push_back(std::make_unique<RemovedWhenStopped>("/nonexistent/" + std::to_string(i)));
        groups.push_back(std::make_unique<KilledWhenStopped>());
    }
    EXPECT_TRUE(RefusedWithReason([] { RemovedWhenStopped{"/nonexistent/one more"}; },
                                  "could not be removed if the program were stopped"));
    EXPECT_TRUE(
        RefusedWithReason([] { KilledWhenStopped{}; }, "could not be ended if the program were stopped"));
    files.pop_back();
    groups.pop_back();
    EXPECT_NO_THROW(RemovedWhenStopped{"/nonexistent/one more"});
    EXPECT_NO_THROW(KilledWhenStopped{});
}

// A file that a stop could not remove is not made: the write fails with the reason and leaves the old file.
TEST(StopCleanupTest, AWriteWithoutASlotMakesNoFile) {
    const test::ScratchFolder scratch;
    const std::string path = scratch.File("kept.bmp");
    Touch(path);
    std::vector<std::unique_ptr<RemovedWhenStopped>> taken;
    for (int i = 0; i < kStopCleanupSlots; ++i)
        taken.push_back(std::make_unique<RemovedWhenStopped>("/nonexistent/" + std::to_string(i)));
    bool written = false;
    EXPECT_TRUE(RefusedWithReason(
        [&] { WriteFileReplacing(path, [&](std::ostream& out) { written = bool(out << "new"); }); },
        "could not be removed if the program were stopped"));
    EXPECT_FALSE(written);
    EXPECT_EQ(scratch.Entries(), std::vector<std::string>{"kept.bmp"});
    std::ifstream kept(path);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "x");
}

}  // namespace
}  // namespace pixmerge
