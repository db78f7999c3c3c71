#pragma once
// Converting several files at once, one job per file: how many jobs, and the
// loop that runs them. Row loops of the codecs inside a job stay on its thread,
// so that the cores go to files, and the bytes written do not depend on the
// number of jobs.

#include "engine/stop_cleanup.h"

#include <cstddef>

namespace pixmerge {

// A job holds at most one stop-cleanup slot of each kind at a time: for the new file it writes or the
// render folder of an EPS picture it reads, and for the group of that picture's renderer.
inline constexpr int kMaxConversionJobs = 64;
inline constexpr int kStopCleanupSlotsPerJob = 1;
static_assert(kMaxConversionJobs * kStopCleanupSlotsPerJob <= kStopCleanupSlots,
              "every job of a conversion must find its files and helper programs a stop-cleanup slot");

// One job per processor this process may run on, 1 to kMaxConversionJobs.
int DefaultConversionJobs();

// Calls job(i) for every i below count, as many at once as jobs; job must not throw.
template <typename Job>
void ForEachConversionJob(std::size_t count, int jobs, const Job& job) {
#pragma omp parallel for schedule(dynamic, 1) num_threads(jobs)
    for (std::size_t i = 0; i < count; ++i)
        job(i);
}

}  // namespace pixmerge
