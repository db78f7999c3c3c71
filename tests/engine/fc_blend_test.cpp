// Alpha blending of an overlay into a TfcBitmap: the weight table's floors, an
// overlay of another size stretched through its own Draw, the transparent key,
// the size error, and one thread against two.

#include "engine/errors.h"
#include "engine/fc_bitmap.h"

#include "test_pictures.h"

#include <gtest/gtest.h>
#include <omp.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace pixmerge {
namespace {

using test::PaddingIsZero;
using test::Read;
using test::Rows;
using test::SetPicture;
using test::Solid;

using Bytes = std::vector<std::uint8_t>;

Bytes BytesOf(const TfcBitmap& bitmap) {
    return Bytes(bitmap.Bits(), bitmap.Bits() + bitmap.ImageSize());
}

// t + floor(amount * (s - t) / 256), per channel; the key pixels stay.
Rows Blend(Rows dest, const Rows& source, int amount, std::optional<std::uint32_t> key = {}) {
    for (std::size_t y = 0; y < dest.size(); ++y)
        for (std::size_t x = 0; x < dest[y].size(); ++x) {
            const std::uint32_t s = source[y][x], t = dest[y][x];
            if (key && s == *key) continue;
            std::uint32_t out = 0;
            for (int shift = 0; shift <= 16; shift += 8) {
                const int sc = int(s >> shift & 0xFF), tc = int(t >> shift & 0xFF);
                out |= std::uint32_t(tc + int(std::floor(amount * (sc - tc) / 256.0))) << shift;
            }
            dest[y][x] = out;
        }
    return dest;
}

// Pseudo-random pixels; about one in eight is 0x102030, the top-left pixel's colour.
Rows Noise(int width, int height, std::uint32_t seed) {
    Rows rows = Solid(width, height, 0);
    for (auto& row : rows)
        for (auto& pixel : row) {
            seed = seed * 1664525u + 1013904223u;
            pixel = (seed >> 29) == 0 ? 0x102030u : seed >> 8;
        }
    rows[0][0] = 0x102030u;
    return rows;
}

// Channel values in memory order (blue, green, red, then the next pixel), as one row.
Rows RowOfChannels(const std::vector<int>& channels) {
    Rows rows(1);
    for (std::size_t i = 0; i + 2 < channels.size(); i += 3)
        rows[0].push_back(std::uint32_t(channels[i + 2]) << 16 | std::uint32_t(channels[i + 1]) << 8 |
                          std::uint32_t(channels[i]));
    return rows;
}

// ---- The weights -------------------------------------------------------------------------

struct WeightCase {
    int amount;
    std::vector<int> after;
};

// Destination and overlay channels of the cases below (3 pixels).
const std::vector<int> kDest = {0, 255, 100, 200, 10, 0, 77, 254, 200};
const std::vector<int> kSource = {255, 0, 200, 100, 0, 0, 78, 0, 199};

TEST(TfcBitmapAlphaBlend, WeightsFloorAlsoForNegativeDifferences) {
    const WeightCase cases[] = {
        {0, kDest},
        // floor(-1 / 256) is -1: a darker overlay always takes at least one step.
        {1, {0, 254, 100, 199, 9, 0, 77, 253, 199}},
        {64, {63, 191, 125, 175, 7, 0, 77, 190, 199}},
        // 10 + floor(-1000 / 256) = 6, where truncating would give 7.
        {100, {99, 155, 139, 160, 6, 0, 77, 154, 199}},
        // 255 + floor(-127.5) = 127.
        {128, {127, 127, 150, 150, 5, 0, 77, 127, 199}},
        // Darker channels are reached exactly, brighter ones less 1.
        {255, {254, 0, 199, 100, 0, 0, 77, 0, 199}},
    };
    for (const WeightCase& c : cases) {
        SCOPED_TRACE("amount " + std::to_string(c.amount));
        TfcBitmap dest, source;
        SetPicture(dest, RowOfChannels(kDest));
        SetPicture(source, RowOfChannels(kSource));
        dest.AlphaBlend(source, std::uint8_t(c.amount), false);
        EXPECT_EQ(Read(dest), RowOfChannels(c.after));
        EXPECT_EQ(Read(source), RowOfChannels(kSource));
    }
}

TEST(TfcBitmapAlphaBlend, EveryAmountFollowsTheFormula) {
    const Rows destRows = Noise(37, 5, 1), sourceRows = Noise(37, 5, 2);
    TfcBitmap source;
    SetPicture(source, sourceRows);
    for (int amount = 0; amount <= 255; ++amount) {
        SCOPED_TRACE("amount " + std::to_string(amount));
        TfcBitmap dest;
        SetPicture(dest, destRows);
        dest.AlphaBlend(source, std::uint8_t(amount), false);
        ASSERT_EQ(Read(dest), Blend(destRows, sourceRows, amount));
        ASSERT_TRUE(PaddingIsZero(dest));
    }
    EXPECT_EQ(Read(source), sourceRows);
}

// ---- Overlays of another size ------------------------------------------------------------

struct StretchCase {
    std::string name;
    Rows overlay;
    bool smooth;
    int width, height;
    Rows expected;  // blended into black with amount 128: half of each stretched channel, rounded down
};

TEST(TfcBitmapAlphaBlend, StretchesAnOverlayOfAnotherSizeThroughItsOwnDraw) {
    const Rows quad = {{0x204060, 0x80A0C0}, {0xFE02FD, 0x0A0B0C}};
    const Rows six = {{0x102030, 0x405060, 0x708090}, {0xA0B0C0, 0xD0E0F0, 0x123456}};
    const Rows ramp = {{0x00FF10, 0xFF00F0}};
    const StretchCase cases[] = {
        // Every one of the 16 pixels, the last row and column too.
        {"2x2 over 4x4",
         quad,
         false,
         4,
         4,
         {{0x102030, 0x102030, 0x405060, 0x405060},
          {0x102030, 0x102030, 0x405060, 0x405060},
          {0x7F017E, 0x7F017E, 0x050506, 0x050506},
          {0x7F017E, 0x7F017E, 0x050506, 0x050506}}},
        // Column floor(i * 3 / 5), row floor(j * 2 / 3).
        {"3x2 over 5x3",
         six,
         false,
         5,
         3,
         {{0x081018, 0x081018, 0x202830, 0x202830, 0x384048},
          {0x081018, 0x081018, 0x202830, 0x202830, 0x384048},
          {0x505860, 0x505860, 0x687078, 0x687078, 0x091A2B}}},
        {"plain ramp", ramp, false, 4, 1, {{0x007F08, 0x007F08, 0x7F0078, 0x7F0078}}},
        // The overlay's SmoothStretching: 0, 63, 127, 191 in red.
        {"smooth ramp", ramp, true, 4, 1, {{0x007F08, 0x1F5F24, 0x3F3F40, 0x5F1F5C}}},
    };
    for (const StretchCase& c : cases) {
        SCOPED_TRACE(c.name);
        TfcBitmap dest, overlay;
        SetPicture(dest, Solid(c.width, c.height, 0));
        SetPicture(overlay, c.overlay);
        overlay.SetSmoothStretching(c.smooth);
        test::Notifications notifications(overlay);
        dest.AlphaBlend(overlay, 128, true);
        EXPECT_EQ(Read(dest), c.expected);
        EXPECT_TRUE(PaddingIsZero(dest));
        EXPECT_EQ(Read(overlay), c.overlay);
        EXPECT_EQ(overlay.Width(), test::WidthOf(c.overlay));
        // The flag was not set, so switching it is no change.
        EXPECT_EQ(notifications.links, 0);
        EXPECT_EQ(notifications.events, 0);
    }
}

TEST(TfcBitmapAlphaBlend, EqualSizesWithStretchGiveTheSameBytesAsWithout) {
    const Rows destRows = Noise(5, 3, 3), sourceRows = Noise(5, 3, 4);
    for (const bool transparent : {false, true}) {
        SCOPED_TRACE(transparent ? "transparent overlay" : "opaque overlay");
        TfcBitmap source;
        SetPicture(source, sourceRows);
        source.SetTransparent(transparent);
        TfcBitmap without, with;
        SetPicture(without, destRows);
        SetPicture(with, destRows);
        without.AlphaBlend(source, 200, false);
        test::Notifications notifications(source);
        with.AlphaBlend(source, 200, true);
        EXPECT_EQ(BytesOf(with), BytesOf(without));
        EXPECT_NE(Read(with), destRows);
        // No temporary picture: the overlay's flag is not touched.
        EXPECT_EQ(notifications.links, 0);
        EXPECT_EQ(notifications.events, 0);
        EXPECT_EQ(source.Transparent(), transparent);
    }
}

// ---- The transparent key -----------------------------------------------------------------

TEST(TfcBitmapAlphaBlend, TransparentOverlaySkipsItsTopLeftColour) {
    // The key 0x102030 also at (1, 1); (1, 0), (2, 0) and (0, 1) differ from it in one byte only.
    const Rows overlayRows = {{0x102030, 0x102130, 0x102031}, {0x112030, 0x102030, 0xFFFFFF}};
    const Rows destRows = {{0xA0B0C0, 0xF0F1F2, 0x7F8081}, {0xFEFDFC, 0x332211, 0x000000}};
    for (const int amount : {1, 128, 255}) {
        SCOPED_TRACE("amount " + std::to_string(amount));
        TfcBitmap dest, overlay;
        SetPicture(dest, destRows);
        SetPicture(overlay, overlayRows);
        overlay.SetTransparent(true);
        // The overlay's own key colour plays no part.
        overlay.SetTransparentColor(clWhite);
        dest.AlphaBlend(overlay, std::uint8_t(amount), false);
        const Rows expected = Blend(destRows, overlayRows, amount, 0x102030u);
        EXPECT_EQ(Read(dest), expected);
        EXPECT_EQ(Read(dest)[0][0], 0xA0B0C0u);
        EXPECT_EQ(Read(dest)[1][1], 0x332211u);
        EXPECT_NE(Read(dest)[0][1], 0xF0F1F2u);
        EXPECT_NE(Read(dest)[1][0], 0xFEFDFCu);
        EXPECT_NE(Read(dest)[0][2], 0x7F8081u);
    }
}

// The one-pass copy and blend follows the formula from the base, keyed or not, and leaves base and
// overlay as they were; another size is refused.
TEST(TfcBitmapBlendPixelsFrom, BlendsTheBaseIntoThisBuffer) {
    const Rows baseRows = Noise(37, 5, 1), overlayRows = Noise(37, 5, 2);
    for (const bool keyed : {false, true}) {
        SCOPED_TRACE(keyed ? "keyed" : "opaque");
        TfcBitmap base, overlay, target;
        SetPicture(base, baseRows);
        SetPicture(overlay, overlayRows);
        overlay.SetTransparent(keyed);
        SetPicture(target, Solid(37, 5, 0xFFFFFF));
        target.BlendPixelsFrom(base, overlay, 77);
        EXPECT_EQ(Read(target),
                  keyed ? Blend(baseRows, overlayRows, 77, 0x102030u) : Blend(baseRows, overlayRows, 77));
        EXPECT_EQ(Read(base), baseRows);
        EXPECT_EQ(Read(overlay), overlayRows);
    }
    TfcBitmap base, overlay, target;
    SetPicture(base, Noise(4, 4, 3));
    SetPicture(overlay, Noise(5, 4, 4));
    SetPicture(target, Solid(4, 4, 0));
    EXPECT_THROW(target.BlendPixelsFrom(base, overlay, 10), EInvalidOperation);
    EXPECT_EQ(Read(target), Solid(4, 4, 0));
}

TEST(TfcBitmapAlphaBlend, OpaqueOverlayBlendsItsTopLeftColourToo) {
    const Rows overlayRows = {{0x102030, 0x405060, 0x102030}};
    const Rows destRows = {{0xA0B0C0, 0x010203, 0x7F8081}};
    TfcBitmap dest, overlay;
    SetPicture(dest, destRows);
    SetPicture(overlay, overlayRows);
    overlay.SetTransparentColor(test::ColorOf(0x102030));
    dest.AlphaBlend(overlay, 128, false);
    EXPECT_EQ(Read(dest), Blend(destRows, overlayRows, 128));
}

TEST(TfcBitmapAlphaBlend, StretchedTransparentOverlayKeysTheStretchedPicture) {
    // White is an ordinary colour of this overlay: the stretch copies every pixel, it does not
    // draw the overlay transparently onto the white temporary.
    const Rows overlayRows = {{0x102030, 0xFFFFFF}, {0x0A0B0C, 0x102030}};
    const Rows destRows = Noise(4, 4, 5);
    TfcBitmap dest, overlay;
    SetPicture(dest, destRows);
    SetPicture(overlay, overlayRows);
    overlay.SetTransparent(true);
    test::Notifications notifications(overlay);
    dest.AlphaBlend(overlay, 255, true);

    const Rows stretched = {{0x102030, 0x102030, 0xFFFFFF, 0xFFFFFF},
                            {0x102030, 0x102030, 0xFFFFFF, 0xFFFFFF},
                            {0x0A0B0C, 0x0A0B0C, 0x102030, 0x102030},
                            {0x0A0B0C, 0x0A0B0C, 0x102030, 0x102030}};
    EXPECT_EQ(Read(dest), Blend(destRows, stretched, 255, 0x102030u));
    EXPECT_EQ(Read(dest)[3][3], destRows[3][3]);
    EXPECT_NE(Read(dest)[0][3], destRows[0][3]);
    // The flag ends as it was; switching it off and on again was reported both times.
    EXPECT_TRUE(overlay.Transparent());
    EXPECT_EQ(notifications.links, 2);
    EXPECT_EQ(notifications.events, 2);
    EXPECT_EQ(Read(overlay), overlayRows);
}

TEST(TfcBitmapAlphaBlend, SmoothStretchedTransparentOverlayKeysItsFirstPixel) {
    const Rows ramp = {{0x00FF10, 0xFF00F0}};
    TfcBitmap dest, overlay;
    SetPicture(dest, Solid(4, 1, 0x808080));
    SetPicture(overlay, ramp);
    overlay.SetSmoothStretching(true);
    overlay.SetTransparent(true);
    dest.AlphaBlend(overlay, 128, true);
    const Rows resampled = {{0x00FF10, 0x3FBF48, 0x7F7F80, 0xBF3FB8}};
    EXPECT_EQ(Read(dest), Blend(Solid(4, 1, 0x808080), resampled, 128, 0x00FF10u));
    EXPECT_EQ(Read(dest)[0][0], 0x808080u);
    EXPECT_TRUE(overlay.Transparent());
}

// ---- Failures and empty buffers ----------------------------------------------------------

TEST(TfcBitmapAlphaBlend, OtherSizeWithoutStretchRaisesAndChangesNothing) {
    const Rows destRows = Noise(3, 2, 6);
    for (const auto& [width, height] : {std::pair{2, 2}, std::pair{3, 1}, std::pair{4, 2}}) {
        SCOPED_TRACE(std::to_string(width) + " x " + std::to_string(height));
        TfcBitmap dest, overlay;
        SetPicture(dest, destRows);
        SetPicture(overlay, Noise(width, height, 7));
        overlay.SetTransparent(true);
        const Bytes before = BytesOf(dest);
        test::Notifications notifications(overlay);
        try {
            dest.AlphaBlend(overlay, 128, false);
            ADD_FAILURE() << "no exception";
        } catch (const EInvalidOperation& error) {
            EXPECT_STREQ(error.what(),
                         "In Alpha Blend, Blend Bitmap must be same dimensions as Current Bitmap");
        }
        EXPECT_EQ(BytesOf(dest), before);
        EXPECT_TRUE(overlay.Transparent());
        EXPECT_EQ(notifications.links, 0);
    }
}

TEST(TfcBitmapAlphaBlend, EmptyDestinationDoesNothing) {
    TfcBitmap overlay;
    SetPicture(overlay, Noise(2, 2, 8));
    overlay.SetTransparent(true);
    test::Notifications notifications(overlay);
    for (const bool stretch : {false, true}) {
        TfcBitmap dest;
        EXPECT_NO_THROW(dest.AlphaBlend(overlay, 128, stretch));
        EXPECT_TRUE(dest.Empty());
    }
    EXPECT_EQ(notifications.links, 0);
    EXPECT_TRUE(overlay.Transparent());
}

// Blends a small overlay into a large buffer with the address space limited to what the process
// holds already, so that the temporary of the stretch cannot be had; exits with 0 when that raised
// EOutOfResources and left the buffer and the overlay as they were.
[[noreturn]] void BlendStretchedWithoutMemory() {
    TfcBitmap dest, overlay;
    SetPicture(dest, Noise(3001, 2003, 13));
    SetPicture(overlay, Noise(5, 3, 14));
    overlay.SetTransparent(true);
    const Bytes before = BytesOf(dest);
    long pages = 0;
    std::ifstream("/proc/self/statm") >> pages;
    const rlim_t limit = rlim_t(pages) * rlim_t(sysconf(_SC_PAGESIZE)) + (4 << 20);
    const rlimit space{limit, limit};
    setrlimit(RLIMIT_AS, &space);
    try {
        dest.AlphaBlend(overlay, 128, true);
    } catch (const EOutOfResources&) {
        // Compared in place: a copy would need memory.
        const bool unchanged = std::equal(before.begin(), before.end(), dest.Bits());
        std::_Exit(unchanged && overlay.Transparent() ? 0 : 2);
    }
    std::_Exit(1);
}

// Run in a fresh process: no picture memory is kept from other tests there.
TEST(TfcBitmapAlphaBlendDeathTest, NoMemoryForTheStretchLeavesEverythingAsItWas) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(BlendStretchedWithoutMemory(), testing::ExitedWithCode(0), "");
}

// ---- Several threads ---------------------------------------------------------------------

TEST(TfcBitmapAlphaBlend, OneAndTwoThreadsGiveIdenticalBytes) {
    // 401 x 300 pixels: about 360 KB, above the size from which work is split.
    const Rows destRows = Noise(401, 300, 9), sourceRows = Noise(401, 300, 10);
    const Rows smallRows = Noise(150, 101, 12);
    const int savedThreads = omp_get_max_threads();
    struct Case {
        std::string name;
        const Rows* overlay;
        bool transparent;
        int amount;
    };
    for (const Case& c :
         {Case{"equal size", &sourceRows, false, 128}, Case{"keyed", &sourceRows, true, 77},
          Case{"stretched", &smallRows, false, 200}, Case{"stretched keyed", &smallRows, true, 255}}) {
        SCOPED_TRACE(c.name);
        TfcBitmap overlay;
        SetPicture(overlay, *c.overlay);
        overlay.SetTransparent(c.transparent);
        const auto run = [&](int threads) {
            omp_set_num_threads(threads);
            TfcBitmap dest;
            SetPicture(dest, destRows);
            dest.AlphaBlend(overlay, std::uint8_t(c.amount), true);
            return BytesOf(dest);
        };
        const Bytes one = run(1), two = run(2);
        EXPECT_TRUE(one == two) << "one and two threads differ";
        if (c.overlay == &sourceRows) {
            TfcBitmap expected;
            SetPicture(expected,
                       Blend(destRows, sourceRows, c.amount,
                             c.transparent ? std::optional<std::uint32_t>(0x102030u) : std::nullopt));
            EXPECT_TRUE(two == BytesOf(expected)) << "the picture differs from the formula";
        }
    }
    omp_set_num_threads(savedThreads);
}

}  // namespace
}  // namespace pixmerge
