// Geometric transforms of TfcBitmap: flip, wave, rotate. The size stays.
//
// Wave and Rotate compute in the x87 extended format (long double) and round half to even
// (the default rounding mode, through llrintl); each fills one temporary picture, target row by
// target row, and copies it over the buffer (RotateFrom fills its own buffer instead). Rotate decides most
// pixels with fixed-point integers, the rest with doubles, falling back to the extended computation wherever
// the doubles cannot prove its result either.

#include "fc_bitmap.h"

#include "parallel.h"
#include "vector_clones.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <vector>

namespace pixmerge {

namespace {

// Calls rows(first, last) for chunks of rows covering [0, count), handed to the threads as they
// become free, so that a core busy with other work holds no band up. Each chunk's bytes depend
// on nothing but its rows; small work stays on one thread.
template <typename Rows>
void ForEachRowChunk(int count, int chunk, std::int64_t bytesOfWork, Rows rows) {
    const int chunks = (count + chunk - 1) / chunk;
    const int threads = bytesOfWork < kParallelMinBytes ? 1 : omp_get_max_threads();
    if (threads <= 1 || chunks < 2) return rows(0, count);
#pragma omp parallel for schedule(dynamic) num_threads(threads)
    for (int i = 0; i < chunks; ++i)
        rows(i * chunk, std::min(count, (i + 1) * chunk));
}

// A temporary picture of the buffer's layout; reused memory, content undefined.
PixelMemory TemporaryLike(const TfcBitmap& bitmap) {
    return PixelMemory(std::size_t(bitmap.ImageSize()));
}

// Copies a filled temporary over the buffer, in chunks of rows.
void CopyOver(std::uint8_t* bits, const PixelMemory& temporary, int height, int bytesPerRow) {
    const std::size_t rowBytes = std::size_t(bytesPerRow);
    ForEachRowChunk(height, 128, std::int64_t(height) * bytesPerRow, [&](int first, int last) {
        std::memcpy(bits + first * rowBytes, temporary.data() + first * rowBytes, (last - first) * rowBytes);
    });
}

// Round half to even. Values beyond +-2^62 (a 64-bit Round fails from 2^63 on) are clamped and
// NaN gives 0, so that no index arithmetic below can overflow.
long long RoundClamped(long double value) {
    constexpr long double kLimit = 0x1p62L;
    if (!(value == value)) return 0;
    if (value >= kLimit) return 1LL << 62;
    if (value <= -kLimit) return -(1LL << 62);
    return std::llrint(value);
}

// ---- Flip -------------------------------------------------------------------------

void SwapPixels(std::uint8_t* a, std::uint8_t* b) {
    std::uint8_t t[3];
    std::memcpy(t, a, 3);
    std::memcpy(a, b, 3);
    std::memcpy(b, t, 3);
}

// Mirrors pixels [left, right) of a row in place.
void MirrorPixels(std::uint8_t* row, int left, int right) {
    for (--right; left < right; ++left, --right)
        SwapPixels(row + 3 * left, row + 3 * right);
}

#if defined(__x86_64__)

// Byte shuffles that reverse the order of 16 pixels held in three 16-byte registers:
// kMirror[k][q] picks the bytes of output register k that come from input register q.
struct MirrorMasks {
    alignas(16) std::uint8_t bytes[3][3][16];
};

constexpr MirrorMasks MakeMirrorMasks() {
    MirrorMasks masks{};
    for (int k = 0; k < 3; ++k)
        for (int q = 0; q < 3; ++q)
            for (int t = 0; t < 16; ++t) {
                const int i = 16 * k + t, from = 3 * (15 - i / 3) + i % 3;
                masks.bytes[k][q][t] = std::uint8_t(from / 16 == q ? from % 16 : 0x80);
            }
    return masks;
}

constexpr MirrorMasks kMirror = MakeMirrorMasks();

__attribute__((target("ssse3"))) inline __m128i Mask(int k, int q) {
    return _mm_load_si128(reinterpret_cast<const __m128i*>(kMirror.bytes[k][q]));
}

// Reverses the 16 pixels at p (48 bytes) into r0, r1, r2.
__attribute__((target("ssse3"))) inline void Mirror16(const std::uint8_t* p, __m128i& r0, __m128i& r1,
                                                      __m128i& r2) {
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16));
    const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 32));
    r0 = _mm_or_si128(_mm_shuffle_epi8(b, Mask(0, 1)), _mm_shuffle_epi8(c, Mask(0, 2)));
    r1 = _mm_or_si128(_mm_or_si128(_mm_shuffle_epi8(a, Mask(1, 0)), _mm_shuffle_epi8(b, Mask(1, 1))),
                      _mm_shuffle_epi8(c, Mask(1, 2)));
    r2 = _mm_or_si128(_mm_shuffle_epi8(a, Mask(2, 0)), _mm_shuffle_epi8(b, Mask(2, 1)));
}

__attribute__((target("ssse3"))) inline void Store48(std::uint8_t* p, __m128i r0, __m128i r1, __m128i r2) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p), r0);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p + 16), r1);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p + 32), r2);
}

// Swaps mirrored blocks of 16 pixels from both ends, in registers; the middle goes pixel by pixel.
__attribute__((target("ssse3"))) void MirrorRowSsse3(std::uint8_t* row, int width) {
    int left = 0, right = width;
    for (; right - left >= 32; left += 16, right -= 16) {
        std::uint8_t* a = row + 3 * left;
        std::uint8_t* b = row + 3 * (right - 16);
        __m128i a0, a1, a2, b0, b1, b2;
        Mirror16(a, a0, a1, a2);
        Mirror16(b, b0, b1, b2);
        Store48(a, b0, b1, b2);
        Store48(b, a0, a1, a2);
    }
    MirrorPixels(row, left, right);
}

#endif

void MirrorRow(std::uint8_t* row, int width) {
#if defined(__x86_64__)
    static const bool ssse3 = __builtin_cpu_supports("ssse3");
    if (ssse3) return MirrorRowSsse3(row, width);
#endif
    MirrorPixels(row, 0, width);
}

// ---- Rotate -----------------------------------------------------------------------

// What every Rotate row needs: per column tx * c and tx * s, per row ty * s and ty * c, the
// extended products of the per-pixel formula, the same values as doubles, and as fixed-point
// integers in units of 2^-16.
struct RotateTables {
    int cx, cy, width, height, bytesPerRow;
    std::vector<long double> columnCos, columnSin, rowSin, rowCos;
    std::vector<double> columnCosD, columnSinD;
    std::vector<std::int32_t> columnCosF, columnSinF, rowSinF, rowCosF;
    // Doubles decide a pixel when its differences lie closer than this to an integer.
    double certain;
    bool useDoubles;
    bool useFixed;
    bool lands;  // false for an angle without sine and cosine: every pixel keeps the fill colour
};

constexpr int kFixedOne = 1 << 16;

// Source byte offset of a source pixel, or 0 (the top-left pixel: the fill colour) when (sx, sy)
// lies outside the picture.
inline std::uint32_t SourceOffset(long long sx, long long sy, const RotateTables& t) {
    if (sx < 0 || sx >= t.width || sy < 0 || sy >= t.height) return 0;
    return std::uint32_t(sy * t.bytesPerRow + 3 * sx);
}

// Source offsets of pixels [x0, x1) of row y in extended precision, as the per-pixel formula says.
void RotateRowExtended(const RotateTables& t, int y, int x0, int x1, std::uint32_t* offsets) {
    if (!t.lands) return (void)std::fill(offsets, offsets + (x1 - x0), 0u);
    const long double rowSin = t.rowSin[std::size_t(y)], rowCos = t.rowCos[std::size_t(y)];
    for (int x = x0; x < x1; ++x) {
        const long long u = RoundClamped(t.columnCos[std::size_t(x)] - rowSin);
        const long long v = RoundClamped(t.columnSin[std::size_t(x)] + rowCos);
        offsets[x - x0] = SourceOffset((u - 1) / 2 + t.cx, (v - 1) / 2 + t.cy, t);
    }
}

// One row's source offsets from doubles. Returns false, leaving the offsets unfinished, when a
// difference lies too close to a rounding boundary for the doubles to be sure of the result.
//
// Why the doubles agree: with a and b the extended products and a', b' their doubles, the
// double difference d = RN53(a' - b') and the extended difference D = RN64(a - b) differ by
// less than (|a| + |b|) * 2^-51. When d lies within 0.5 - that bound of its nearest integer
// r, so does D lie within 0.5 of r, and Round(D) = r, ties and all.
PIXMERGE_VECTOR_CLONES bool RotateRowDoubles(const double* columnCos, const double* columnSin, int width,
                                             double rowSin, double rowCos, double certain, int cx, int cy,
                                             int sourceWidth, int sourceHeight, int bytesPerRow,
                                             std::uint32_t* __restrict offsets) {
    constexpr double kRound = 0x1.8p52;  // adding and subtracting it rounds half to even
    int uncertain = 0;
    for (int x = 0; x < width; ++x) {
        const double du = columnCos[x] - rowSin, dv = columnSin[x] + rowCos;
        const double ru = (du + kRound) - kRound, rv = (dv + kRound) - kRound;
        uncertain |= (std::fabs(du - ru) >= certain) | (std::fabs(dv - rv) >= certain);
        const int sx = (int(ru) - 1) / 2 + cx, sy = (int(rv) - 1) / 2 + cy;
        const bool inside = unsigned(sx) < unsigned(sourceWidth) && unsigned(sy) < unsigned(sourceHeight);
        offsets[x] = inside ? unsigned(sy) * unsigned(bytesPerRow) + 3u * unsigned(sx) : 0u;
    }
    return uncertain == 0;
}

// One row's source offsets from the fixed-point values, with unsure[x] set where a difference lies
// too close to a rounding boundary for them to be sure of the result.
//
// Why they agree elsewhere: the fixed values lie within half a unit (2^-16) of the extended
// products a and b, so the integer difference d lies within 1 unit of a - b, and the extended
// difference D = RN64(a - b) within far less than another (|a - b| < 2^14). When d's fraction lies
// 2 units or more from one half, D lies on the same side of that half as d, and
// Round(D) = floor(d + one half): a tie of D is always unsure.
PIXMERGE_VECTOR_CLONES void RotateRowFixed(const std::int32_t* columnCos, const std::int32_t* columnSin,
                                           int width, std::int32_t rowSin, std::int32_t rowCos, int cx,
                                           int cy, int sourceWidth, int sourceHeight, int bytesPerRow,
                                           std::uint32_t* __restrict offsets,
                                           std::uint8_t* __restrict unsure) {
    constexpr std::int32_t kHalf = kFixedOne / 2;
    for (int x = 0; x < width; ++x) {
        const std::int32_t du = columnCos[x] - rowSin, dv = columnSin[x] + rowCos;
        // The fraction minus one half plus 1, as unsigned: at most 2 within 1 unit of one half.
        const std::uint32_t nearU = std::uint32_t((du & (kFixedOne - 1)) - kHalf + 1);
        const std::uint32_t nearV = std::uint32_t((dv & (kFixedOne - 1)) - kHalf + 1);
        unsure[x] = std::uint8_t((nearU <= 2u) | (nearV <= 2u));
        const int u = (du + kHalf) >> 16, v = (dv + kHalf) >> 16;
        const int sx = (u - 1) / 2 + cx, sy = (v - 1) / 2 + cy;
        const bool inside = unsigned(sx) < unsigned(sourceWidth) && unsigned(sy) < unsigned(sourceHeight);
        offsets[x] = inside ? unsigned(sy) * unsigned(bytesPerRow) + 3u * unsigned(sx) : 0u;
    }
}

// Copies the source pixels at the offsets to out; offset 0 is the top-left pixel, which is also
// the fill colour. Pixels go as 4 bytes, the 4th overwritten by the next pixel, except the row's
// last (rowEnd) and where the source has no byte after the pixel.
void GatherPixelsScalar(const std::uint8_t* source, std::uint32_t lastWide, const std::uint32_t* offsets,
                        int count, bool rowEnd, std::uint8_t* __restrict out) {
    const int wide = rowEnd ? count - 1 : count;
    for (int x = 0; x < wide; ++x) {
        std::uint32_t pixel;
        if (offsets[x] < lastWide)
            std::memcpy(&pixel, source + offsets[x], 4);
        else
            std::memcpy(&pixel, source + offsets[x], 3);
        std::memcpy(out + 3 * x, &pixel, 4);
    }
    for (int x = wide; x < count; ++x)
        std::memcpy(out + 3 * x, source + offsets[x], 3);
}

#if defined(__x86_64__)
// The same with a vector gather of 16 pixels at a time, packed from 4 bytes to 3 by a byte
// permute and stored as exactly 48 bytes, so that no byte past the row is written. Pixels whose
// 4-byte read would leave the source are copied one by one.
__attribute__((target("avx512f,avx512bw,avx512vbmi"))) void GatherPixelsAvx512(const std::uint8_t* source,
                                                                               std::uint32_t lastWide,
                                                                               const std::uint32_t* offsets,
                                                                               int count,
                                                                               std::uint8_t* __restrict out) {
    const __m512i pack =
        _mm512_set_epi8(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 62, 61, 60, 58, 57, 56, 54, 53, 52,
                        50, 49, 48, 46, 45, 44, 42, 41, 40, 38, 37, 36, 34, 33, 32, 30, 29, 28, 26, 25, 24,
                        22, 21, 20, 18, 17, 16, 14, 13, 12, 10, 9, 8, 6, 5, 4, 2, 1, 0);
    const __m512i limit = _mm512_set1_epi32(int(lastWide));
    constexpr __mmask64 k48Bytes = FirstBytes(48);
    int x = 0;
    for (; x + 16 <= count; x += 16) {
        const __m512i at = _mm512_loadu_si512(offsets + x);
        const __mmask16 wide = _mm512_cmplt_epu32_mask(at, limit);
        const __m512i pixels = _mm512_mask_i32gather_epi32(_mm512_setzero_si512(), wide, at, source, 1);
        _mm512_mask_storeu_epi8(out + 3 * x, k48Bytes, _mm512_maskz_permutexvar_epi8(k48Bytes, pack, pixels));
        if (wide != 0xFFFF)
            for (int k = 0; k < 16; ++k)
                if (!((wide >> k) & 1)) std::memcpy(out + 3 * (x + k), source + offsets[x + k], 3);
    }
    for (; x < count; ++x)
        std::memcpy(out + 3 * x, source + offsets[x], 3);
}
#endif

void GatherPixels(const std::uint8_t* source, std::uint32_t lastWide, const std::uint32_t* offsets, int count,
                  bool rowEnd, std::uint8_t* __restrict out) {
#if defined(__x86_64__)
    if (HasAvx512Vbmi()) return GatherPixelsAvx512(source, lastWide, offsets, count, out);
#endif
    GatherPixelsScalar(source, lastWide, offsets, count, rowEnd, out);
}

RotateTables MakeRotateTables(int width, int height, int bytesPerRow, TPoint center, long double angle) {
    RotateTables t;
    t.cx = center.X < 0 ? width / 2 : center.X;
    t.cy = center.Y < 0 ? height / 2 : center.Y;
    t.width = width;
    t.height = height;
    t.bytesPerRow = bytesPerRow;
    const long double radians = -angle * std::numbers::pi_v<long double> * (1.0L / 180.0L);
    const double s = double(std::sin(radians)), c = double(std::cos(radians));
    t.lands = std::isfinite(s) && std::isfinite(c);
    const std::size_t w = std::size_t(width), h = std::size_t(height);
    t.columnCos.resize(w);
    t.columnSin.resize(w);
    t.columnCosD.resize(w);
    t.columnSinD.resize(w);
    t.rowSin.resize(h);
    t.rowCos.resize(h);
    long double largestCos = 0, largestSin = 0, largestRowSin = 0, largestRowCos = 0;
    for (std::size_t x = 0; x < w; ++x) {
        const long double tx = 2.0L * (int(x) - t.cx) + 1;
        t.columnCos[x] = tx * c;
        t.columnSin[x] = tx * s;
        t.columnCosD[x] = double(t.columnCos[x]);
        t.columnSinD[x] = double(t.columnSin[x]);
        largestCos = std::max(largestCos, std::fabs(t.columnCos[x]));
        largestSin = std::max(largestSin, std::fabs(t.columnSin[x]));
    }
    for (std::size_t y = 0; y < h; ++y) {
        const long double ty = 2.0L * (int(y) - t.cy) + 1;
        t.rowSin[y] = ty * s;
        t.rowCos[y] = ty * c;
        largestRowSin = std::max(largestRowSin, std::fabs(t.rowSin[y]));
        largestRowCos = std::max(largestRowCos, std::fabs(t.rowCos[y]));
    }
    // Far from the picture (explicit centres) or without sine and cosine, extended only; the
    // bound also keeps every rounded value well inside an int.
    const long double largest = std::max(largestCos + largestRowSin, largestSin + largestRowCos);
    t.useDoubles = largest < 0x1p28L;
    t.certain = t.useDoubles ? 0.5 - double(largest) * 0x1p-50 : 0;
    // Fixed point for pictures whose differences stay below 2^14, as 32-bit integers.
    t.useFixed = t.lands && largest < 0x1p14L;
    if (t.useFixed) {
        const auto fixed = [](long double value) { return std::int32_t(std::llrint(value * kFixedOne)); };
        for (std::size_t x = 0; x < w; ++x) {
            t.columnCosF.push_back(fixed(t.columnCos[x]));
            t.columnSinF.push_back(fixed(t.columnSin[x]));
        }
        for (std::size_t y = 0; y < h; ++y) {
            t.rowSinF.push_back(fixed(t.rowSin[y]));
            t.rowCosF.push_back(fixed(t.rowCos[y]));
        }
    }
    return t;
}

// Source offsets of pixels [x0, x1) of row y from doubles, or in extended precision where the
// doubles cannot be sure.
void RotateRowPrecise(const RotateTables& t, int y, int x0, int x1, std::uint32_t* offsets) {
    if (!t.useDoubles || !RotateRowDoubles(t.columnCosD.data() + x0, t.columnSinD.data() + x0, x1 - x0,
                                           double(t.rowSin[std::size_t(y)]), double(t.rowCos[std::size_t(y)]),
                                           t.certain, t.cx, t.cy, t.width, t.height, t.bytesPerRow, offsets))
        RotateRowExtended(t, y, x0, x1, offsets);
}

// Source offsets of pixels [x0, x1) of row y, at most kRotateTileWidth of them: fixed point
// decides nearly all, and groups of 16 pixels with an unsure one are done again precisely.
constexpr int kRotateTileWidth = 128;

void RotateRowOffsets(const RotateTables& t, int y, int x0, int x1, std::uint32_t* offsets) {
    if (!t.useFixed) return RotateRowPrecise(t, y, x0, x1, offsets);
    constexpr int kGroup = 16;
    alignas(kGroup) std::uint8_t unsure[kRotateTileWidth] = {};
    const std::size_t row = std::size_t(y);
    RotateRowFixed(t.columnCosF.data() + x0, t.columnSinF.data() + x0, x1 - x0, t.rowSinF[row],
                   t.rowCosF[row], t.cx, t.cy, t.width, t.height, t.bytesPerRow, offsets, unsure);
    for (int g = 0; g < x1 - x0; g += kGroup) {
        std::uint64_t first, second;  // a group's flags, 8 at a time
        std::memcpy(&first, unsure + g, 8);
        std::memcpy(&second, unsure + g + 8, 8);
        if (first | second) RotateRowPrecise(t, y, x0 + g, std::min(x1, x0 + g + kGroup), offsets + g);
    }
}

// Writes the source turned by angle about center into target, a picture of the source's layout
// (padding included), target row by target row.
void RotateInto(const TPixelSurface& source, TPoint center, long double angle, std::uint8_t* target) {
    const int width = source.width, height = source.height, bytesPerRow = source.stride;
    const RotateTables t = MakeRotateTables(width, height, bytesPerRow, center, angle);
    const std::uint8_t* bits = source.bits;
    const std::int64_t imageSize = std::int64_t(height) * bytesPerRow;
    const std::uint32_t lastWide = std::uint32_t(imageSize - 3);  // offsets below read 4 bytes safely
    const std::size_t padding = std::size_t(bytesPerRow - 3 * width);
    constexpr int kTileWidth = kRotateTileWidth, kTileHeight = 32;
    // Tiles of target pixels: the source lines of a tile are fetched into the cache while its
    // offsets are worked out, then its pixels are copied. Neighbouring target pixels mostly read
    // the same lines, so every eighth pixel is fetched. The first one moves from row to row along
    // the golden ratio: a regular pattern would miss whole source rows at the angles it lines up with.
    constexpr std::uint32_t kGoldenStep = 0x9E3779B9;  // 2^32 divided by the golden ratio
    ForEachRowChunk(height, kTileHeight, imageSize, [&](int first, int last) {
        std::vector<std::uint32_t> tile(std::size_t(kTileWidth) * std::size_t(kTileHeight));
        for (int y0 = first; y0 < last; y0 += kTileHeight) {
            const int y1 = std::min(last, y0 + kTileHeight);
            for (int x0 = 0; x0 < width; x0 += kTileWidth) {
                const int x1 = std::min(width, x0 + kTileWidth);
                for (int y = y0; y < y1; ++y) {
                    std::uint32_t* offsets = tile.data() + std::size_t(y - y0) * std::size_t(kTileWidth);
                    RotateRowOffsets(t, y, x0, x1, offsets);
                    for (int x = int((std::uint32_t(y) * kGoldenStep) >> 29); x < x1 - x0; x += 8)
                        __builtin_prefetch(bits + offsets[x]);
                }
                for (int y = y0; y < y1; ++y)
                    GatherPixels(bits, lastWide, tile.data() + std::size_t(y - y0) * std::size_t(kTileWidth),
                                 x1 - x0, x1 == width, target + std::ptrdiff_t(y) * bytesPerRow + 3 * x0);
            }
            for (int y = y0; y < y1; ++y)
                std::memset(target + std::ptrdiff_t(y) * bytesPerRow + 3 * width, 0, padding);
        }
    });
}

// ---- Wave -------------------------------------------------------------------------

// Columns [first, last) whose target row j shows source row start + j.
struct WaveRun {
    int first, last;
    long long start;
};

struct WaveSource {
    const std::uint8_t* bits;
    long long width, height, rowBytes;
    bool wrap;
    const std::vector<long long>& start;  // per column
    const std::vector<WaveRun>& runs;     // the columns in order
};

// Copies n bytes in 16-byte pieces, writing up to 15 bytes past to + n and reading up to 15
// past from + n.
inline void CopyInPieces(std::uint8_t* to, const std::uint8_t* from, std::size_t n) {
    for (std::size_t k = 0; k < n; k += 16)
        std::memcpy(to + k, from + k, 16);
}

// Writes target row j of a wave whose row shift there is shift.
void WaveTargetRow(const WaveSource& s, long long j, long long shift, std::uint8_t* out) {
    const long long w = s.width, h = s.height;
    const std::uint8_t* sourceEnd = s.bits + h * s.rowBytes;
    // The source row of a run, or null for white.
    const auto sourceRow = [&](long long start) -> const std::uint8_t* {
        long long r = start + j;
        if (s.wrap) return s.bits + (r >= h ? r - h : r) * s.rowBytes;
        return r >= 0 && r < h ? s.bits + r * s.rowBytes : nullptr;
    };
    // Columns whose source column x + shift lies inside the picture: straight copies, run by run,
    // left to right, so that a piece written past a run's end is overwritten by what follows.
    const long long inFirst = std::clamp(-shift, 0LL, w), inLast = std::clamp(w - shift, 0LL, w);
    for (const WaveRun& run : s.runs) {
        const long long first = std::max<long long>(run.first, inFirst),
                        last = std::min<long long>(run.last, inLast);
        if (first >= last) continue;
        std::uint8_t* to = out + 3 * first;
        const std::size_t bytes = std::size_t(3 * (last - first));
        const std::uint8_t* row = sourceRow(run.start);
        if (!row) {
            std::memset(to, 255, bytes);
            continue;
        }
        const std::uint8_t* from = row + 3 * (first + shift);
        const std::size_t pieces = (bytes + 15) / 16 * 16;
        if (3 * first + std::ptrdiff_t(pieces) <= 3 * w && from + pieces <= sourceEnd)
            CopyInPieces(to, from, bytes);
        else
            std::memcpy(to, from, bytes);
    }
    // Columns whose source column lies outside: white, or with wrap the column wrapped (the
    // negative side off by one: -1 gives W - 2).
    const auto edge = [&](long long x) {
        std::uint8_t* to = out + 3 * x;
        if (!s.wrap) return (void)std::memset(to, 255, 3);
        const long long v = x + shift, column = v < 0 ? w - 1 - (-v) % w : v % w;
        std::memcpy(to, sourceRow(s.start[std::size_t(x)]) + 3 * column, 3);
    };
    for (long long x = 0; x < inFirst; ++x)
        edge(x);
    for (long long x = std::max(inFirst, inLast); x < w; ++x)
        edge(x);
}

}  // namespace

void TfcBitmap::Flip(bool horizontal) {
    if (Empty()) return;
    if (horizontal) {
        ForEachRowChunk(height_, 64, imageSize_, [&](int first, int last) {
            for (int y = first; y < last; ++y)
                MirrorRow(bits_ + std::ptrdiff_t(y) * bytesPerRow_, width_);
        });
        return;
    }
    // Row pairs swap in place, piece by piece through a 4 KB buffer.
    const std::size_t rowBytes = std::size_t(bytesPerRow_);
    ForEachRowChunk(height_ / 2, 64, imageSize_, [&](int first, int last) {
        std::uint8_t chunk[4096];
        for (int y = first; y < last; ++y) {
            std::uint8_t* top = bits_ + std::ptrdiff_t(y) * bytesPerRow_;
            std::uint8_t* bottom = bits_ + std::ptrdiff_t(height_ - 1 - y) * bytesPerRow_;
            for (std::size_t done = 0; done < rowBytes; done += sizeof chunk) {
                const std::size_t bytes = std::min(sizeof chunk, rowBytes - done);
                std::memcpy(chunk, top + done, bytes);
                std::memcpy(top + done, bottom + done, bytes);
                std::memcpy(bottom + done, chunk, bytes);
            }
        }
    });
}

void TfcBitmap::Rotate(TPoint center, long double angle) {
    if (Empty()) return;
    PixelMemory target = TemporaryLike(*this);
    RotateInto(Surface(), center, angle, target.data());
    CopyOver(bits_, target, height_, bytesPerRow_);
}

void TfcBitmap::RotateFrom(const TfcBitmap& source, TPoint center, long double angle) {
    if (this == &source) return Rotate(center, angle);
    if (width_ != source.width_ || height_ != source.height_) AllocatePicture(source.width_, source.height_);
    if (Empty()) return;
    RotateInto(source.Surface(), center, angle, bits_);
}

void TfcBitmap::Wave(long double xDiv, long double yDiv, long double ratio, bool wrap) {
    if (Empty() || yDiv == 0 || xDiv == 0) return;
    const long long w = width_, h = height_;
    std::vector<long long> shift(static_cast<std::size_t>(h));
    for (long long y = 0; y < h; ++y)
        shift[std::size_t(y)] = RoundClamped(ratio * std::sin(y / yDiv));
    // Per column the source row of target row 0.
    std::vector<long long> start(static_cast<std::size_t>(w));
    for (long long x = 0; x < w; ++x) {
        long long s = RoundClamped(ratio * std::sin(x / xDiv));
        // Off by one from a plain modulo on purpose: -1 gives H - 2 and H gives 1; one row high, row 0.
        if (wrap && s < 0)
            s = h - 1 - (-s) % h;
        else if (wrap && s >= h)
            s = h > 1 ? s % (h - 1) : 0;
        start[std::size_t(x)] = s;
    }

    // Runs of columns with the same start row; without wrap, starts beyond the picture all
    // give white and are bounded.
    std::vector<WaveRun> runs;
    for (long long x = 0; x < w; ++x) {
        const long long s = wrap ? start[std::size_t(x)] : std::clamp(start[std::size_t(x)], -h, h);
        if (runs.empty() || runs.back().start != s)
            runs.push_back({int(x), int(x) + 1, s});
        else
            ++runs.back().last;
    }
    // Target rows one at a time: row j takes, in column x, source row start[x] + j (wrapped or
    // bounded) and source column x + shift[j] (wrapped, or white outside).
    PixelMemory target = TemporaryLike(*this);
    const WaveSource source{bits_, w, h, bytesPerRow_, wrap, start, runs};
    // A target row reads source rows around its own, in short pieces; the one farthest below
    // is fetched into the cache a few rows ahead.
    long long farthest = -h;
    for (const WaveRun& run : runs)
        farthest = std::max(farthest, wrap && run.start > h / 2 ? run.start - h : run.start);
    constexpr int kAhead = 4;
    ForEachRowChunk(height_, 32, imageSize_, [&](int first, int last) {
        for (long long j = first; j < last; ++j) {
            long long ahead = j + farthest + kAhead;
            if (wrap) ahead = (ahead % h + h) % h;
            if (ahead >= 0 && ahead < h)
                for (long long b = 0; b < bytesPerRow_; b += 64)
                    __builtin_prefetch(bits_ + ahead * bytesPerRow_ + b, 0, 2);
            std::uint8_t* out = target.data() + j * bytesPerRow_;
            WaveTargetRow(source, j, shift[std::size_t(j)], out);
            std::memset(out + 3 * w, 0, std::size_t(rowPadding_));
        }
    });
    CopyOver(bits_, target, height_, bytesPerRow_);
}

}  // namespace pixmerge
