#pragma once
// Hot row kernels are also built for AVX-512, AVX2 and SSE4.2 on x86-64 (plain x86-64 lacks,
// among others, a 32-bit vector multiply); the best one the processor has is chosen when the
// program starts.

#if defined(__x86_64__)
#define PIXMERGE_VECTOR_CLONES \
    __attribute__((target_clones("arch=x86-64-v4", "avx2", "arch=x86-64-v2", "default")))
#else
#define PIXMERGE_VECTOR_CLONES
#endif

#if defined(__x86_64__)
#include <immintrin.h>

#include <cstddef>
#include <cstdlib>

namespace pixmerge {

// Hand-written AVX-512 kernels, chosen at run time beside the portable ones. With
// PIXMERGE_PORTABLE_KERNELS set in the environment the portable ones run on every processor, so
// that the tests reach them on processors with AVX-512 as well.
inline bool HasAvx512Bw() {
    static const bool has = !std::getenv("PIXMERGE_PORTABLE_KERNELS") && __builtin_cpu_supports("avx512bw");
    return has;
}
inline bool HasAvx512Vbmi() {
    static const bool has = HasAvx512Bw() && __builtin_cpu_supports("avx512vbmi");
    return has;
}

// The mask of the first n of 64 bytes.
constexpr __mmask64 FirstBytes(std::size_t n) {
    return n >= 64 ? ~__mmask64(0) : (__mmask64(1) << n) - 1;
}

}  // namespace pixmerge
#endif
