/*
 * Keeps the one generator state, clock-seeded at static initialisation; Random steps it, then
 * scales the new state.
 */
#include "random.h"

#include <chrono>

namespace pixmerge {

namespace {

std::uint32_t ClockSeed() {
    // XORs both clocks' tick counts, keeping the low 32 bits.
    return std::uint32_t(std::chrono::steady_clock::now().time_since_epoch().count() ^
                         std::chrono::system_clock::now().time_since_epoch().count());
}

std::uint32_t gSeed = ClockSeed();

}  // namespace

int Random(int n) {
    gSeed = NextRandomState(gSeed);
    return ScaleRandom(gSeed, n);
}

std::uint32_t RandomSeed() {
    return gSeed;
}

void SetRandomSeed(std::uint32_t seed) {
    gSeed = seed;
}

void Randomize() {
    gSeed = ClockSeed();
}

}  // namespace pixmerge
