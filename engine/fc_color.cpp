// Colour adjustments of TfcBitmap: each pixel changes from its own value alone.
//
// Each operation is defined by a 256-entry table per channel. Instead of looking the table up
// byte by byte, the row kernels compute the same table entries with integer arithmetic that the
// compiler vectorises; the amounts are first brought into the range beyond which the entries no
// longer change, which keeps every step within 16 bits. The bytes are the tables'.

#include "fc_bitmap.h"

#include "pixel_runs.h"
#include "row_strips.h"
#include "vector_clones.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>

namespace pixmerge {

namespace {

using runs::ChannelPattern;
using runs::kGrayRunBytes;
using runs::kKeyRunBytes;
using runs::Pattern;

std::int64_t ClampAmount(std::int64_t amount, std::int64_t limit) {
    return std::clamp<std::int64_t>(amount, -limit, limit);
}

// Calls kernel(row, bytes of its pixels) for every row, or every row of the open strip.
template <typename Kernel>
void ForEachRow(TfcBitmap& bitmap, Kernel kernel) {
    const std::size_t rowBytes = 3 * std::size_t(bitmap.Width());
    ForEachPixelRowBand(bitmap.Height(), bitmap.ImageSize(), [&](int first, int last) {
        for (int y = first; y < last; ++y)
            kernel(reinterpret_cast<std::uint8_t*>(bitmap.ScanLine(y)), rowBytes);
    });
}

// gray[j] := B div 3 + G div 3 + R div 3 of the pixel holding byte j of the run p; gray may be p.
[[gnu::always_inline]] inline void PixelGrays(const std::uint8_t* p, std::size_t n, std::uint8_t* gray) {
    // third[j] := p[j] div 3; sum[j + 2] := third[j] + third[j + 1] + third[j + 2], at most 255.
    alignas(64) std::uint8_t third[kGrayRunBytes + 2], sum[kGrayRunBytes + 2];
    for (std::size_t j = 0; j < n; ++j)
        third[j] = std::uint8_t(p[j] / 3);
    third[n] = third[n + 1] = 0;
    sum[0] = sum[1] = 0;
    for (std::size_t j = 0; j < n; ++j)
        sum[j + 2] = std::uint8_t(third[j] + third[j + 1] + third[j + 2]);
    runs::SpreadPixelStarts(sum + 2, n, gray);
}

PIXMERGE_VECTOR_CLONES void GrayRow(std::uint8_t* row, std::size_t bytes) {
    for (std::size_t at = 0; at < bytes; at += kGrayRunBytes) {
        const std::size_t n = runs::RunLength(at, bytes, kGrayRunBytes);
        PixelGrays(row + at, n, row + at);
    }
}

// L[v] = v + floor((255 - v) * up / 256) - floor(v * down / 256), up and down 0..256 and one
// of them 0: every product fits 16 bits.
PIXMERGE_VECTOR_CLONES void LightnessRow(std::uint8_t* p, std::size_t bytes, std::uint16_t up,
                                         std::uint16_t down) {
    for (std::size_t i = 0; i < bytes; ++i) {
        const std::uint16_t v = p[i];
        const std::uint16_t lighter = std::uint16_t(std::uint16_t((255 - v) * up) >> 8);
        const std::uint16_t darker = std::uint16_t(std::uint16_t(v * down) >> 8);
        p[i] = std::uint8_t(v + lighter - darker);
    }
}

// Each channel c := ClampByte(c + offset) with the offset of its channel, given as a saturating
// addition (c := min(c, limit) + add, limit = 255 - add) and subtraction (c := max(c, sub) - sub).
struct ChannelOffsets {
    ChannelOffsets(std::int64_t blue, std::int64_t green, std::int64_t red) {
        const auto up = [](std::int64_t offset) {
            return std::uint8_t(std::clamp<std::int64_t>(offset, 0, 255));
        };
        const auto down = [](std::int64_t offset) {
            return std::uint8_t(std::clamp<std::int64_t>(-offset, 0, 255));
        };
        add = ChannelPattern(up(blue), up(green), up(red));
        limit = ChannelPattern<std::uint8_t>(255 - up(blue), 255 - up(green), 255 - up(red));
        sub = ChannelPattern(down(blue), down(green), down(red));
    }
    Pattern<std::uint8_t> add, limit, sub;
};

[[gnu::always_inline]] inline std::uint8_t Offset(std::uint8_t c, std::size_t j, const ChannelOffsets& o) {
    const std::uint8_t raised = std::uint8_t(std::min(c, o.limit[j]) + o.add[j]);
    return std::uint8_t(std::max(raised, o.sub[j]) - o.sub[j]);
}

PIXMERGE_VECTOR_CLONES void OffsetRow(std::uint8_t* row, std::size_t bytes, const ChannelOffsets& offsets) {
    for (std::size_t at = 0; at < bytes; at += kKeyRunBytes) {
        const std::size_t n = runs::RunLength(at, bytes, kKeyRunBytes);
        std::uint8_t* p = row + at;
        for (std::size_t j = 0; j < n; ++j)
            p[j] = Offset(p[j], j, offsets);
    }
}

// As OffsetRow, but pixels equal to the key (a channel pattern) stay.
PIXMERGE_VECTOR_CLONES void OffsetRowKeyed(std::uint8_t* row, std::size_t bytes,
                                           const ChannelOffsets& offsets, const Pattern<std::uint8_t>& key) {
    for (std::size_t at = 0; at < bytes; at += kKeyRunBytes) {
        const std::size_t n = runs::RunLength(at, bytes, kKeyRunBytes);
        std::uint8_t* p = row + at;
        alignas(64) std::uint8_t keep[kKeyRunBytes];
        if (runs::KeyMatches(p, n, key, keep))
            for (std::size_t j = 0; j < n; ++j)
                p[j] = std::uint8_t((p[j] & keep[j]) | (Offset(p[j], j, offsets) & ~keep[j]));
        else
            for (std::size_t j = 0; j < n; ++j)
                p[j] = Offset(p[j], j, offsets);
    }
}

// floor(v * factor / 256) for a byte v, as the high half of the 16-bit product (v * 256) * factor.
[[gnu::always_inline]] inline std::uint16_t ScaledByte(std::uint8_t v, std::uint16_t factor) {
    const auto high = std::uint16_t(v << 8);
    return std::uint16_t((std::uint32_t(high) * factor) >> 16);
}

// c := ClampByte(gray + W[c] - W[gray]), W[v] = floor(v * amount / 256), amount 0..65280, in
// unsigned 16-bit steps: the difference is a rise (capped at 255, the sum too) or a fall (the
// result not below 0).
PIXMERGE_VECTOR_CLONES void SaturationRow(std::uint8_t* row, std::size_t bytes, std::uint16_t amount) {
    for (std::size_t at = 0; at < bytes; at += kGrayRunBytes) {
        const std::size_t n = runs::RunLength(at, bytes, kGrayRunBytes);
        std::uint8_t* p = row + at;
        alignas(64) std::uint8_t gray[kGrayRunBytes];
        PixelGrays(p, n, gray);
        for (std::size_t j = 0; j < n; ++j) {
            const std::uint16_t wc = ScaledByte(p[j], amount), wg = ScaledByte(gray[j], amount);
            const std::uint16_t rise = std::uint16_t(std::max(wc, wg) - wg);
            const std::uint16_t fall = std::uint16_t(std::max(wc, wg) - wc);
            const std::uint16_t raised =
                std::min<std::uint16_t>(gray[j] + std::min<std::uint16_t>(rise, 255), 255);
            p[j] = std::uint8_t(std::max(raised, fall) - fall);
        }
    }
}

PIXMERGE_VECTOR_CLONES void InvertRow(std::uint8_t* p, std::size_t bytes) {
    for (std::size_t i = 0; i < bytes; ++i)
        p[i] = std::uint8_t(255 - p[i]);
}

// K[v] = ClampByte(v -/+ (|128 - v| * amount) div 256), minus below 127 for positive amounts.
// With magnitude = |amount| (up to 33280) the spread is floor(|128 - v| * magnitude / 256), so it
// falls for v below 127 when the amount is positive, and for v above 126 when it is negative.
PIXMERGE_VECTOR_CLONES void ContrastRow(std::uint8_t* p, std::size_t bytes, std::uint16_t magnitude,
                                        bool negative) {
    for (std::size_t i = 0; i < bytes; ++i) {
        const std::uint16_t v = p[i];
        const auto distance = std::uint8_t(v < 128 ? 128 - v : v - 128);
        const std::uint16_t spread = ScaledByte(distance, magnitude);
        const bool falls = (v <= 126) != negative;
        p[i] = std::uint8_t(falls ? std::max(v, spread) - spread : std::min<std::uint16_t>(v + spread, 255));
    }
}

#if defined(__x86_64__)
// Processors with AVX-512 VBMI look bytes up in 256-entry tables held in four registers.
#define PIXMERGE_AVX512_VBMI __attribute__((target("avx512f,avx512bw,avx512vbmi")))

// table[v] for each byte v, the table in t0..t3 (64 entries each).
PIXMERGE_AVX512_VBMI inline __m512i LookUp(__m512i v, __m512i t0, __m512i t1, __m512i t2, __m512i t3) {
    const __m512i low = _mm512_permutex2var_epi8(t0, v, t1), high = _mm512_permutex2var_epi8(t2, v, t3);
    return _mm512_mask_blend_epi8(_mm512_movepi8_mask(v), low, high);
}

// Four registers holding a 256-entry table.
struct RegisterTable {
    PIXMERGE_AVX512_VBMI explicit RegisterTable(const std::array<std::uint8_t, 256>& table)
        : t0(_mm512_loadu_si512(table.data())),
          t1(_mm512_loadu_si512(table.data() + 64)),
          t2(_mm512_loadu_si512(table.data() + 128)),
          t3(_mm512_loadu_si512(table.data() + 192)) {}
    PIXMERGE_AVX512_VBMI __m512i operator()(__m512i v) const { return LookUp(v, t0, t1, t2, t3); }
    __m512i t0, t1, t2, t3;
};

// p[i] := table[p[i]].
PIXMERGE_AVX512_VBMI void LookUpRowAvx512(std::uint8_t* p, std::size_t bytes,
                                          const std::array<std::uint8_t, 256>& table) {
    const RegisterTable lookUp(table);
    for (std::size_t i = 0; i < bytes; i += 64) {
        const __mmask64 m = FirstBytes(bytes - i);
        _mm512_mask_storeu_epi8(p + i, m, lookUp(_mm512_maskz_loadu_epi8(m, p + i)));
    }
}

constexpr std::array<std::uint8_t, 256> kThirds = [] {
    std::array<std::uint8_t, 256> thirds{};
    for (std::size_t v = 0; v < 256; ++v)
        thirds[v] = std::uint8_t(v / 3);
    return thirds;
}();

// Byte j of 16 pixels takes byte 3 * (j div 3) + channel of them; bytes 48..63 are not used.
constexpr std::array<std::uint8_t, 64> PixelChannel(std::uint8_t channel) {
    std::array<std::uint8_t, 64> at{};
    for (std::size_t j = 0; j < 48; ++j)
        at[j] = std::uint8_t(3 * (j / 3) + channel);
    return at;
}
constexpr std::array<std::uint8_t, 64> kPixelBlue = PixelChannel(0), kPixelGreen = PixelChannel(1),
                                       kPixelRed = PixelChannel(2);

// ClampByte(gray + W[c] - W[gray]) in 16-bit lanes holding c << 8 and gray << 8; gray + W[c] is at
// most 255 + 65025.
PIXMERGE_AVX512_VBMI inline __m512i Saturated(__m512i c, __m512i gray, __m512i amount) {
    const __m512i wc = _mm512_mulhi_epu16(c, amount), wg = _mm512_mulhi_epu16(gray, amount);
    const __m512i raised = _mm512_add_epi16(wc, _mm512_srli_epi16(gray, 8));
    return _mm512_min_epu16(_mm512_subs_epu16(raised, wg), _mm512_set1_epi16(255));
}

// With amounts up to 256 every W[v] is at most v, so the result is the saturating byte sum of
// W[c] and gray - W[gray]; larger amounts do not use these tables.
struct SaturationTables {
    explicit SaturationTables(std::uint16_t amount) {
        for (std::size_t v = 0; v < 256; ++v) {
            scaled[v] = std::uint8_t(ScaledByte(std::uint8_t(v), amount));
            rest[v] = std::uint8_t(v - scaled[v]);
        }
    }
    std::array<std::uint8_t, 256> scaled, rest;
};

// As SaturationRow (kByteTables: from the tables, for amounts up to 256), 16 pixels at a time.
// Each load comes before the store of the previous 48 bytes, whose 64-byte extent it overlaps
// (the processor would wait for that store to finish).
template <bool kByteTables>
PIXMERGE_AVX512_VBMI void SaturationRowAvx512(std::uint8_t* p, std::size_t bytes, std::uint16_t amount,
                                              const SaturationTables& tables) {
    const RegisterTable third(kThirds), scaled(tables.scaled), rest(tables.rest);
    const __m512i blue = _mm512_loadu_si512(kPixelBlue.data()),
                  green = _mm512_loadu_si512(kPixelGreen.data()), red = _mm512_loadu_si512(kPixelRed.data());
    const __m512i factor = _mm512_set1_epi16(std::int16_t(amount)), zero = _mm512_setzero_si512();
    // (The masked permutes only keep GCC 12 from warning about its own intrinsic.)
    const __mmask64 all = ~__mmask64(0);
    __mmask64 m = FirstBytes(std::min<std::size_t>(bytes, 48));
    __m512i c = _mm512_maskz_loadu_epi8(m, p);
    for (std::size_t i = 0; i < bytes; i += 48) {
        const std::size_t next = std::min(i + 48, bytes);
        const __mmask64 nextMask = FirstBytes(std::min<std::size_t>(bytes - next, 48));
        const __m512i nextC = _mm512_maskz_loadu_epi8(nextMask, p + next);
        const __m512i thirds = third(c);
        const __m512i gray =
            _mm512_add_epi8(_mm512_add_epi8(_mm512_maskz_permutexvar_epi8(all, blue, thirds),
                                            _mm512_maskz_permutexvar_epi8(all, green, thirds)),
                            _mm512_maskz_permutexvar_epi8(all, red, thirds));
        __m512i result;
        if constexpr (kByteTables) {
            result = _mm512_adds_epu8(scaled(c), rest(gray));
        } else {
            const __m512i low =
                Saturated(_mm512_unpacklo_epi8(zero, c), _mm512_unpacklo_epi8(zero, gray), factor);
            const __m512i high =
                Saturated(_mm512_unpackhi_epi8(zero, c), _mm512_unpackhi_epi8(zero, gray), factor);
            result = _mm512_packus_epi16(low, high);
        }
        _mm512_mask_storeu_epi8(p + i, m, result);
        m = nextMask;
        c = nextC;
    }
}
#endif

}  // namespace

void TfcBitmap::GrayScale() {
    if (Empty()) return;
    ForEachRow(*this, GrayRow);
}

void TfcBitmap::Lightness(int amount) {
    if (Empty()) return;
    // From 256 on every entry is 255, from -256 down every entry 0.
    const auto a = std::int32_t(ClampAmount(amount, 256));
    const auto up = std::uint16_t(std::max(a, 0)), down = std::uint16_t(std::max(-a, 0));
    ForEachRow(*this, [&](std::uint8_t* row, std::size_t bytes) { LightnessRow(row, bytes, up, down); });
}

void TfcBitmap::Colorize(int red, int green, int blue) {
    if (Empty()) return;
    const ChannelOffsets offsets(std::int64_t(blue) - 192, std::int64_t(green) - 192,
                                 std::int64_t(red) - 192);
    if (transparentColor_ == clNone) {
        ForEachRow(*this, [&](std::uint8_t* row, std::size_t bytes) { OffsetRow(row, bytes, offsets); });
        return;
    }
    const TfcPixel key = ColorToPixel(transparentColor_);
    const Pattern<std::uint8_t> keyPattern = ChannelPattern(key.Blue, key.Green, key.Red);
    ForEachRow(*this, [&](std::uint8_t* row, std::size_t bytes) {
        OffsetRowKeyed(row, bytes, offsets, keyPattern);
    });
}

void TfcBitmap::Tint(int red, int green, int blue) {
    if (Empty()) return;
    const ChannelOffsets offsets(blue, green, red);
    ForEachRow(*this, [&](std::uint8_t* row, std::size_t bytes) { OffsetRow(row, bytes, offsets); });
}

void TfcBitmap::Saturation(int amount) {
    if (Empty()) return;
    // Below 0 behaves as 0. From 65280 (256 * 255) on, W[c] - W[gray] is at least 255 for every
    // c above gray and at most -255 below it, so every result is as at 65280.
    const auto a = std::uint16_t(std::clamp(amount, 0, 65280));
#if defined(__x86_64__)
    if (HasAvx512Vbmi()) {
        const SaturationTables tables(a);
        if (a <= 256)
            ForEachRow(*this, [&](std::uint8_t* row, std::size_t bytes) {
                SaturationRowAvx512<true>(row, bytes, a, tables);
            });
        else
            ForEachRow(*this, [&](std::uint8_t* row, std::size_t bytes) {
                SaturationRowAvx512<false>(row, bytes, a, tables);
            });
        return;
    }
#endif
    ForEachRow(*this, [&](std::uint8_t* row, std::size_t bytes) { SaturationRow(row, bytes, a); });
}

void TfcBitmap::Invert() {
    if (Empty()) return;
    ForEachRow(*this, InvertRow);
}

void TfcBitmap::Contrast(int amount) {
    if (Empty()) return;
    // Beyond +-33280 (256 * 130) every value other than 128 is pushed past 0 or 255 already.
    const auto magnitude = std::uint16_t(std::abs(ClampAmount(amount, 33280)));
#if defined(__x86_64__)
    if (HasAvx512Vbmi()) {
        // The table is the row kernel's own result for every byte value.
        std::array<std::uint8_t, 256> table;
        for (std::size_t v = 0; v < 256; ++v)
            table[v] = std::uint8_t(v);
        ContrastRow(table.data(), table.size(), magnitude, amount < 0);
        ForEachRow(*this, [&](std::uint8_t* row, std::size_t bytes) { LookUpRowAvx512(row, bytes, table); });
        return;
    }
#endif
    ForEachRow(*this,
               [&](std::uint8_t* row, std::size_t bytes) { ContrastRow(row, bytes, magnitude, amount < 0); });
}

}  // namespace pixmerge
