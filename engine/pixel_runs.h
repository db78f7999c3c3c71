#pragma once
// Building blocks of the per-pixel row kernels (colour adjustments, blending).
//
// A row of 24-bit pixels is worked through in runs of whole pixels. Every run starts at a pixel,
// so byte j of a run belongs to channel j % 3, and per-channel patterns line up with every run.
// The work is written as loops over plain byte arrays, which the compiler turns into vector
// code; where a result depends on a whole pixel (gray, key colour), the value is formed at the
// pixel's first byte and then spread to its three bytes.

#include "vector_clones.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>

namespace pixmerge::runs {

// Bytes per run (multiples of 3 and of 64). The key test skips the rest of its work for a run
// without a candidate pixel, so its runs are short (64 pixels). The gray value reads back, one and
// two bytes further on, what a pass over the run has just written, which is measurably faster
// over longer runs (256 pixels).
constexpr std::size_t kKeyRunBytes = 192;
constexpr std::size_t kGrayRunBytes = 768;
constexpr std::size_t kPatternBytes = std::max(kKeyRunBytes, kGrayRunBytes);
static_assert(kKeyRunBytes % 3 == 0 && kGrayRunBytes % 3 == 0, "a run holds whole pixels");

// A run's worth of a value per channel: blue, green, red, blue, green, red, ...
template <typename T>
using Pattern = std::array<T, kPatternBytes>;

template <typename T>
constexpr Pattern<T> ChannelPattern(T blue, T green, T red) {
    Pattern<T> pattern{};
    for (std::size_t j = 0; j < kPatternBytes; j += 3) {
        pattern[j] = blue;
        pattern[j + 1] = green;
        pattern[j + 2] = red;
    }
    return pattern;
}

// 0xFF at the bytes of one channel, 0 elsewhere.
inline constexpr Pattern<std::uint8_t> kBlueBytes = ChannelPattern<std::uint8_t>(0xFF, 0, 0);
inline constexpr Pattern<std::uint8_t> kGreenBytes = ChannelPattern<std::uint8_t>(0, 0xFF, 0);
inline constexpr Pattern<std::uint8_t> kRedBytes = ChannelPattern<std::uint8_t>(0, 0, 0xFF);

// Bytes of the run of at most runBytes that starts at offset in a row of the given bytes.
inline std::size_t RunLength(std::size_t offset, std::size_t bytes, std::size_t runBytes) {
    return bytes - offset < runBytes ? bytes - offset : runBytes;
}

// out[j] := at[j - j % 3] for j < n: the value at each pixel's first byte, in all three of its
// bytes. at[-2] and at[-1] must be readable (their values do not matter).
[[gnu::always_inline]] inline void SpreadPixelStarts(const std::uint8_t* at, std::size_t n,
                                                     std::uint8_t* __restrict out) {
    for (std::size_t j = 0; j < n; ++j)
        out[j] =
            std::uint8_t((at[j] & kBlueBytes[j]) | (at[j - 1] & kGreenBytes[j]) | (at[j - 2] & kRedBytes[j]));
}

// Whether some pixel of the run p (n bytes, at most kKeyRunBytes) may equal the key, given as
// ChannelPattern(blue, green, red). When it returns true, match[j] is 0xFF where the pixel holding
// byte j equals the key in all three bytes, else 0. Most runs hold no pixel whose blue equals the
// key's, and those are answered after one comparison per byte.
[[gnu::always_inline]] inline bool KeyMatches(const std::uint8_t* p, std::size_t n,
                                              const Pattern<std::uint8_t>& key,
                                              std::uint8_t* __restrict match) {
    // equal[j]: byte j equals the key's byte; all[j + 2]: bytes j, j + 1, j + 2 all equal.
    alignas(64) std::uint8_t equal[kKeyRunBytes + 2], all[kKeyRunBytes + 2];
    std::uint8_t blueEqual = 0;
    for (std::size_t j = 0; j < n; ++j) {
        equal[j] = p[j] == key[j] ? 0xFF : 0;
        blueEqual |= equal[j] & kBlueBytes[j];
    }
    if (!blueEqual) return false;
    equal[n] = equal[n + 1] = 0;
    all[0] = all[1] = 0;
    for (std::size_t j = 0; j < n; ++j)
        all[j + 2] = std::uint8_t(equal[j] & equal[j + 1] & equal[j + 2]);
    SpreadPixelStarts(all + 2, n, match);
    return true;
}

}  // namespace pixmerge::runs
