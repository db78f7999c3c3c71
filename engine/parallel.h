#pragma once
// Splitting row loops across cores. Only for work whose bytes do not depend on
// the order in which rows are done: each thread gets one contiguous band.

#include <omp.h>

#include <cstdint>

namespace pixmerge {

// Below this many bytes of work a loop stays on one thread: starting threads costs more.
constexpr std::int64_t kParallelMinBytes = 256 * 1024;

// Calls band(first, last) for contiguous bands covering [first, last), one per thread.
template <typename Band>
void ForEachRowBand(int first, int last, std::int64_t bytesOfWork, Band band) {
    const int rows = last - first;
    if (rows <= 0) return;
    const int threads = bytesOfWork < kParallelMinBytes ? 1 : omp_get_max_threads();
    if (threads <= 1 || rows < 2) {
        band(first, last);
        return;
    }
#pragma omp parallel num_threads(threads)
    {
        const int count = omp_get_num_threads();
        const int index = omp_get_thread_num();
        const int bandFirst = first + int(std::int64_t(rows) * index / count);
        const int bandLast = first + int(std::int64_t(rows) * (index + 1) / count);
        if (bandFirst < bandLast) band(bandFirst, bandLast);
    }
}

}  // namespace pixmerge
