#include "codecs/conversion_jobs.h"

#include <sched.h>

#include <algorithm>
#include <thread>

namespace pixmerge {

int DefaultConversionJobs() {
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    const int processors = sched_getaffinity(0, sizeof allowed, &allowed) == 0
                               ? CPU_COUNT(&allowed)
                               : int(std::thread::hardware_concurrency());
    return std::clamp(processors, 1, kMaxConversionJobs);
}

}  // namespace pixmerge
