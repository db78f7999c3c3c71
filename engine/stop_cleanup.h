#pragma once
// What a stopped program must not leave behind: temporary files and folders, and
// child process groups. Each is registered while it exists; when the program is
// stopped by a signal (SIGINT, SIGTERM, SIGHUP, SIGQUIT, or a crash) the handler
// kills the groups, removes the files and folders, and then ends the program by
// the same signal. An exit through std::exit runs the same cleanup.
//
// The handler touches only fixed slots with raw system calls (no allocation, no
// locks), as a signal handler must. A folder is removed with the files directly
// in it; nothing deeper. What cannot have a slot is refused, so that nothing is
// made that a stop would leave behind.

#include <cstddef>
#include <string>

#include <sys/types.h>

namespace pixmerge {

// How many files and folders, and how many process groups, can be registered at once.
inline constexpr int kStopCleanupSlots = 64;
// The longest path that can be registered, in bytes.
inline constexpr std::size_t kStopCleanupLongestPath = 4095;

// Installs the handler and the exit hook, and ignores SIGXFSZ, so that a write
// beyond the file size limit fails (and its file is removed) instead of ending
// the program; each program's main calls it once, before anything is registered.
// Without it, registering still works and costs nothing, but a stop leaves
// things behind.
void InstallStopCleanup();

// Removes what is registered and kills the registered groups now.
void RunStopCleanup();

// A file (or a folder and the files in it) removed if the program is stopped
// while this object lives. Throws EOutOfResources, registering nothing, when
// the path is longer than kStopCleanupLongestPath or every slot is taken.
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

// A process group killed (SIGKILL) if the program is stopped while this object
// lives. The slot is taken first, so that a group is started only once it can be
// covered: the constructor throws EOutOfResources when every slot is taken, and
// Cover names the group once it exists.
class KilledWhenStopped {
public:
    KilledWhenStopped();
    ~KilledWhenStopped();
    void Cover(pid_t group);
    KilledWhenStopped(const KilledWhenStopped&) = delete;
    KilledWhenStopped& operator=(const KilledWhenStopped&) = delete;

private:
    int slot_;
};

}  // namespace pixmerge
