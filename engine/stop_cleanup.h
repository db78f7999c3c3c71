#pragma once
// What a stopped program must not leave behind: temporary files and folders, and
// child process groups. Each is registered while it exists; when the program is
// stopped by a signal (SIGINT, SIGTERM, SIGHUP, SIGQUIT, or a crash) the handler
// kills the groups, removes the files and folders, and then ends the program by
// the same signal. An exit through std::exit runs the same cleanup.
//
// The handler touches only fixed slots with raw system calls (no allocation, no
// locks), as a signal handler must. A folder is removed with the files directly
// in it; nothing deeper.

#include <string>

#include <sys/types.h>

namespace pixmerge {

// Installs the handler and the exit hook; each program's main calls it once,
// before anything is registered. Without it, registering still works and costs
// nothing, but a stop leaves things behind.
void InstallStopCleanup();

// Removes what is registered and kills the registered groups now.
void RunStopCleanup();

// A file (or a folder and the files in it) removed if the program is stopped
// while this object lives. Paths longer than the slot are not covered.
class RemovedWhenStopped {
public:
    enum class Kind { File, Folder };
    RemovedWhenStopped(const std::string& path, Kind kind = Kind::File);
    ~RemovedWhenStopped();
    RemovedWhenStopped(const RemovedWhenStopped&) = delete;
    RemovedWhenStopped& operator=(const RemovedWhenStopped&) = delete;

private:
    int slot_;
};

// A process group killed (SIGKILL) if the program is stopped while this object lives.
class KilledWhenStopped {
public:
    explicit KilledWhenStopped(pid_t group);
    ~KilledWhenStopped();
    KilledWhenStopped(const KilledWhenStopped&) = delete;
    KilledWhenStopped& operator=(const KilledWhenStopped&) = delete;

private:
    int slot_;
};

}  // namespace pixmerge
