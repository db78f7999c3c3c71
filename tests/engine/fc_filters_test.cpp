// Neighbourhood filters of TfcBitmap and the random generator behind Sponge:
// worked examples with the bytes written out, and the filters against the
// rules written out pixel by pixel in this file (reading through the same
// buffer, in the same order) on pictures of many shapes, for many distances,
// on one thread and on several.

#include "engine/fc_bitmap.h"
#include "engine/random.h"

#include "test_pictures.h"

#include <gtest/gtest.h>
#include <omp.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace pixmerge {
namespace {

using test::Read;
using test::Rows;
using test::SetPicture;
using test::Solid;

using Operation = std::function<void(TfcBitmap&)>;

Rows Gray(const std::vector<std::vector<int>>& values) {
    Rows rows;
    for (const auto& row : values) {
        rows.emplace_back();
        for (int v : row)
            rows.back().push_back(std::uint32_t(v) * 0x010101u);
    }
    return rows;
}

// ---- The rules, pixel by pixel ---------------------------------------------------------

std::uint8_t* At(TfcBitmap& bitmap, int x, int y) {
    return bitmap.Bits() + std::ptrdiff_t(y) * bitmap.BytesPerRow() + 3 * x;
}

void SpongeByRule(TfcBitmap& b, int amount) {
    for (int y = 0; y < b.Height(); ++y)
        for (int x = 0; x < b.Width(); ++x) {
            const int c = Random(amount);
            const int sx = Clamp(c + x - Random(2 * c), 0, b.Width() - 1);
            const int sy = Clamp(c + y - Random(2 * c), 0, b.Height() - 1);
            std::memmove(At(b, x, y), At(b, sx, sy), 3);
        }
}

void BlurByRule(TfcBitmap& b, int d) {
    for (int y = 0; y < b.Height(); ++y)
        for (int x = 0; x < b.Width(); ++x) {
            const int rowA = Clamp(y + d, 0, b.Height() - 1), rowB = Clamp(y - d, 0, b.Height() - 1);
            const int columnR = Clamp(x + d, 0, b.Width() - 1), columnL = Clamp(x - d, 0, b.Width() - 1);
            for (int c = 0; c < 3; ++c)
                At(b, x, y)[c] = std::uint8_t((At(b, columnR, rowA)[c] + At(b, columnR, rowB)[c] +
                                               At(b, columnL, rowA)[c] + At(b, columnL, rowB)[c]) /
                                              4);
        }
}

void SharpenByRule(TfcBitmap& b, int d) {
    for (int y = 0; y < b.Height(); ++y)
        for (int x = 0; x < b.Width(); ++x) {
            const int u = Clamp(y - d, 0, b.Height() - 1), down = Clamp(y + d, 0, b.Height() - 1);
            const int l = Clamp(x - d, 0, b.Width() - 1), r = Clamp(x + d, 0, b.Width() - 1);
            for (int c = 0; c < 3; ++c) {
                const int sum = At(b, l, u)[c] + At(b, l, y)[c] + At(b, l, down)[c] + At(b, x, u)[c] +
                                At(b, x, down)[c] + At(b, r, u)[c] + At(b, r, y)[c] + At(b, r, down)[c];
                At(b, x, y)[c] = std::uint8_t(ClampByte((16 * At(b, x, y)[c] - sum) / 8));
            }
        }
}

// Reads a copy of the picture from before; a partner column or row that does not exist is
// the nearest one that does.
void EmbossByRule(TfcBitmap& b) {
    const int w = b.Width(), h = b.Height();
    const std::vector<std::uint8_t> before(b.Bits(), b.Bits() + b.ImageSize());
    auto old = [&](int x, int y) { return before.data() + std::ptrdiff_t(y) * b.BytesPerRow() + 3 * x; };
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const std::uint8_t* q =
                y <= h - 3 ? old(std::min(x + 1, w - 1), y + 1) : old(std::min(1, w - 1), h - 1);
            for (int c = 0; c < 3; ++c)
                At(b, x, y)[c] = std::uint8_t((old(x, y)[c] + (255 - q[c])) / 2);
        }
}

// ---- Worked examples -------------------------------------------------------------------

struct Example {
    std::string name;
    Operation operation;
    Rows before;
    Rows after;
};

void PrintTo(const Example& example, std::ostream* out) {
    *out << example.name;
}

class FilterExample : public testing::TestWithParam<Example> {};

TEST_P(FilterExample, GivesTheExactBytes) {
    const Example& example = GetParam();
    TfcBitmap bitmap;
    SetPicture(bitmap, example.before);
    example.operation(bitmap);
    EXPECT_EQ(Read(bitmap), example.after);
}

const Example kExamples[] = {
    // x = 2 reads the new 127 of x = 1 twice.
    {"Blur1_OneRow", [](TfcBitmap& b) { b.Blur(1); }, Gray({{0, 0, 255}}), Gray({{0, 127, 191}})},
    {"Blur1_OnePixel", [](TfcBitmap& b) { b.Blur(1); }, Rows{{0x123456}}, Rows{{0x123456}}},
    {"Blur1_OneColumn", [](TfcBitmap& b) { b.Blur(1); }, Gray({{0}, {0}, {255}}), Gray({{0}, {127}, {191}})},
    {"Sharpen1_BrightCentre", [](TfcBitmap& b) { b.Sharpen(1); },
     Gray({{100, 100, 100}, {100, 200, 100}, {100, 100, 100}}),
     Gray({{87, 90, 90}, {92, 255, 84}, {82, 88, 87}})},
    // First pixel: 16 * 1 - (5 * 1 + 3 * 4) = -1, which div 8 takes to 0 (no wrapped byte);
    // second: 16 * 4 - (3 * 0 + 5 * 4) = 44, div 8 = 5.
    {"Sharpen1_SlightlyNegative", [](TfcBitmap& b) { b.Sharpen(1); }, Gray({{1, 4}}), Gray({{0, 5}})},
    // 16 * 0 - (5 * 0 + 3 * 255) = -765 gives 0; then 16 * 255 - (3 * 0 + 5 * 255) = 2805 gives 255.
    {"Sharpen1_Extremes", [](TfcBitmap& b) { b.Sharpen(1); }, Gray({{0, 255}}), Gray({{0, 255}})},
    {"Sharpen0_Unchanged", [](TfcBitmap& b) { b.Sharpen(0); }, Gray({{1, 4}, {200, 3}}),
     Gray({{1, 4}, {200, 3}})},
    // Every pixel is combined with the bottom-right value 40.
    {"Emboss_TwoByTwo", [](TfcBitmap& b) { b.Emboss(); }, Gray({{10, 20}, {30, 40}}),
     Gray({{112, 117}, {122, 127}})},
    // Row H - 2 takes (1, H - 1) for every x, not (x + 1, H - 1); row 0 takes (x + 1, 1).
    {"Emboss_ThreeByThree", [](TfcBitmap& b) { b.Emboss(); },
     Gray({{10, 20, 30}, {40, 50, 60}, {70, 80, 90}}),
     Gray({{107, 107, 112}, {107, 112, 117}, {122, 127, 132}})},
    // One pixel wide: the missing column 1 is column 0.
    {"Emboss_OneColumn", [](TfcBitmap& b) { b.Emboss(); }, Gray({{10}, {20}, {30}}),
     Gray({{122}, {122}, {127}})},
    // One pixel high: the one row is the last, partner (1, 0) from before.
    {"Emboss_OneRow", [](TfcBitmap& b) { b.Emboss(); }, Gray({{10, 20, 30}}), Gray({{122, 127, 132}})},
    {"Emboss_OnePixel", [](TfcBitmap& b) { b.Emboss(); }, Rows{{0x00FF80}}, Rows{{0x7F7F7F}}},
};

INSTANTIATE_TEST_SUITE_P(TfcBitmapFilters, FilterExample, testing::ValuesIn(kExamples),
                         [](const auto& info) { return info.param.name; });

TEST(TfcBitmapFilters, OneColourStaysOrTurnsMiddleGray) {
    const std::vector<std::pair<std::string, Operation>> keep = {
        {"Sponge(7)", [](TfcBitmap& b) { b.Sponge(7); }},
        {"Blur(2)", [](TfcBitmap& b) { b.Blur(2); }},
        {"GaussianBlur(4)", [](TfcBitmap& b) { b.GaussianBlur(4); }},
        {"Sharpen(1)", [](TfcBitmap& b) { b.Sharpen(1); }},
        {"Sharpen(250)", [](TfcBitmap& b) { b.Sharpen(250); }},
    };
    for (auto [width, height] : {std::pair{1, 1}, {1, 6}, {6, 1}, {13, 9}}) {
        const Rows solid = Solid(width, height, 0x3C9AF1);
        for (const auto& [name, operation] : keep) {
            TfcBitmap bitmap;
            SetPicture(bitmap, solid);
            operation(bitmap);
            EXPECT_EQ(Read(bitmap), solid) << name << " on " << width << " x " << height;
        }
        TfcBitmap bitmap;
        SetPicture(bitmap, solid);
        bitmap.Emboss();
        EXPECT_EQ(Read(bitmap), Solid(width, height, 0x7F7F7F)) << width << " x " << height;
    }
}

TEST(TfcBitmapFilters, GaussianBlurIsBlursFromAmountDownToOne) {
    Rows picture = Solid(9, 7, 0);
    std::uint32_t seed = 5;
    for (auto& row : picture)
        for (auto& pixel : row)
            pixel = (seed = seed * 1664525u + 1013904223u) >> 8;
    TfcBitmap gaussian, blurs;
    SetPicture(gaussian, picture);
    SetPicture(blurs, picture);
    gaussian.GaussianBlur(3);
    blurs.Blur(3);
    blurs.Blur(2);
    blurs.Blur(1);
    EXPECT_EQ(Read(gaussian), Read(blurs));
    EXPECT_NE(Read(gaussian), picture);
    for (int amount : {0, -2}) {
        gaussian.GaussianBlur(amount);
        EXPECT_EQ(Read(gaussian), Read(blurs)) << amount;
    }
}

// ---- Against the rules -----------------------------------------------------------------

// Random bytes; every other picture only 0 and 255, which drives Sharpen far below 0 and above 255.
void FillRandom(TfcBitmap& bitmap, int width, int height, std::uint32_t seed) {
    bitmap.SetSize(width, height);
    std::mt19937 random(seed);
    for (int y = 0; y < height; ++y)
        for (int e = 0; e < 3 * width; ++e) {
            const auto v = std::uint8_t(random());
            At(bitmap, 0, y)[e] = seed % 2 ? (v & 1 ? 255 : 0) : v;
        }
}

struct Rule {
    std::string name;
    Operation engine;
    Operation byRule;
};

std::vector<Rule> Rules() {
    std::vector<Rule> rules;
    for (int d : {0, 1, 2, 3, 4, 5, 6, 7, 10, 11, 16, 250, 1000, -2}) {
        rules.push_back({"Blur(" + std::to_string(d) + ")", [d](TfcBitmap& b) { b.Blur(d); },
                         [d](TfcBitmap& b) { BlurByRule(b, d); }});
        rules.push_back({"Sharpen(" + std::to_string(d) + ")", [d](TfcBitmap& b) { b.Sharpen(d); },
                         [d](TfcBitmap& b) { SharpenByRule(b, d); }});
    }
    for (int amount : {2, 3, 10, 100})
        rules.push_back({"Sponge(" + std::to_string(amount) + ")",
                         [amount](TfcBitmap& b) { b.Sponge(amount); },
                         [amount](TfcBitmap& b) { SpongeByRule(b, amount); }});
    rules.push_back({"Emboss", [](TfcBitmap& b) { b.Emboss(); }, [](TfcBitmap& b) { EmbossByRule(b); }});
    return rules;
}

// Runs the operation with the generator seeded; returns the generator's state after.
std::uint32_t Seeded(const Operation& operation, TfcBitmap& bitmap) {
    SetRandomSeed(20240229u);
    operation(bitmap);
    return RandomSeed();
}

class ThreadCount {
public:
    explicit ThreadCount(int threads) : previous_(omp_get_max_threads()) { omp_set_num_threads(threads); }
    ~ThreadCount() { omp_set_num_threads(previous_); }

private:
    int previous_;
};

TEST(TfcBitmapFilters, FollowTheRulesOnEveryShape) {
    const std::pair<int, int> sizes[] = {{1, 1},  {1, 9},  {9, 1},   {2, 2},     {3, 3},
                                         {17, 5}, {5, 17}, {64, 33}, {301, 300}, {1500, 7}};
    std::uint32_t seed = 1;
    for (const Rule& rule : Rules())
        for (auto [width, height] : sizes) {
            TfcBitmap expected, actual;
            FillRandom(expected, width, height, ++seed);
            FillRandom(actual, width, height, seed);
            const std::uint32_t stateByRule = Seeded(rule.byRule, expected);
            const std::uint32_t state = Seeded(rule.engine, actual);
            // The whole block, row padding included.
            ASSERT_EQ(std::memcmp(actual.Bits(), expected.Bits(), std::size_t(expected.ImageSize())), 0)
                << rule.name << " on " << width << " x " << height << " (seed " << seed << ")";
            ASSERT_EQ(state, stateByRule) << rule.name << " on " << width << " x " << height;
        }
}

// Every size is large enough for the work to be shared among threads where it is (Sharpen's
// rows in chains that threads wait on where a chain is cut between them): many rows, one
// column, one row, few long rows, thin and odd pictures with row padding; random bytes, so that
// a row read before it is done shows.
TEST(TfcBitmapFilters, SeveralThreadsGiveTheOneThreadBytes) {
    const std::pair<int, int> sizes[] = {{301, 300}, {90, 1000}, {1, 70000},
                                         {90000, 1}, {4001, 23}, {1001, 90}};
    for (auto [width, height] : sizes)
        for (const Rule& rule : Rules()) {
            TfcBitmap one;
            FillRandom(one, width, height, 78);
            {
                ThreadCount threads(1);
                Seeded(rule.engine, one);
            }
            for (int count : {2, 3}) {
                TfcBitmap several;
                FillRandom(several, width, height, 78);
                ThreadCount threads(count);
                Seeded(rule.engine, several);
                EXPECT_EQ(std::memcmp(one.Bits(), several.Bits(), std::size_t(one.ImageSize())), 0)
                    << rule.name << " on " << width << " x " << height << ", " << count << " threads";
            }
        }
}

// Coordinates are clamped, so any distance past the picture's size acts like that size, even
// where x + d would leave 32 bits; Sponge's huge amounts still only copy pixels of the picture.
TEST(TfcBitmapFilters, HugeArgumentsActLikeThePictureEdges) {
    TfcBitmap picture, expected, actual;
    FillRandom(picture, 9, 7, 4);
    const std::vector<std::uint8_t> before(picture.Bits(), picture.Bits() + picture.ImageSize());
    auto reset = [&](TfcBitmap& bitmap) {
        bitmap.SetSize(9, 7);
        std::memcpy(bitmap.Bits(), before.data(), before.size());
    };
    for (int huge : {INT_MAX, INT_MIN, -1000}) {
        reset(expected);
        reset(actual);
        BlurByRule(expected, 1000);
        actual.Blur(huge);
        EXPECT_EQ(Read(actual), Read(expected)) << "Blur " << huge;
        reset(expected);
        reset(actual);
        SharpenByRule(expected, 1000);
        actual.Sharpen(huge);
        EXPECT_EQ(Read(actual), Read(expected)) << "Sharpen " << huge;
    }
    const Rows original = Read(picture);
    for (int amount : {INT_MAX, 1 << 30, (1 << 29) + 7}) {
        reset(actual);
        actual.Sponge(amount);
        for (const auto& row : Read(actual))
            for (std::uint32_t pixel : row)
                EXPECT_TRUE(std::any_of(original.begin(), original.end(), [&](const auto& r) {
                    return std::count(r.begin(), r.end(), pixel) > 0;
                })) << amount;
    }
}

TEST(TfcBitmapFilters, EmptyBufferStaysEmpty) {
    TfcBitmap bitmap;
    SetRandomSeed(3);
    bitmap.Sponge(5);
    bitmap.Blur(1);
    bitmap.GaussianBlur(2);
    bitmap.Emboss();
    bitmap.Sharpen(1);
    EXPECT_TRUE(bitmap.Empty());
    EXPECT_EQ(RandomSeed(), 3u);
}

TEST(TfcBitmapFilters, SendNoChangeNotification) {
    TfcBitmap bitmap;
    SetPicture(bitmap, Gray({{1, 2}, {3, 4}}));
    test::Notifications notifications(bitmap);
    bitmap.Sponge(3);
    bitmap.GaussianBlur(2);
    bitmap.Emboss();
    bitmap.Sharpen(1);
    EXPECT_EQ(notifications.links, 0);
    EXPECT_EQ(notifications.events, 0);
}

// ---- Sponge and the generator ------------------------------------------------------------

// With amount 1 (or less) c is 0 and nothing moves, but every pixel still draws three numbers.
TEST(TfcBitmapFilters, SpongeWithoutReachDrawsThreeNumbersPerPixel) {
    const Rows picture = {{0x010203, 0x040506, 0x070809}, {0x0A0B0C, 0x0D0E0F, 0x101112}};
    for (int amount : {1, 0, -4}) {
        TfcBitmap bitmap;
        SetPicture(bitmap, picture);
        SetRandomSeed(99);
        bitmap.Sponge(amount);
        const int next = Random(1 << 30);
        SetRandomSeed(99);
        for (int draw = 0; draw < 3 * 6; ++draw)
            Random(1000);
        EXPECT_EQ(next, Random(1 << 30)) << amount;
        EXPECT_EQ(Read(bitmap), picture) << amount;
    }
}

TEST(Random, ZeroAndBelowGiveZeroAndStillStep) {
    for (int n : {0, -1, INT_MIN}) {
        SetRandomSeed(12345);
        EXPECT_EQ(Random(n), 0) << n;
        const int after = Random(1 << 30);
        SetRandomSeed(12345);
        Random(7);
        EXPECT_EQ(after, Random(1 << 30)) << n;
    }
}

TEST(Random, StaysInRangeAndSpreadsEvenly) {
    SetRandomSeed(2024);
    for (int n : {1, 2, 3, 7, 1000, INT_MAX})
        for (int i = 0; i < 10000; ++i) {
            const int r = Random(n);
            ASSERT_GE(r, 0) << n;
            ASSERT_LT(r, n) << n;
        }
    // 100000 draws into 10 bins: about 10000 each, a standard deviation of 95.
    std::vector<int> bins(10);
    for (int i = 0; i < 100000; ++i)
        ++bins[std::size_t(Random(10))];
    for (int count : bins) {
        EXPECT_GT(count, 9500);
        EXPECT_LT(count, 10500);
    }
    // Both halves of a range reached in turn: the low bit of a draw is not a fixed pattern.
    int changes = 0, previous = Random(2);
    for (int i = 0; i < 1000; ++i) {
        const int r = Random(2);
        changes += r != previous;
        previous = r;
    }
    EXPECT_GT(changes, 400);
    EXPECT_LT(changes, 600);
}

TEST(Random, SeedRepeatsTheSequence) {
    SetRandomSeed(777);
    EXPECT_EQ(RandomSeed(), 777u);
    std::vector<int> first;
    first.reserve(5);
    for (int i = 0; i < 5; ++i)
        first.push_back(Random(1000000));
    SetRandomSeed(777);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(Random(1000000), first[std::size_t(i)]);
}

}  // namespace
}  // namespace pixmerge
