#pragma once
// Benchmarks are reported as the ratio of their median time to the median time
// of a memcpy of a 4000 x 3000 24-bit picture measured in the same run, which
// keeps the figures comparable on a noisy machine.

#include <benchmark/benchmark.h>

namespace pixmerge::bench {

constexpr int kPhotoWidth = 4000;
constexpr int kPhotoHeight = 3000;

// Runs every registered benchmark (each with repetitions, medians only) and
// prints a table of median times and ratios to the memcpy benchmark.
int RunWithRatios(int argc, char** argv);

}  // namespace pixmerge::bench
