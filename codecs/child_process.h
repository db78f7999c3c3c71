#pragma once
// Running another program as a child process: from an argument list (never
// through a shell), in a process group of its own, with its messages kept up to
// a bound. Nothing of it outlives the call, nor this program:
// - its group is killed at the time limit, within a tenth of a second of a stop
//   asked for by the settings' stop token, and once the program has ended (what
//   it left running goes with it);
// - its group is killed when this program is stopped by a signal that
//   InstallStopCleanup handles (KilledWhenStopped);
// - the child itself, though not what it started, is killed when this program
//   ends in any other way, even by SIGKILL (PR_SET_PDEATHSIG).
// It writes no core file, and may be given a working folder, an environment and
// resource limits of its own.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

namespace pixmerge::codecs {

struct ChildProcessResult {
    int startError = 0;     // the errno value when the program could not be started, else 0
    bool timedOut = false;  // killed at the time limit
    bool stopped = false;   // killed, or not started, as a stop was asked for
    int exitStatus = -1;    // the exit status, or -1 when it did not run or ended by a signal
    std::string output;     // the first outputLimit bytes of its standard output and standard error
};

struct ChildProcessSettings {
    std::string workingFolder;                            // empty: this program's
    std::optional<std::vector<std::string>> environment;  // "NAME=value" each; none: this program's
    // Resource limits; 0 leaves one as this program has it.
    std::uint64_t fileBytes = 0;    // the size a file may reach (RLIMIT_FSIZE); a write beyond it
                                    // fails with EFBIG, as SIGXFSZ is ignored, instead of killing
    std::uint64_t memoryBytes = 0;  // address space (RLIMIT_AS)
    std::uint64_t cpuSeconds = 0;   // processor time (RLIMIT_CPU): SIGXCPU then, SIGKILL a second later
    std::stop_token stop = {};      // a stop asked for ends the program early
};

// Runs arguments[0], looked up on this program's PATH unless it holds a "/",
// with standard input from /dev/null. Throws EOutOfResources, starting nothing,
// when the stop cleanup has no slot left for its group; starts nothing, and says
// it stopped, when the stop was asked for already.
ChildProcessResult RunChildProcess(const std::vector<std::string>& arguments,
                                   std::chrono::milliseconds timeLimit, std::size_t outputLimit,
                                   const ChildProcessSettings& settings = {});

}  // namespace pixmerge::codecs
