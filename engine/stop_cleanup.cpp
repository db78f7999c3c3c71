#include "stop_cleanup.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace pixmerge {

namespace {

constexpr int kSlots = 64;
constexpr std::size_t kPathBytes = 4096;

enum SlotState : int { kFree, kFilling, kFile, kFolder };

struct PathSlot {
    std::atomic<int> state{kFree};
    char path[kPathBytes];
};

PathSlot pathSlots[kSlots];
std::atomic<pid_t> groupSlots[kSlots];  // 0 for a free slot

// Entries of getdents64, as the kernel lays them out.
struct DirectoryEntry {
    ino64_t inode;
    off64_t next;
    unsigned short length;
    unsigned char type;
    char name[256];  // NAME_MAX + 1, as glibc declares it; a record holds only its own name
};

// Unlinks the files directly in the folder, then the folder; raw calls only.
void RemoveFolder(const char* path) {
    const int folder = open(path, O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOFOLLOW);
    if (folder >= 0) {
        alignas(DirectoryEntry) char buffer[4096];
        long count;
        while ((count = syscall(SYS_getdents64, folder, buffer, sizeof buffer)) > 0) {
            for (long offset = 0; offset < count;) {
                const auto* entry = reinterpret_cast<const DirectoryEntry*>(buffer + offset);
                const bool dots = entry->name[0] == '.' &&
                                  (entry->name[1] == 0 || (entry->name[1] == '.' && entry->name[2] == 0));
                if (!dots) unlinkat(folder, entry->name, 0);
                offset += entry->length;
            }
        }
        close(folder);
    }
    rmdir(path);
}

int ClaimPathSlot(const std::string& path, int kind) {
    if (path.size() >= kPathBytes) return -1;
    for (int i = 0; i < kSlots; ++i) {
        int expected = kFree;
        if (!pathSlots[i].state.compare_exchange_strong(expected, kFilling)) continue;
        std::memcpy(pathSlots[i].path, path.c_str(), path.size() + 1);
        pathSlots[i].state.store(kind, std::memory_order_release);
        return i;
    }
    return -1;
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
    if (slot_ >= 0) pathSlots[slot_].state.store(kFree, std::memory_order_release);
}

KilledWhenStopped::KilledWhenStopped(pid_t group) : slot_(-1) {
    for (int i = 0; i < kSlots; ++i) {
        pid_t expected = 0;
        if (groupSlots[i].compare_exchange_strong(expected, group)) {
            slot_ = i;
            return;
        }
    }
}

KilledWhenStopped::~KilledWhenStopped() {
    if (slot_ >= 0) groupSlots[slot_].store(0, std::memory_order_release);
}

}  // namespace pixmerge
