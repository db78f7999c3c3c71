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
