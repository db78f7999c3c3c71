#pragma once
// Converting several files at once, one job per file: how many jobs, and the
// loop that runs them. Row loops of the codecs inside a job stay on its thread,
// so that the cores go to files, and the bytes written do not depend on the
// number of jobs.

#include "engine/stop_cleanup.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace pixmerge {

// A job holds at most one stop-cleanup slot of each kind at a time: for the new file it writes or the
// render folder of an EPS picture it reads, and for the group of that picture's renderer.
inline constexpr int kMaxConversionJobs = 64;
inline constexpr int kStopCleanupSlotsPerJob = 1;
static_assert(kMaxConversionJobs * kStopCleanupSlotsPerJob <= kStopCleanupSlots,
              "every job of a conversion must find its files and helper programs a stop-cleanup slot");

// One job per processor this process may run on, 1 to kMaxConversionJobs: those its CPU affinity allows,
// and no more than its cgroup's CPU quota.
int DefaultConversionJobs();

// The processors one cgroup v2 cpu.max text allows: "QUOTA PERIOD" rounded up (at most
// kMaxConversionJobs); nothing for "max ..." (no quota) or a text it cannot read.
std::optional<int> CpuMaxLimit(std::string_view cpuMax);

// A cgroup's cpu.max text by the cgroup's path below the hierarchy's root ("/" or "/a/b"), or nothing.
using CgroupFileReader = std::function<std::optional<std::string>(const std::string& cgroupPath)>;

// The processors the cgroup v2 quotas allow a process whose /proc/self/cgroup holds selfCgroup: the
// smallest limit of its cgroup and of those above it; nothing when none sets one.
std::optional<int> CgroupCpuLimit(std::string_view selfCgroup, const CgroupFileReader& readCpuMax);

// Calls job(i) for every i below count, as many at once as jobs; job must not throw.
template <typename Job>
void ForEachConversionJob(std::size_t count, int jobs, const Job& job) {
#pragma omp parallel for schedule(dynamic, 1) num_threads(jobs)
    for (std::size_t i = 0; i < count; ++i)
        job(i);
}

}  // namespace pixmerge
