/*
 * Replaces global operator new and delete so FailNextAllocation arms a thread_local flag; the
 * calling thread's next operator new clears it and throws std::bad_alloc.
 */
#include "tests/converter/failing_allocation.h"

#include <cstdlib>
#include <new>

namespace pixmerge::test {
namespace {

thread_local bool failNext = false;

}  // namespace

void FailNextAllocation() {
    failNext = true;
}

}  // namespace pixmerge::test

void* operator new(std::size_t size) {
    if (pixmerge::test::failNext) {
        pixmerge::test::failNext = false;
        throw std::bad_alloc();
    }
    // Zero-size requests ask malloc for one byte, keeping the returned pointer non-null.
    if (void* memory = std::malloc(size == 0 ? 1 : size)) return memory;
    throw std::bad_alloc();
}

void operator delete(void* memory) noexcept {
    std::free(memory);
}

void operator delete(void* memory, std::size_t) noexcept {
    std::free(memory);
}
