#pragma once
// The program's pseudo-random generator: one sequence, seeded from the clock
// when the program starts, and seedable so that tests and scripts can repeat a
// pattern. Used by Sponge.
//
// The sequence is a 32-bit linear congruential one: every draw first steps the
// state, then scales it to the range with the high bits of state * n. The step
// and the scaling are visible here so that a hot loop can run the sequence on a
// local copy of the state and write it back, drawing exactly what Random would.

#include <cstdint>

namespace pixmerge {

constexpr std::uint32_t kRandomMultiplier = 134775813u;
constexpr std::uint32_t kRandomIncrement = 1u;

constexpr std::uint32_t NextRandomState(std::uint32_t state) {
    return state * kRandomMultiplier + kRandomIncrement;
}

// The draw of Random(n) whose step produced this state.
constexpr int ScaleRandom(std::uint32_t state, int n) {
    return n <= 0 ? 0 : int((std::uint64_t(state) * std::uint32_t(n)) >> 32);
}

// A uniformly distributed integer 0 .. n - 1; 0 when n <= 0. Every call steps the sequence.
int Random(int n);

// The current state; SetRandomSeed(RandomSeed()) changes nothing.
std::uint32_t RandomSeed();
void SetRandomSeed(std::uint32_t seed);

// Seeds the generator from the clock (done once at program start).
void Randomize();

}  // namespace pixmerge
