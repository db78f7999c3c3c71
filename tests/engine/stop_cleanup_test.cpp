#include "engine/stop_cleanup.h"

#include "tests/support/scratch_folder.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>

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
            const pid_t sleeper = fork();
            if (sleeper == 0) {
                setpgid(0, 0);
                execlp("sleep", "sleep", "60", nullptr);
                _exit(127);
            }
            setpgid(sleeper, sleeper);
            const RemovedWhenStopped fileGuard(file);
            const RemovedWhenStopped folderGuard(folder, RemovedWhenStopped::Kind::Folder);
            const KilledWhenStopped groupGuard(sleeper);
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

}  // namespace
}  // namespace pixmerge
