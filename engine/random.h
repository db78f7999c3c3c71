#pragma once
// The program's pseudo-random generator: one sequence, seeded from the clock
// when the program starts, and seedable so that tests and scripts can repeat a
// pattern. Used by Sponge.

#include <cstdint>

namespace pixmerge {

// A uniformly distributed integer 0 .. n - 1; 0 when n <= 0.
int Random(int n);

void SetRandomSeed(std::uint32_t seed);

// Seeds the generator from the clock (done once at program start).
void Randomize();

}  // namespace pixmerge
