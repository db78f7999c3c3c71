#pragma once
// Memory running out on demand, for the converter tests: the program's allocation is replaced by one
// that fails once when the thread asks for it.

namespace pixmerge::test {

// The next allocation of the calling thread throws std::bad_alloc; later ones succeed again.
void FailNextAllocation();

}  // namespace pixmerge::test
