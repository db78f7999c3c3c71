#include "child_process.h"

#include <algorithm>
#include <cerrno>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace pixmerge::codecs {

namespace {

class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor() { Close(); }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;

    int Get() const { return fd_; }
    void Close() {
        if (fd_ >= 0) close(fd_);
        fd_ = -1;
    }

private:
    int fd_;
};

class SpawnSettings {
public:
    explicit SpawnSettings(int outputFd) {
        posix_spawn_file_actions_init(&actions_);
        posix_spawn_file_actions_addopen(&actions_, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_adddup2(&actions_, outputFd, 1);
        posix_spawn_file_actions_adddup2(&actions_, outputFd, 2);
        posix_spawnattr_init(&attributes_);
        posix_spawnattr_setflags(&attributes_, POSIX_SPAWN_SETPGROUP);
        posix_spawnattr_setpgroup(&attributes_, 0);  // a new group, led by the child
    }
    ~SpawnSettings() {
        posix_spawn_file_actions_destroy(&actions_);
        posix_spawnattr_destroy(&attributes_);
    }
    SpawnSettings(const SpawnSettings&) = delete;
    SpawnSettings& operator=(const SpawnSettings&) = delete;

    const posix_spawn_file_actions_t* Actions() const { return &actions_; }
    const posix_spawnattr_t* Attributes() const { return &attributes_; }

private:
    posix_spawn_file_actions_t actions_;
    posix_spawnattr_t attributes_;
};

}  // namespace

ChildProcessResult RunChildProcess(const std::vector<std::string>& arguments,
                                   std::chrono::milliseconds timeLimit, std::size_t outputLimit) {
    using Clock = std::chrono::steady_clock;
    const Clock::time_point deadline = Clock::now() + timeLimit;
    const auto millisecondsLeft = [deadline] {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        return int(std::clamp<long long>(left, 0, 1000));  // poll again at least every second
    };
    ChildProcessResult result;
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0) {
        result.startError = errno;
        return result;
    }
    FileDescriptor readEnd(ends[0]), writeEnd(ends[1]);
    std::vector<char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    pid_t child = 0;
    {
        const SpawnSettings settings(writeEnd.Get());
        result.startError =
            posix_spawnp(&child, argv[0], settings.Actions(), settings.Attributes(), argv.data(), environ);
    }
    if (result.startError != 0) return result;
    writeEnd.Close();  // the child's copy alone keeps the pipe open

    const auto killGroup = [&] {
        kill(-child, SIGKILL);
        result.timedOut = true;
    };
    char buffer[4096];
    while (true) {
        if (Clock::now() >= deadline) {
            killGroup();
            break;
        }
        pollfd watched{readEnd.Get(), POLLIN, 0};
        const int ready = poll(&watched, 1, millisecondsLeft());
        if (ready < 0 && errno != EINTR) break;
        if (ready <= 0) continue;
        const ssize_t count = read(readEnd.Get(), buffer, sizeof buffer);
        if (count < 0 && errno == EINTR) continue;
        if (count <= 0) break;  // the end of its output
        const std::size_t room = outputLimit - std::min(outputLimit, result.output.size());
        result.output.append(buffer, std::min(std::size_t(count), room));
    }
    // The output has ended; the program ends too, within the same time limit.
    int status = 0;
    while (true) {
        const pid_t ended = waitpid(child, &status, result.timedOut ? 0 : WNOHANG);
        if (ended == child) break;
        if (ended < 0 && errno != EINTR) return result;
        if (ended != 0) continue;
        if (Clock::now() >= deadline)
            killGroup();
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    result.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

}  // namespace pixmerge::codecs
