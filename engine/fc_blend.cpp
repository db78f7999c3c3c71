// Alpha blending of an overlay into a TfcBitmap.
//
// Each channel t takes t + floor(amount * (s - t) / 256), the entry of the weight table for the
// difference s - t. The row kernels compute that entry as the high half of a 16-bit product (a
// floor also for negative differences), which the compiler vectorises; the bytes are the table's.

#include "fc_bitmap.h"

#include "errors.h"
#include "pixel_memory.h"
#include "pixel_runs.h"
#include "row_strips.h"
#include "vector_clones.h"

#include <cstdint>

namespace pixmerge {

namespace {

// t + floor(amount * (s - t) / 256), with half = 128 * amount: the floor is the high half of the
// signed 16-bit product (2 * (s - t)) * half, which fits 16 bits on both sides.
[[gnu::always_inline]] inline std::uint8_t Blended(std::uint8_t t, std::uint8_t s, std::int16_t half) {
    const auto twice = std::int16_t(2 * (s - t));
    return std::uint8_t(t + std::int16_t((std::int32_t(twice) * half) >> 16));
}

// t := b blended with s; b may be t.
PIXMERGE_VECTOR_CLONES void BlendRow(std::uint8_t* t, const std::uint8_t* b, const std::uint8_t* s,
                                     std::size_t bytes, std::int16_t half) {
    for (std::size_t i = 0; i < bytes; ++i)
        t[i] = Blended(b[i], s[i], half);
}

#if defined(__x86_64__)
// As BlendRow, 64 bytes at a time without widening them: the low and the high bytes of the 16-bit
// lanes are blended apart, and of each sum only its low byte is kept.
__attribute__((target("avx512f,avx512bw"))) void BlendRowAvx512(std::uint8_t* t, const std::uint8_t* b,
                                                                const std::uint8_t* s, std::size_t bytes,
                                                                std::int16_t half) {
    const __m512i factor = _mm512_set1_epi16(half), low = _mm512_set1_epi16(0xFF);
    for (std::size_t i = 0; i < bytes; i += 64) {
        const __mmask64 m = FirstBytes(bytes - i);
        const __m512i base = _mm512_maskz_loadu_epi8(m, b + i), over = _mm512_maskz_loadu_epi8(m, s + i);
        const __m512i even = _mm512_sub_epi16(_mm512_and_si512(over, low), _mm512_and_si512(base, low));
        const __m512i odd = _mm512_sub_epi16(_mm512_srli_epi16(over, 8), _mm512_srli_epi16(base, 8));
        const __m512i evenStep = _mm512_mulhi_epi16(_mm512_add_epi16(even, even), factor);
        const __m512i oddStep = _mm512_mulhi_epi16(_mm512_add_epi16(odd, odd), factor);
        const __m512i step =
            _mm512_mask_blend_epi8(0xAAAAAAAAAAAAAAAAull, evenStep, _mm512_slli_epi16(oddStep, 8));
        _mm512_mask_storeu_epi8(t + i, m, _mm512_add_epi8(base, step));
    }
}
#endif

void BlendRowBest(std::uint8_t* t, const std::uint8_t* b, const std::uint8_t* s, std::size_t bytes,
                  std::int16_t half) {
#if defined(__x86_64__)
    if (HasAvx512Bw()) return BlendRowAvx512(t, b, s, bytes, half);
#endif
    BlendRow(t, b, s, bytes, half);
}

// As BlendRow, but where the overlay pixel equals the key (a channel pattern) the pixel stays.
PIXMERGE_VECTOR_CLONES void BlendRowKeyed(std::uint8_t* t, const std::uint8_t* b, const std::uint8_t* s,
                                          std::size_t bytes, std::int16_t half,
                                          const runs::Pattern<std::uint8_t>& key) {
    for (std::size_t at = 0; at < bytes; at += runs::kKeyRunBytes) {
        const std::size_t n = runs::RunLength(at, bytes, runs::kKeyRunBytes);
        std::uint8_t* target = t + at;
        const std::uint8_t* base = b + at;
        const std::uint8_t* source = s + at;
        alignas(64) std::uint8_t keep[runs::kKeyRunBytes];
        if (runs::KeyMatches(source, n, key, keep))
            for (std::size_t j = 0; j < n; ++j)
                target[j] =
                    std::uint8_t((base[j] & keep[j]) | (Blended(base[j], source[j], half) & ~keep[j]));
        else
            for (std::size_t j = 0; j < n; ++j)
                target[j] = Blended(base[j], source[j], half);
    }
}

// target := base blended with overlay, all of one size; base may be target. Keyed: pixels whose
// overlay pixel has the colour of the overlay's top-left pixel stay as in base.
void BlendRows(const TfcBitmap& base, const TfcBitmap& overlay, std::uint8_t amount, bool keyed,
               TfcBitmap& target) {
    const TfcPixel key = overlay.Empty() ? TfcPixel{} : *overlay.ScanLine(0);
    const runs::Pattern<std::uint8_t> keyPattern = runs::ChannelPattern(key.Blue, key.Green, key.Red);
    const std::size_t rowBytes = 3 * std::size_t(target.Width());
    const auto half = std::int16_t(128 * amount);
    ForEachPixelRowBand(target.Height(), target.ImageSize(), [&](int first, int last) {
        for (int y = first; y < last; ++y) {
            auto* t = reinterpret_cast<std::uint8_t*>(target.ScanLine(y));
            const auto* b = reinterpret_cast<const std::uint8_t*>(base.ScanLine(y));
            const auto* s = reinterpret_cast<const std::uint8_t*>(overlay.ScanLine(y));
            if (keyed)
                BlendRowKeyed(t, b, s, rowBytes, half, keyPattern);
            else
                BlendRowBest(t, b, s, rowBytes, half);
        }
    });
}

}  // namespace

void TfcBitmap::StretchOverlay(TfcBitmap& source, int width, int height) {
    // The stretch copies every pixel; the key colour applies to the stretched picture.
    const bool transparent = source.Transparent();
    source.SetTransparent(false);
    try {
        SetTransparent(transparent);
        SetSize(width, height);
        Canvas().StretchDraw(Rect(0, 0, width, height), source);
    } catch (...) {
        source.SetTransparent(transparent);
        throw;
    }
    source.SetTransparent(transparent);
}

void TfcBitmap::AlphaBlend(TfcBitmap& source, std::uint8_t amount, bool stretch) {
    if (Empty()) return;
    const TfcBitmap* overlay = &source;
    TfcBitmap stretched;
    if (source.Width() != width_ || source.Height() != height_) {
        if (!stretch)
            throw EInvalidOperation("In Alpha Blend, Blend Bitmap must be same dimensions as Current Bitmap");
        stretched.StretchOverlay(source, width_, height_);
        overlay = &stretched;
    }

    // Key: the overlay's top-left pixel, when it is transparent.
    const bool keyed = overlay->Transparent() && overlay->Width() == width_ && overlay->Height() == height_;
    BlendRows(*this, *overlay, amount, keyed, *this);
}

void TfcBitmap::BlendPixelsFrom(const TfcBitmap& base, const TfcBitmap& overlay, std::uint8_t amount) {
    if (Empty()) return;
    if (base.Width() != width_ || base.Height() != height_ || overlay.Width() != width_ ||
        overlay.Height() != height_)
        throw EInvalidOperation("Only pictures of the same size can be blended in.");
    BlendRows(base, overlay, amount, overlay.Transparent(), *this);
}

}  // namespace pixmerge
