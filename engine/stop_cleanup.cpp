#include "stop_cleanup.h"

#include "errors.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace pixmerge {

namespace {

constexpr std::size_t kPathBytes = kStopCleanupLongestPath + 1;

enum SlotState : int { kFree, kFilling, kFile, kFolder };

struct PathSlot {
    std::atomic<int> state{kFree};
    char path[kPathBytes];
};

PathSlot pathSlots[kStopCleanupSlots];
// A group slot holds 0 when free, kNoGroupYet when taken before its group exists.
constexpr pid_t kNoGroupYet = -1;
std::atomic<pid_t> groupSlots[kStopCleanupSlots];

// The fixed part of an entry of getdents64, as the kernel lays it out; the
// entry's name follows the type byte.
struct DirectoryEntryHead {
    ino64_t inode;
    off64_t next;
    unsigned short length;
    unsigned char type;
};
constexpr std::size_t kNameOffset = offsetof(DirectoryEntryHead, type) + 1;

// Unlinks the files directly in the folder, then the folder; raw calls only.
void RemoveFolder(const char* path) {
    const int folder = open(path, O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOFOLLOW);
    if (folder >= 0) {
        alignas(DirectoryEntryHead) char buffer[4096];
        long count;
        while ((count = syscall(SYS_getdents64, folder, buffer, sizeof buffer)) > 0) {
            for (long offset = 0; offset < count;) {
                const auto* entry = reinterpret_cast<const DirectoryEntryHead*>(buffer + offset);
                const char* name = buffer + offset + kNameOffset;
                const bool dots = name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0));
                if (!dots) unlinkat(folder, name, 0);
                offset += entry->length;
            }
        }
        close(folder);
    }
    rmdir(path);
}

int ClaimPathSlot(const std::string& path, int kind) {
    if (path.size() > kStopCleanupLongestPath)
        throw EOutOfResources("A temporary file with a path longer than " +
                              std::to_string(kStopCleanupLongestPath) +
                              " bytes could not be removed if the program were stopped.");
    for (int i = 0; i < kStopCleanupSlots; ++i) {
        int expected = kFree;
        if (!pathSlots[i].state.compare_exchange_strong(expected, kFilling)) continue;
        std::memcpy(pathSlots[i].path, path.c_str(), path.size() + 1);
        pathSlots[i].state.store(kind, std::memory_order_release);
        return i;
    }
    throw EOutOfResources(
        "More than " + std::to_string(kStopCleanupSlots) +
        " temporary files and folders at once could not be removed if the program were stopped.");
}

int ClaimGroupSlot() {
    for (int i = 0; i < kStopCleanupSlots; ++i) {
        pid_t expected = 0;
        if (groupSlots[i].compare_exchange_strong(expected, kNoGroupYet)) return i;
    }
    throw EOutOfResources("More than " + std::to_string(kStopCleanupSlots) +
                          " helper programs at once could not be ended if the program were stopped.");
}

const int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
// Taken only where no one else (a sanitizer, a debugger's helper) handles them.
const int kCrashSignals[] = {SIGABRT, SIGSEGV, SIGBUS, SIGFPE, SIGILL};

void OnStopSignal(int signal) {
    const int savedErrno = errno;
    RunStopCleanup();
    errno = savedErrno;
    // The action is the default again (SA_RESETHAND): the signal, pending until
    // this handler returns, ends the program as it would have without us.
    raise(signal);
}

void Handle(int signal, bool onlyIfUnhandled) {
    struct sigaction action {};
    if (onlyIfUnhandled && (sigaction(signal, nullptr, &action) != 0 || action.sa_handler != SIG_DFL)) return;
    action = {};
    action.sa_handler = OnStopSignal;
    action.sa_flags = SA_RESETHAND;
    sigemptyset(&action.sa_mask);
    sigaction(signal, &action, nullptr);
}

}  // namespace

void InstallStopCleanup() {
    static const bool installed = [] {
        for (const int signal : kStopSignals)
            Handle(signal, false);
        for (const int signal : kCrashSignals)
            Handle(signal, true);
        // Beyond the file size limit (ulimit -f) a write then fails with EFBIG, which
        // the writer reports, instead of the signal ending the program mid-write.
        std::signal(SIGXFSZ, SIG_IGN);
        std::atexit(RunStopCleanup);
        return true;
    }();
    (void)installed;
}

void RunStopCleanup() {
    for (std::atomic<pid_t>& group : groupSlots) {
        const pid_t id = group.load(std::memory_order_acquire);
        if (id > 0) kill(-id, SIGKILL);
    }
    // Files first, so that the folders holding them are empty of ours.
    for (const int kind : {kFile, kFolder}) {
        for (PathSlot& slot : pathSlots) {
            if (slot.state.load(std::memory_order_acquire) != kind) continue;
            if (kind == kFile)
                unlink(slot.path);
            else
                RemoveFolder(slot.path);
        }
    }
}

RemovedWhenStopped::RemovedWhenStopped(const std::string& path, Kind kind)
    : slot_(ClaimPathSlot(path, kind == Kind::File ? kFile : kFolder)) {}

RemovedWhenStopped::~RemovedWhenStopped() {
    pathSlots[slot_].state.store(kFree, std::memory_order_release);
}

KilledWhenStopped::KilledWhenStopped() : slot_(ClaimGroupSlot()) {}

KilledWhenStopped::~KilledWhenStopped() {
    groupSlots[slot_].store(0, std::memory_order_release);
}

void KilledWhenStopped::Cover(pid_t group) {
    groupSlots[slot_].store(group, std::memory_order_release);
}

}  // namespace pixmerge
