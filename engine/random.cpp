#include "random.h"

#include <chrono>

namespace pixmerge {

namespace {

std::uint32_t ClockSeed() {
    return std::uint32_t(std::chrono::steady_clock::now().time_since_epoch().count() ^
                         std::chrono::system_clock::now().time_since_epoch().count());
}

std::uint32_t gSeed = ClockSeed();

}  // namespace

// A 32-bit linear congruential sequence; the high bits of seed * n scale it to 0 .. n - 1.
int Random(int n) {
    gSeed = gSeed * 134775813u + 1u;
    if (n <= 0) return 0;
    return int((std::uint64_t(gSeed) * std::uint32_t(n)) >> 32);
}

void SetRandomSeed(std::uint32_t seed) { gSeed = seed; }

void Randomize() { gSeed = ClockSeed(); }

}  // namespace pixmerge
