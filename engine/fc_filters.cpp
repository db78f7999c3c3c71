// Neighbourhood filters of TfcBitmap: sponge, blur, emboss, sharpen.
//
// Sponge, Blur and Sharpen work in place, rows top to bottom and pixels left
// to right: samples in rows or pixels already done are read with their new
// values, so that order is part of the result. The loops below reorder only
// work whose inputs the order cannot change:
//  - Blur: a row other than the first and the last reads no pixel of its own
//    row, so its pixels are computed as one straight loop;
//  - Sharpen: such a row reads of its own row only the pixel itself and the
//    pixels d to the left (already new) and d to the right (still old); all
//    but the left sample are summed first in a straight loop, then the left
//    samples are chained in, block by block of d pixels, each block depending
//    only on the one before (in a few runs side by side, each run but the first
//    from a guessed start that is put right afterwards);
//  - Sponge: the random draws do not depend on the pixels, so a block of them
//    is drawn first, then the pixels are moved in order.
// The first and last rows of Blur and Sharpen read their own row on both sides
// and run pixel by pixel as the rule is written. Sharpen's other rows are shared
// among the cores, for distances above 1, in an order that keeps every read as
// the serial order has it (SharpenMiddleRows). Emboss reads only values from
// before it started, so its rows are shared among the cores.

#include "fc_bitmap.h"

#include "parallel.h"
#include "random.h"
#include "row_progress.h"
#include "vector_clones.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace pixmerge {

namespace {

// Coordinates are only ever clamped, so a distance reaching beyond the picture acts like
// one as long as the picture; Blur and Sharpen sample symmetrically, so the sign does not count.
int Reach(int distance, int size) {
    return int(std::min<std::int64_t>(std::llabs(std::int64_t(distance)), size));
}

// Fills the reach pixels on either side of a padded row with copies of its first and last pixel,
// so that clamped columns become plain offsets.
template <typename T>
void PadEdges(T* padded, int width, int reach) {
    const T* first = padded + 3 * reach;
    const T* last = padded + 3 * (reach + width - 1);
    for (int i = 0; i < reach; ++i) {
        std::memcpy(padded + 3 * i, first, 3 * sizeof(T));
        std::memcpy(padded + 3 * (reach + width + i), last, 3 * sizeof(T));
    }
}

// ---- Blur ------------------------------------------------------------------

PIXMERGE_VECTOR_CLONES void AddRows(const std::uint8_t* __restrict a, const std::uint8_t* __restrict b,
                                    std::uint16_t* __restrict sum, std::size_t bytes) {
    for (std::size_t e = 0; e < bytes; ++e)
        sum[e] = std::uint16_t(a[e] + b[e]);
}

// The sums are never negative, so div 4 is a shift.
PIXMERGE_VECTOR_CLONES void QuarterOfSums(const std::uint16_t* __restrict left,
                                          const std::uint16_t* __restrict right, std::uint8_t* __restrict out,
                                          std::size_t bytes) {
    for (std::size_t e = 0; e < bytes; ++e)
        out[e] = std::uint8_t((left[e] + right[e]) >> 2);
}

// A row whose sample rows lie above and below it: (a + b) per column, padded at the edges,
// then the mean of the sums reach columns to the left and to the right.
class BlurRows {
public:
    BlurRows(int width, int reach)
        : width_(width), reach_(reach), sums_(3 * std::size_t(width + 2 * reach)) {}

    void Row(const std::uint8_t* a, const std::uint8_t* b, std::uint8_t* out) {
        std::uint16_t* sums = sums_.data();
        const std::size_t bytes = 3 * std::size_t(width_);
        AddRows(a, b, sums + 3 * reach_, bytes);
        PadEdges(sums, width_, reach_);
        QuarterOfSums(sums, sums + 6 * reach_, out, bytes);
    }

private:
    int width_;
    int reach_;
    std::vector<std::uint16_t> sums_;
};

// ---- Sharpen ---------------------------------------------------------------

// The rows in the middle keep, per channel, part := max(16 * centre - S + left, 0) with left
// the sample (L, C), and chain left in afterwards. ClampByte((part - left) div 8) is then
// (max(part - left, 0) >> 3) capped at 255: a negative difference gives 0 whichever way it is
// divided, and unsigned values let the chain subtract with saturation.
inline std::uint8_t Sharpened(int part, int left) {
    return std::uint8_t(std::min(std::max(part - left, 0) >> 3, 255));
}

// Where a row's samples lie: up, down and row at the pixel's left sample (L), the pixel (x)
// and its right sample (R), as pointers to the first pixel's.
struct SharpenSamples {
    const std::uint8_t *upL, *downL, *upX, *downX, *rowX, *upR, *downR, *rowR;
};

// 16 * centre minus seven of the eight samples, (L, C) left out, never below 0: the difference
// of two unsigned values, so that it vectorises as a saturating subtract.
PIXMERGE_VECTOR_CLONES void OldPart(SharpenSamples s, std::uint16_t* __restrict part, std::size_t bytes) {
    for (std::size_t e = 0; e < bytes; ++e) {
        const auto centre = std::uint16_t(16 * s.rowX[e]);
        const auto others =
            std::uint16_t(s.upL[e] + s.downL[e] + s.upX[e] + s.downX[e] + s.upR[e] + s.downR[e] + s.rowR[e]);
        part[e] = std::uint16_t(centre > others ? centre - others : 0);
    }
}

// Copies pixels from to to of a line into out, pixels outside the line as its nearest edge pixel.
void ClampedRun(const std::uint8_t* line, int width, int from, int to, std::uint8_t* out) {
    for (; from < std::min(to, 0); ++from, out += 3)
        std::memcpy(out, line, 3);
    const int inside = std::max(std::min(to, width) - from, 0);
    std::memcpy(out, line + 3 * std::ptrdiff_t(from), 3 * std::size_t(inside));
    out += 3 * std::size_t(inside);
    for (from += inside; from < to; ++from, out += 3)
        std::memcpy(out, line + 3 * std::ptrdiff_t(width - 1), 3);
}

// A block of pixels whose left samples (L, C) lie in the block before it.
[[gnu::always_inline]] inline void SharpenBlock(const std::uint16_t* __restrict part,
                                                const std::uint8_t* __restrict left,
                                                std::uint8_t* __restrict out, std::size_t bytes) {
    for (std::size_t e = 0; e < bytes; ++e)
        out[e] = Sharpened(part[e], left[e]);
}

// Long reaches: blocks of reach pixels, each a vector loop over the block before it.
PIXMERGE_VECTOR_CLONES void SharpenBlocks(const std::uint16_t* part, std::uint8_t* row, std::size_t from,
                                          std::size_t reachBytes, std::size_t bytes) {
    for (std::size_t e = from; e < bytes; e += reachBytes)
        SharpenBlock(part + e, row + e - reachBytes, row + e, std::min(reachBytes, bytes - e));
}

// Short reaches: a block is too short for a vector loop, so the blocks are chained in up to
// four registers of 8 channels, one block per step (saturating subtract, shift, cap: three
// steps of latency). To keep more than one step in flight, the blocks are cut into Segments
// runs chained side by side; a run other than the first starts from a guess (0) instead of
// the block before it, and is put right afterwards (FixGuessedRuns). The pixels before from
// are done; part holds kChainLanes readable values past the row's end.
constexpr std::size_t kChainLanes = 32;

// Blocks a guessed run needs at least, so that the store past the run before it stays in it.
constexpr std::size_t kMinRunBlocks = 32;

// Walks on from each guessed run's start in order, the blocks before it now right, until the
// last reachBytes values come out as the guess had them: from there the guess gave the same
// values. The first stored bytes of a run may hold the run before's spill, so they never count.
void FixGuessedRuns(const std::uint16_t* part, std::uint8_t* row, const std::size_t* starts, int runs,
                    std::size_t spill, std::size_t reachBytes, std::size_t bytes) {
    std::size_t e = starts[1];
    for (int s = 1; s < runs; ++s) {
        e = std::max(e, starts[s]);
        const std::size_t clean = starts[s] + spill, end = s + 1 < runs ? starts[s + 1] : bytes;
        for (std::size_t same = 0; e < end && same < reachBytes; ++e) {
            const std::uint8_t value = Sharpened(part[e], row[e - reachBytes]);
            same = value == row[e] && e >= clean ? same + 1 : 0;
            row[e] = value;
        }
    }
}

#if defined(__SSE2__)
// One block: the registers go from the block before to this one, whose values are stored at
// out, with bytes past the block that the next block overwrites.
template <int Registers>
[[gnu::always_inline]] inline void ChainStep(__m128i (&done)[Registers], const std::uint16_t* part,
                                             std::uint8_t* out) {
    const __m128i top = _mm_set1_epi16(255);
    for (int i = 0; i < Registers; ++i) {
        const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(part + 8 * i));
        done[i] = _mm_min_epi16(_mm_srli_epi16(_mm_subs_epu16(next, done[i]), 3), top);
    }
    for (int i = 0; i < Registers; i += 2)
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 8 * i),
                         _mm_packus_epi16(done[i], done[i + 1 < Registers ? i + 1 : i]));
}

// One block of every run, k bytes past the run's start.
template <int Registers, int... s>
[[gnu::always_inline]] inline void ChainSteps(std::integer_sequence<int, s...>,
                                              __m128i (&done)[sizeof...(s)][Registers],
                                              const std::uint16_t* part, std::uint8_t* row,
                                              const std::size_t* starts, std::size_t k) {
    (ChainStep<Registers>(done[s], part + starts[s] + k, row + starts[s] + k), ...);
}
#endif

template <int Registers, int Segments>
void SharpenChain(const std::uint16_t* part, std::uint8_t* row, std::size_t from, std::size_t reachBytes,
                  std::size_t bytes) {
    std::size_t e = from;
#if defined(__SSE2__)
    constexpr std::size_t lanes = 8 * Registers, stored = 16 * ((Registers + 1) / 2);
    const std::size_t blocks = (bytes - from) / reachBytes;
    const int runs = blocks >= Segments * kMinRunBlocks ? Segments : 1;
    // The last run has more blocks than the others, so that its stores beside theirs stay in the row.
    const std::size_t runBlocks = runs > 1 ? (blocks - stored / reachBytes - 1) / std::size_t(runs) : blocks;
    std::size_t starts[Segments] = {};
    for (int s = 0; s < runs; ++s)
        starts[s] = from + std::size_t(s) * runBlocks * reachBytes;
    alignas(16) std::uint16_t before[lanes] = {};
    for (std::size_t i = 0; i < reachBytes; ++i)
        before[i] = row[from - reachBytes + i];
    __m128i done[Segments][Registers];
    for (int s = 0; s < Segments; ++s)
        for (int i = 0; i < Registers; ++i)
            done[s][i] = s == 0 ? _mm_load_si128(reinterpret_cast<const __m128i*>(before + 8 * i))
                                : _mm_setzero_si128();
    if (runs > 1) {
        for (std::size_t k = 0; k < runBlocks * reachBytes; k += reachBytes)
            ChainSteps(std::make_integer_sequence<int, Segments>(), done, part, row, starts, k);
        for (int i = 0; i < Registers; ++i)
            done[0][i] = done[runs - 1][i];
        e = starts[runs - 1] + runBlocks * reachBytes;
    }
    // The last run goes on alone: the blocks it has over the others, or all of them.
    for (; e + reachBytes <= bytes; e += reachBytes) {
        alignas(16) std::uint8_t spare[stored];
        std::uint8_t* out = e + stored <= bytes ? row + e : spare;
        ChainStep<Registers>(done[0], part + e, out);
        if (out == spare) std::memcpy(row + e, spare, reachBytes);
    }
#endif
    for (; e < bytes; ++e)
        row[e] = Sharpened(part[e], row[e - reachBytes]);
#if defined(__SSE2__)
    if (runs > 1) FixGuessedRuns(part, row, starts, runs, stored - reachBytes, reachBytes, bytes);
#endif
}

// A row whose sample rows U and D are other rows.
class SharpenRows {
public:
    SharpenRows(int width, int reach)
        : width_(width),
          reach_(reach),
          edges_(9 * std::size_t(std::min(reach, width) + 2 * reach)),
          part_(3 * std::size_t(width) + kChainLanes) {}

    void Row(const std::uint8_t* up, const std::uint8_t* down, std::uint8_t* row) {
        const std::size_t bytes = 3 * std::size_t(width_), reachBytes = 3 * std::size_t(reach_);
        // The pixels whose samples all lie in the row at plain offsets, then those near the edges.
        const int leftEnd = std::min(reach_, width_), rightStart = std::max(width_ - reach_, leftEnd);
        const std::size_t from = 3 * std::size_t(leftEnd);
        if (rightStart > leftEnd)
            OldPart({up + from - reachBytes, down + from - reachBytes, up + from, down + from, row + from,
                     up + from + reachBytes, down + from + reachBytes, row + from + reachBytes},
                    part_.data() + from, 3 * std::size_t(rightStart - leftEnd));
        EdgePart(up, down, row, 0, leftEnd);
        EdgePart(up, down, row, rightStart, width_);
        const std::uint16_t* part = part_.data();

        // Pixel 0 is its own left sample, read before it changes; the pixels up to reach - 1
        // take pixel 0 as theirs, already new; the others the pixel reach to their left.
        for (int c = 0; c < 3; ++c)
            row[c] = Sharpened(part[c], row[c]);
        for (int x = 1; x < leftEnd; ++x)
            for (int c = 0; c < 3; ++c)
                row[3 * x + c] = Sharpened(part[3 * x + c], row[c]);
        if (reach_ >= width_) return;
        if (reachBytes <= 8)
            SharpenChain<1, 4>(part, row, reachBytes, reachBytes, bytes);
        else if (reachBytes <= 16)
            SharpenChain<2, 2>(part, row, reachBytes, reachBytes, bytes);
        else if (reachBytes <= 24)
            SharpenChain<3, 2>(part, row, reachBytes, reachBytes, bytes);
        else if (reachBytes <= 32)
            SharpenChain<4, 2>(part, row, reachBytes, reachBytes, bytes);
        else
            SharpenBlocks(part, row, reachBytes, reachBytes, bytes);
    }

private:
    // Pixels from to to, whose samples may lie past an edge: their samples are copied
    // with the edges padded first.
    void EdgePart(const std::uint8_t* up, const std::uint8_t* down, const std::uint8_t* row, int from,
                  int to) {
        if (from >= to) return;
        const std::size_t run = 3 * std::size_t(to - from + 2 * reach_), reachBytes = 3 * std::size_t(reach_);
        std::uint8_t* padded[3] = {edges_.data(), edges_.data() + run, edges_.data() + 2 * run};
        const std::uint8_t* lines[3] = {up, down, row};
        for (int i = 0; i < 3; ++i)
            ClampedRun(lines[i], width_, from - reach_, to + reach_, padded[i]);
        const std::size_t r = 2 * reachBytes;
        OldPart({padded[0], padded[1], padded[0] + reachBytes, padded[1] + reachBytes, padded[2] + reachBytes,
                 padded[0] + r, padded[1] + r, padded[2] + r},
                part_.data() + 3 * std::size_t(from), 3 * std::size_t(to - from));
    }

    int width_;
    int reach_;
    std::vector<std::uint8_t> edges_;  // up, down and row, padded, for EdgePart
    std::vector<std::uint16_t> part_;
};

// Calls row(y) for one thread's share of rows [1, last), where row y reads row y - reach as
// new and row y + reach as old: the rows fall into reach chains, 1 + c, 1 + c + reach, ..., each
// independent of the others. The chains are laid end to end and cut into equal shares; a chain
// cut between two shares has its head in the earlier one. A share goes through its chains from
// its last to its first, so that it does the head it shares with the next share first and the
// tail it shares with the one before last, when that thread has long done the head.
template <typename Row>
void ForChainShare(int last, int reach, int shares, int share, Row row) {
    const int rows = last - 1;
    const int from = int(std::int64_t(rows) * share / shares),
              to = int(std::int64_t(rows) * (share + 1) / shares);
    struct Part {
        int chain, from, to;  // positions in the chain
    };
    std::vector<Part> parts;
    for (int chain = 0, start = 0; chain < std::min(reach, rows) && start < to; ++chain) {
        const int length = (rows - 1 - chain) / reach + 1;
        if (std::max(from, start) < std::min(to, start + length))
            parts.push_back({chain, std::max(from, start) - start, std::min(to, start + length) - start});
        start += length;
    }
    for (auto part = parts.rbegin(); part != parts.rend(); ++part)
        for (int k = part->from; k < part->to; ++k)
            row(1 + part->chain + k * reach);
}

// Rows 1 to height - 2 in order, after row 0 and before the last row.
//
// With rowReach 2 or more the rows fall into chains (ForChainShare) that the threads share out;
// a row waits until the row rowReach up is finished, which holds a thread up at most where a
// chain is cut between two shares. The row rowReach down, read as old, comes later in the same
// chain. With rowReach 1 there is one chain: threads could only follow each other along the
// rows a few columns apart, handing over every row, and that costs more than it gains on a
// machine whose cores hand data over in microseconds, so the rows stay on one thread.
void SharpenMiddleRows(std::uint8_t* bits, int bytesPerRow, int width, int height, int rowReach,
                       int columnReach) {
    auto line = [bits, bytesPerRow](int y) { return bits + std::ptrdiff_t(y) * bytesPerRow; };
    auto sharpenRow = [&](SharpenRows& sharpen, int y) {
        sharpen.Row(line(std::max(y - rowReach, 0)), line(std::min(y + rowReach, height - 1)), line(y));
    };
    const int threads = std::int64_t(height) * bytesPerRow < kParallelMinBytes ? 1 : omp_get_max_threads();
    if (threads <= 1 || rowReach == 1 || height < 4) {
        SharpenRows sharpen(width, columnReach);
        for (int y = 1; y < height - 1; ++y)
            sharpenRow(sharpen, y);
        return;
    }
    RowProgress progress(height);
    progress.MarkDone(0);
#pragma omp parallel num_threads(threads)
    {
        SharpenRows sharpen(width, columnReach);
        ForChainShare(height - 1, rowReach, omp_get_num_threads(), omp_get_thread_num(), [&](int y) {
            progress.WaitFor(std::max(y - rowReach, 0));
            sharpenRow(sharpen, y);
            progress.MarkDone(y);
        });
    }
}

// ---- Emboss ----------------------------------------------------------------

// (p + 255 - q) is never negative, so div 2 is a shift. Partner: one pixel right in the row
// below; for the last pixel, the one straight below.
PIXMERGE_VECTOR_CLONES void EmbossRow(std::uint8_t* __restrict row, const std::uint8_t* __restrict below,
                                      std::size_t bytes) {
    const std::size_t last = bytes - 3;
    for (std::size_t e = 0; e < last; ++e)
        row[e] = std::uint8_t((row[e] + 255 - below[e + 3]) >> 1);
    for (std::size_t e = last; e < bytes; ++e)
        row[e] = std::uint8_t((row[e] + 255 - below[e]) >> 1);
}

void EmbossRowWith(std::uint8_t* row, const std::uint8_t* partner, int width) {
    for (int x = 0; x < width; ++x, row += 3)
        for (int c = 0; c < 3; ++c)
            row[c] = std::uint8_t((row[c] + 255 - partner[c]) >> 1);
}

// ---- Sponge ----------------------------------------------------------------

// state * multiplier + increment: where the sequence stands some number of draws later.
struct RandomJump {
    std::uint32_t multiplier = 1, increment = 0;
    std::uint32_t operator()(std::uint32_t state) const { return state * multiplier + increment; }
    // This jump, then the other.
    RandomJump Then(RandomJump other) const {
        return {multiplier * other.multiplier, increment * other.multiplier + other.increment};
    }
};

RandomJump JumpOf(std::uint64_t draws) {
    RandomJump result, step{kRandomMultiplier, kRandomIncrement};
    for (; draws; draws >>= 1, step = step.Then(step))
        if (draws & 1) result = result.Then(step);
    return result;
}

// Pixels whose draws are made together, before they are moved.
constexpr int kSpongeBlock = 64;

// The jumps to the three draws of pixel i of a block (c, then the column's and the row's
// offset), one table per draw, and to the end of a block of i pixels.
struct SpongeJumps {
    SpongeJumps() {
        RandomJump jump;
        for (int i = 0; i < kSpongeBlock; ++i) {
            afterPixels[std::size_t(i)] = jump;
            for (int draw = 0; draw < 3; ++draw) {
                jump = jump.Then(JumpOf(1));
                multiplier[draw][std::size_t(i)] = jump.multiplier;
                increment[draw][std::size_t(i)] = jump.increment;
            }
        }
        afterPixels[kSpongeBlock] = jump;
    }
    std::uint32_t multiplier[3][kSpongeBlock], increment[3][kSpongeBlock];
    std::array<RandomJump, kSpongeBlock + 1> afterPixels;
};

// ScaleRandom without a branch: n <= 0 scales by 0.
[[gnu::always_inline]] inline std::uint32_t Scaled(std::uint32_t state, std::int32_t n) {
    return std::uint32_t((std::uint64_t(state) * std::uint32_t(n > 0 ? n : 0)) >> 32);
}

// Byte offsets of the sources of count pixels from (x, y) on, with the draws that follow
// state. Int is a type that holds c + x and c + y without overflow.
template <typename Int>
[[gnu::always_inline]] inline void SpongeSourcesOf(const SpongeJumps& jumps, std::uint32_t state, int amount,
                                                   int x, int y, int width, int height, int bytesPerRow,
                                                   int count, std::int32_t* __restrict offsets) {
    for (int i = 0; i < count; ++i) {
        const std::uint32_t c = Scaled(jumps.multiplier[0][i] * state + jumps.increment[0][i], amount);
        const std::int32_t range = std::int32_t(2 * c);  // 2 * c in 32 bits
        const Int dx = Int(Scaled(jumps.multiplier[1][i] * state + jumps.increment[1][i], range));
        const Int dy = Int(Scaled(jumps.multiplier[2][i] * state + jumps.increment[2][i], range));
        const Int sx = std::clamp<Int>(Int(c) + Int(x + i) - dx, 0, Int(width - 1));
        const Int sy = std::clamp<Int>(Int(c) + Int(y) - dy, 0, Int(height - 1));
        offsets[i] = std::int32_t(sy) * bytesPerRow + 3 * std::int32_t(sx);
    }
}

PIXMERGE_VECTOR_CLONES void SpongeSources(const SpongeJumps& jumps, std::uint32_t state, int amount, int x,
                                          int y, int width, int height, int bytesPerRow, int count,
                                          std::int32_t* __restrict offsets) {
    // A picture is less than 2^31 bytes, so below 2^29 c + x and c + y stay within 32 bits.
    if (amount < (1 << 29))
        SpongeSourcesOf<std::int32_t>(jumps, state, amount, x, y, width, height, bytesPerRow, count, offsets);
    else
        SpongeSourcesOf<std::int64_t>(jumps, state, amount, x, y, width, height, bytesPerRow, count, offsets);
}

}  // namespace

void TfcBitmap::Sponge(int amount) {
    if (Empty()) return;
    std::uint32_t state = RandomSeed();
    if (amount <= 1) {
        // c is always 0: nothing moves, but every pixel still draws three numbers.
        SetRandomSeed(JumpOf(3 * std::uint64_t(width_) * std::uint64_t(height_))(state));
        return;
    }
    static const SpongeJumps jumps;
    std::array<std::int32_t, kSpongeBlock> offsets;
    std::uint8_t* const bits = bits_;
    const int width = width_, height = height_;
    for (int y = 0; y < height; ++y) {
        std::uint8_t* row = bits + std::ptrdiff_t(y) * bytesPerRow_;
        const std::ptrdiff_t farthestRow = std::min<std::int64_t>(std::int64_t(y) + amount - 1, height - 1);
        for (int x = 0; x < width; x += kSpongeBlock) {
            const int count = std::min(kSpongeBlock, width - x);
            SpongeSources(jumps, state, amount, x, y, width, height, bytesPerRow_, count, offsets.data());
            state = jumps.afterPixels[std::size_t(count)](state);
            std::uint8_t* p = row + 3 * std::ptrdiff_t(x);
            // Sources reach down to row y + amount - 1, which is first read here: fetch it ahead.
            const std::int64_t ahead = 3 * (std::int64_t(x) + 2 * kSpongeBlock);
            for (int k = 0; k < 3 * kSpongeBlock && ahead + k < 3 * std::int64_t(width); k += 64)
                __builtin_prefetch(bits + farthestRow * bytesPerRow_ + ahead + k);
            for (int i = 0; i < count; ++i, p += 3) {
                const std::uint8_t* source = bits + offsets[std::size_t(i)];
                const std::uint8_t blue = source[0], green = source[1], red = source[2];
                p[0] = blue;
                p[1] = green;
                p[2] = red;
            }
        }
    }
    SetRandomSeed(state);
}

void TfcBitmap::Blur(int distance) {
    if (Empty()) return;
    const int rowReach = Reach(distance, height_), columnReach = Reach(distance, width_);
    if (rowReach == 0) return;  // four samples of the pixel itself
    auto line = [this](int y) { return reinterpret_cast<std::uint8_t*>(scanLines_[std::size_t(y)]); };
    // The first and last rows: one of the sample rows is the row itself.
    auto inOrder = [&](int y) {
        const std::uint8_t* a = line(std::min(y + rowReach, height_ - 1));
        const std::uint8_t* b = line(std::max(y - rowReach, 0));
        std::uint8_t* p = line(y);
        for (int x = 0; x < width_; ++x, p += 3) {
            const int r = 3 * std::min(x + columnReach, width_ - 1), l = 3 * std::max(x - columnReach, 0);
            for (int c = 0; c < 3; ++c)
                p[c] = std::uint8_t((a[r + c] + b[r + c] + a[l + c] + b[l + c]) >> 2);
        }
    };
    inOrder(0);
    BlurRows rows(width_, columnReach);
    for (int y = 1; y < height_ - 1; ++y)
        rows.Row(line(std::min(y + rowReach, height_ - 1)), line(std::max(y - rowReach, 0)), line(y));
    if (height_ > 1) inOrder(height_ - 1);
}

void TfcBitmap::GaussianBlur(int amount) {
    for (int d = amount; d >= 1; --d)
        Blur(d);
}

// Each channel becomes (P + 255 - Q) div 2 with Q the partner: diagonally below right,
// (1, H - 1) for the last two rows, the nearest existing pixel where there is none.
void TfcBitmap::Emboss() {
    if (Empty()) return;
    const std::size_t rowBytes = std::size_t(bytesPerRow_), bytes = 3 * std::size_t(width_);
    auto line = [this, rowBytes](int y) { return bits_ + std::size_t(y) * rowBytes; };
    std::array<std::uint8_t, 3> partner;  // of the last two rows
    std::memcpy(partner.data(), line(height_ - 1) + 3 * std::min(1, width_ - 1), 3);
    const int threads = std::int64_t(height_) * std::int64_t(rowBytes) < kParallelMinBytes
                            ? 1
                            : std::min(omp_get_max_threads(), height_ / 2);
    // The row after each band is the next band's first: kept before any band starts.
    std::vector<std::uint8_t> nextBandFirst(std::size_t(std::max(threads - 1, 0)) * bytes);
    auto band = [&](int first, int last, const std::uint8_t* after) {
        for (int y = first; y < last; ++y) {
            if (y >= height_ - 2)
                EmbossRowWith(line(y), partner.data(), width_);
            else
                EmbossRow(line(y), y + 1 == last ? after : line(y + 1), bytes);
        }
    };
    if (threads <= 1) {
        band(0, height_, nullptr);
        return;
    }
#pragma omp parallel num_threads(threads)
    {
        const int count = omp_get_num_threads(), index = omp_get_thread_num();
        const int first = int(std::int64_t(height_) * index / count);
        const int last = int(std::int64_t(height_) * (index + 1) / count);
        if (index > 0) std::memcpy(nextBandFirst.data() + std::size_t(index - 1) * bytes, line(first), bytes);
#pragma omp barrier
        band(first, last, index + 1 < count ? nextBandFirst.data() + std::size_t(index) * bytes : nullptr);
    }
}

void TfcBitmap::Sharpen(int distance) {
    if (Empty()) return;
    const int rowReach = Reach(distance, height_), columnReach = Reach(distance, width_);
    if (rowReach == 0) return;  // (16c - 8c) div 8 = c
    auto line = [this](int y) { return reinterpret_cast<std::uint8_t*>(scanLines_[std::size_t(y)]); };
    // The first and last rows: one of the sample rows is the row itself.
    auto inOrder = [&](int y) {
        const std::uint8_t* up = line(std::max(y - rowReach, 0));
        const std::uint8_t* down = line(std::min(y + rowReach, height_ - 1));
        std::uint8_t* row = line(y);
        for (int x = 0; x < width_; ++x) {
            const int l = 3 * std::max(x - columnReach, 0), m = 3 * x;
            const int r = 3 * std::min(x + columnReach, width_ - 1);
            for (int c = 0; c < 3; ++c) {
                const int sum = up[l + c] + row[l + c] + down[l + c] + up[m + c] + down[m + c] + up[r + c] +
                                row[r + c] + down[r + c];
                row[m + c] = std::uint8_t(ClampByte((16 * row[m + c] - sum) / 8));
            }
        }
    };
    inOrder(0);
    SharpenMiddleRows(bits_, bytesPerRow_, width_, height_, rowReach, columnReach);
    if (height_ > 1) inOrder(height_ - 1);
}

}  // namespace pixmerge
