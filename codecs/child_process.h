#pragma once
// Running another program as a child process: from an argument list (never
// through a shell), in a process group of its own that is killed at a time
// limit, with its messages kept up to a bound.

#include <chrono>
#include <cstddef>
#include <string>
#include <vector>

namespace pixmerge::codecs {

struct ChildProcessResult {
    int startError = 0;     // the errno value when the program could not be started, else 0
    bool timedOut = false;  // killed at the time limit
    int exitStatus = -1;    // the exit status, or -1 when it did not run or ended by a signal
    std::string output;     // the first outputLimit bytes of its standard output and standard error
};

// Runs arguments[0], looked up on PATH, with standard input from /dev/null.
ChildProcessResult RunChildProcess(const std::vector<std::string>& arguments,
                                   std::chrono::milliseconds timeLimit, std::size_t outputLimit);

}  // namespace pixmerge::codecs
