#include "child_process.h"

#include "engine/file_io.h"
#include "engine/stop_cleanup.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <thread>

#include <fcntl.h>
#include <linux/close_range.h>
#include <poll.h>
#include <pthread.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace pixmerge::codecs {

namespace {

struct Pipe {
    TFileDescriptor read;
    TFileDescriptor write;
};

// A pipe whose ends close on exec; false, with errno set, when none could be made.
bool OpenPipe(Pipe& pipe) {
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0) return false;
    pipe.read = TFileDescriptor(ends[0]);
    pipe.write = TFileDescriptor(ends[1]);
    return true;
}

// The file that execvp would run: the name itself when it holds a "/", else the
// first executable file of that name in a folder of PATH.
std::optional<std::string> FindProgram(const std::string& name) {
    if (name.find('/') != std::string::npos) return name;
    const char* path = std::getenv("PATH");
    const std::string folders = path && *path ? path : "/usr/bin:/bin";
    for (std::size_t start = 0; start <= folders.size();) {
        const std::size_t colon = std::min(folders.find(':', start), folders.size());
        const std::string candidate =
            (colon > start ? folders.substr(start, colon - start) : std::string(".")) + "/" + name;
        struct stat status {};
        if (stat(candidate.c_str(), &status) == 0 && S_ISREG(status.st_mode) &&
            access(candidate.c_str(), X_OK) == 0)
            return candidate;
        start = colon + 1;
    }
    return std::nullopt;
}

std::vector<char*> CStrings(const std::vector<std::string>& strings) {
    std::vector<char*> pointers;
    pointers.reserve(strings.size() + 1);
    for (const std::string& text : strings)
        pointers.push_back(const_cast<char*>(text.c_str()));
    pointers.push_back(nullptr);
    return pointers;
}

struct ResourceLimit {
    int resource;
    rlimit value;
};

// The limits asked for, each kept within the hard limit this program already has.
std::vector<ResourceLimit> LimitsFor(const ChildProcessSettings& settings) {
    std::vector<ResourceLimit> limits;
    const auto add = [&limits](int resource, std::uint64_t soft, std::uint64_t hard) {
        rlimit current{};
        getrlimit(resource, &current);
        limits.push_back(
            {resource, {std::min(rlim_t(soft), current.rlim_max), std::min(rlim_t(hard), current.rlim_max)}});
    };
    add(RLIMIT_CORE, 0, 0);
    if (settings.fileBytes) add(RLIMIT_FSIZE, settings.fileBytes, settings.fileBytes);
    if (settings.memoryBytes) add(RLIMIT_AS, settings.memoryBytes, settings.memoryBytes);
    if (settings.cpuSeconds) add(RLIMIT_CPU, settings.cpuSeconds, settings.cpuSeconds + 1);
    return limits;
}

// All that the child needs, made before fork.
struct ChildPlan {
    const char* program;
    char* const* argv;
    char* const* envp;
    const char* workingFolder;  // null: this program's
    int input;
    int output;
    int startReport;  // a failed step writes its errno here
    pid_t parent;
    bool ignoreFileSizeSignal;
    const std::vector<ResourceLimit>* limits;
};

// Ends the child before execve, telling the parent why.
[[noreturn]] void FailInChild(int startReport) {
    const int error = errno;
    (void)!write(startReport, &error, sizeof error);
    _exit(127);
}

// The child between fork and execve. This program may have other threads (Qt's,
// OpenMP's, a converter's worker), and the child is a copy of the forking thread
// alone: a lock that another thread held (malloc's, say) stays locked in it for
// ever. So it makes only async-signal-safe calls, on what the plan prepared.
[[noreturn]] void RunInChild(const ChildPlan& plan) {
    const auto fail = [&plan] { FailInChild(plan.startReport); };
    if (setpgid(0, 0) != 0) fail();
    // Killed when the parent ends. The kernel sends the signal when the thread
    // that forked ends, not the whole process; that thread is the one that waits
    // for the child in RunChildProcess, so it ends first only when the whole
    // program does.
    if (prctl(PR_SET_PDEATHSIG, SIGKILL) != 0) fail();
    if (getppid() != plan.parent) _exit(127);  // the parent ended before the line above
    // Every signal to its default action (the program must not run a handler of
    // the parent's), then the signals that the parent blocked around fork let in.
    struct sigaction action {};
    sigemptyset(&action.sa_mask);
    for (int signal = 1; signal < NSIG; ++signal) {
        action.sa_handler = signal == SIGXFSZ && plan.ignoreFileSizeSignal ? SIG_IGN : SIG_DFL;
        sigaction(signal, &action, nullptr);  // fails, harmlessly, for SIGKILL, SIGSTOP and glibc's own
    }
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    for (const ResourceLimit& limit : *plan.limits)
        if (setrlimit(limit.resource, &limit.value) != 0) fail();
    if (plan.workingFolder && chdir(plan.workingFolder) != 0) fail();
    if (dup2(plan.input, 0) < 0 || dup2(plan.output, 1) < 0 || dup2(plan.output, 2) < 0) fail();
    close_range(3, ~0U, CLOSE_RANGE_CLOEXEC);  // none of the parent's other files (Linux 5.11 on)
    execve(plan.program, plan.argv, plan.envp);
    FailInChild(plan.startReport);
}

}  // namespace

ChildProcessResult RunChildProcess(const std::vector<std::string>& arguments,
                                   std::chrono::milliseconds timeLimit, std::size_t outputLimit,
                                   const ChildProcessSettings& settings) {
    using Clock = std::chrono::steady_clock;
    const Clock::time_point deadline = Clock::now() + timeLimit;
    // Polled again at least every second, and every 50 ms while a stop may be asked for.
    const long long pollMilliseconds = settings.stop.stop_possible() ? 50 : 1000;
    const auto millisecondsLeft = [deadline, pollMilliseconds] {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        return int(std::clamp<long long>(left, 0, pollMilliseconds));
    };
    ChildProcessResult result;
    if (settings.stop.stop_requested()) {
        result.stopped = true;
        return result;
    }
    const std::optional<std::string> program = FindProgram(arguments.at(0));
    if (!program) {
        result.startError = ENOENT;
        return result;
    }
    Pipe output, startReport;
    const TFileDescriptor input(open("/dev/null", O_RDONLY | O_CLOEXEC));
    if (!OpenPipe(output) || !OpenPipe(startReport) || input.Get() < 0) {
        result.startError = errno;
        return result;
    }
    const std::vector<char*> argv = CStrings(arguments);
    const std::vector<std::string> noEnvironment;
    const std::vector<char*> envp = CStrings(settings.environment ? *settings.environment : noEnvironment);
    const std::vector<ResourceLimit> limits = LimitsFor(settings);
    const ChildPlan plan{program->c_str(),
                         argv.data(),
                         settings.environment ? envp.data() : environ,
                         settings.workingFolder.empty() ? nullptr : settings.workingFolder.c_str(),
                         input.Get(),
                         output.write.Get(),
                         startReport.write.Get(),
                         getpid(),
                         settings.fileBytes != 0,
                         &limits};

    // A child starts only with a slot to register it in. Signals wait until the
    // child is in its group and registered: a stop then kills it, and no handler
    // of ours runs in the child.
    std::optional<KilledWhenStopped> killedWhenStopped(std::in_place);
    sigset_t all, previous;
    sigfillset(&all);
    pthread_sigmask(SIG_SETMASK, &all, &previous);
    const pid_t child = fork();
    if (child == 0) RunInChild(plan);
    const int forkError = errno;
    if (child > 0) {
        setpgid(child, child);  // as the child does itself: either may come first
        killedWhenStopped->Cover(child);
    }
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    if (child < 0) {
        result.startError = forkError;
        return result;
    }
    output.write.Close();  // the child's copy alone keeps the pipe open
    startReport.write.Close();
    // Closed unread by execve, or the errno of the step that failed.
    int startError = 0;
    ssize_t reported;
    while ((reported = read(startReport.read.Get(), &startError, sizeof startError)) < 0 && errno == EINTR) {
    }
    if (reported == ssize_t(sizeof startError)) {
        killedWhenStopped.reset();
        while (waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
        }
        result.startError = startError;
        return result;
    }

    // Kills the group when a stop was asked for or the time is up; whether it is killed.
    const auto killedWhenDue = [&] {
        if (!result.stopped && !result.timedOut) {
            if (settings.stop.stop_requested())
                result.stopped = true;
            else if (Clock::now() >= deadline)
                result.timedOut = true;
            else
                return false;
            kill(-child, SIGKILL);
        }
        return true;
    };
    char buffer[4096];
    while (true) {
        if (killedWhenDue()) break;
        pollfd watched{output.read.Get(), POLLIN, 0};
        const int ready = poll(&watched, 1, millisecondsLeft());
        if (ready < 0 && errno != EINTR) break;
        if (ready <= 0) continue;
        const ssize_t count = read(output.read.Get(), buffer, sizeof buffer);
        if (count < 0 && errno == EINTR) continue;
        if (count <= 0) break;  // the end of its output
        const std::size_t room = outputLimit - std::min(outputLimit, result.output.size());
        result.output.append(buffer, std::min(std::size_t(count), room));
    }
    // The output has ended; the program ends too, within the same time limit.
    // It is left unreaped (WNOWAIT) for now, so that its group stays ours.
    siginfo_t ended{};
    while (true) {
        ended.si_pid = 0;
        const int options = WEXITED | WNOWAIT | (result.stopped || result.timedOut ? 0 : WNOHANG);
        if (waitid(P_PID, id_t(child), &ended, options) == 0) {
            if (ended.si_pid == child) break;
        } else if (errno != EINTR) {
            return result;
        }
        if (!killedWhenDue()) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    kill(-child, SIGKILL);      // what it started and left running goes with it
    killedWhenStopped.reset();  // once the child is reaped, its number may be given again
    while (waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
    }
    result.exitStatus = ended.si_code == CLD_EXITED ? ended.si_status : -1;
    return result;
}

}  // namespace pixmerge::codecs
