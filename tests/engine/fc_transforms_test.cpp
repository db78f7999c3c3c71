// Flip, Wave and Rotate: the documented examples, cases where a plausible misreading
// of the rules would change bytes (rounding ties, wrap at both edges, thin and odd
// pictures, explicit centres), a per-pixel oracle written from the rules compared on
// varied pictures, and identical bytes on one and two threads.

#include "engine/fc_bitmap.h"

#include "test_pictures.h"

#include <gtest/gtest.h>
#include <omp.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <numbers>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace pixmerge {
namespace {

using test::HeightOf;
using test::Read;
using test::Rows;
using test::SetPicture;
using test::WidthOf;

// ---- Pictures ---------------------------------------------------------------

// Numbered pixels: number n is red n, green 2n, blue 3n (n <= 85); kWhite is white.
constexpr int kWhite = -1;
using Numbers = std::vector<std::vector<int>>;

Rows Numbered(const Numbers& numbers) {
    Rows rows;
    for (const auto& line : numbers) {
        rows.emplace_back();
        for (int n : line)
            rows.back().push_back(n == kWhite ? 0xFFFFFFu : 0x010203u * std::uint32_t(n));
    }
    return rows;
}

// The numbers of numbered pixels (-2 for any other colour), for readable failures.
Numbers NumbersOf(const Rows& rows) {
    Numbers numbers;
    for (const auto& line : rows) {
        numbers.emplace_back();
        for (std::uint32_t rgb : line)
            numbers.back().push_back(rgb == 0xFFFFFFu                           ? kWhite
                                     : rgb % 0x010203u == 0 && rgb <= 0x55AAFFu ? int(rgb / 0x010203u)
                                                                                : -2);
    }
    return numbers;
}

// Pixel (x, y) numbered y * width + x.
Numbers Counting(int width, int height) {
    Numbers numbers(static_cast<std::size_t>(height), std::vector<int>(static_cast<std::size_t>(width)));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            numbers[std::size_t(y)][std::size_t(x)] = y * width + x;
    return numbers;
}

// Rows written as in the documentation: "12 8 4 0 / 13 9 5 1", W for white.
Numbers Parse(const std::string& text) {
    Numbers numbers(1);
    std::istringstream words(text);
    for (std::string word; words >> word;) {
        if (word == "/")
            numbers.emplace_back();
        else
            numbers.back().push_back(word == "W" ? kWhite : std::stoi(word));
    }
    return numbers;
}

Rows RandomPicture(int width, int height, std::mt19937& random) {
    Rows rows = test::Solid(width, height, 0);
    for (auto& line : rows)
        for (auto& pixel : line)
            pixel = random() & 0xFFFFFFu;
    return rows;
}

// The picture after the operation ran on a buffer holding it; the row padding must stay 0.
template <typename Operation>
Rows After(const Rows& picture, Operation operation) {
    TfcBitmap bitmap;
    SetPicture(bitmap, picture);
    operation(bitmap);
    const int pixelBytes = 3 * bitmap.Width();
    for (int y = 0; y < bitmap.Height(); ++y)
        for (int i = 0; i < bitmap.RowPadding(); ++i)
            EXPECT_EQ(bitmap.Bits()[y * bitmap.BytesPerRow() + pixelBytes + i], 0) << "padding of row " << y;
    return Read(bitmap);
}

// ---- The rules, pixel by pixel ------------------------------------------------

// Round to the nearest integer, ties to even, written out rather than left to the FPU's mode.
long long RoundHalfEven(long double value) {
    const long double below = std::floor(value), fraction = value - below;
    const auto integer = static_cast<long long>(below);
    if (fraction < 0.5L) return integer;
    if (fraction > 0.5L) return integer + 1;
    return integer % 2 == 0 ? integer : integer + 1;
}

std::uint32_t At(const Rows& rows, long long x, long long y) {
    return rows[std::size_t(y)][std::size_t(x)];
}

Rows OracleFlip(const Rows& picture, bool horizontal) {
    Rows out = picture;
    const long long w = WidthOf(picture), h = HeightOf(picture);
    for (long long y = 0; y < h; ++y)
        for (long long x = 0; x < w; ++x)
            out[std::size_t(y)][std::size_t(x)] =
                horizontal ? At(picture, w - 1 - x, y) : At(picture, x, h - 1 - y);
    return out;
}

Rows OracleRotate(const Rows& picture, TPoint center, long double angle) {
    const long long w = WidthOf(picture), h = HeightOf(picture);
    const long long cx = center.X < 0 ? w / 2 : center.X;
    const long long cy = center.Y < 0 ? h / 2 : center.Y;
    Rows out = test::Solid(int(w), int(h), At(picture, 0, 0));
    const long double a = -angle * std::numbers::pi_v<long double> * (1.0L / 180.0L);
    const double s = double(std::sin(a)), c = double(std::cos(a));
    for (long long y = 0; y < h; ++y)
        for (long long x = 0; x < w; ++x) {
            const long double tx = 2 * (x - cx) + 1, ty = 2 * (y - cy) + 1;
            const long long u = RoundHalfEven(tx * c - ty * s), v = RoundHalfEven(tx * s + ty * c);
            const long long sx = (u - 1) / 2 + cx, sy = (v - 1) / 2 + cy;
            if (0 <= sx && sx < w && 0 <= sy && sy < h)
                out[std::size_t(y)][std::size_t(x)] = At(picture, sx, sy);
        }
    return out;
}

Rows OracleWave(const Rows& picture, long double xDiv, long double yDiv, long double ratio, bool wrap) {
    if (yDiv == 0 || xDiv == 0) return picture;
    const long long w = WidthOf(picture), h = HeightOf(picture);
    Rows out = test::Solid(int(w), int(h), 0xFFFFFF);
    std::vector<long long> shift(static_cast<std::size_t>(h));
    for (long long y = 0; y < h; ++y)
        shift[std::size_t(y)] = RoundHalfEven(ratio * std::sin(y / yDiv));
    for (long long x = 0; x < w; ++x) {
        long long s = RoundHalfEven(ratio * std::sin(x / xDiv));
        if (wrap) {
            if (s < 0)
                s = h - 1 - (-s) % h;
            else if (s >= h)
                s = h == 1 ? 0 : s % (h - 1);
            for (long long j = 0; j < h; ++j) {
                const long long r = (s + j) % h;
                long long sx = x + shift[std::size_t(j)];
                if (sx < 0)
                    sx = w - 1 - (-sx) % w;
                else if (sx >= w)
                    sx = sx % w;
                out[std::size_t(j)][std::size_t(x)] = At(picture, sx, r);
            }
        } else {
            for (long long j = 0; j < h; ++j) {
                const long long r = s + j;
                if (r >= h) break;
                const long long sx = x + shift[std::size_t(j)];
                if (r >= 0 && 0 <= sx && sx < w) out[std::size_t(j)][std::size_t(x)] = At(picture, sx, r);
            }
        }
    }
    return out;
}

// ---- Flip ------------------------------------------------------------------------

TEST(TfcBitmapFlip, MirrorsAThreeByTwoPicture) {
    const Rows picture = Numbered(Counting(3, 2));
    EXPECT_EQ(After(picture, [](TfcBitmap& b) { b.Flip(true); }), Numbered({{2, 1, 0}, {5, 4, 3}}));
    EXPECT_EQ(After(picture, [](TfcBitmap& b) { b.Flip(false); }), Numbered({{3, 4, 5}, {0, 1, 2}}));
}

// Odd and even sizes, one pixel wide or high, and rows long enough for any block-wise swap.
TEST(TfcBitmapFlip, MirrorsEverySizeAndTwiceRestores) {
    std::mt19937 random(7);
    const std::vector<std::pair<int, int>> sizes = {{1, 1}, {1, 4}, {4, 1},  {2, 3},  {3, 2},   {5, 4},
                                                    {4, 5}, {7, 3}, {33, 2}, {64, 3}, {101, 5}, {97, 4}};
    for (const auto& [w, h] : sizes) {
        SCOPED_TRACE(std::to_string(w) + " x " + std::to_string(h));
        const Rows picture = RandomPicture(w, h, random);
        for (bool horizontal : {true, false}) {
            EXPECT_EQ(After(picture, [&](TfcBitmap& b) { b.Flip(horizontal); }),
                      OracleFlip(picture, horizontal));
            EXPECT_EQ(After(picture,
                            [&](TfcBitmap& b) {
                                b.Flip(horizontal);
                                b.Flip(horizontal);
                            }),
                      picture);
        }
        if (w == 1) {
            EXPECT_EQ(After(picture, [](TfcBitmap& b) { b.Flip(true); }), picture);
        }
    }
}

// ---- Rotate ------------------------------------------------------------------------

struct RotateCase {
    const char* name;
    long double angle;
    const char* expected;  // on a picture of its size numbered row by row
    TPoint center = {-1, -1};
};

void PrintTo(const RotateCase& c, std::ostream* out) {
    *out << c.name;
}

class TfcBitmapRotate : public testing::TestWithParam<RotateCase> {};

TEST_P(TfcBitmapRotate, GivesTheExpectedPixels) {
    const RotateCase& c = GetParam();
    const Numbers expected = Parse(c.expected);
    const Rows picture = Numbered(Counting(int(expected[0].size()), int(expected.size())));
    EXPECT_EQ(NumbersOf(OracleRotate(picture, c.center, c.angle)), expected) << "the oracle disagrees";
    EXPECT_EQ(NumbersOf(After(picture, [&](TfcBitmap& b) { b.Rotate(c.center, c.angle); })), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Examples, TfcBitmapRotate,
    testing::Values(
        RotateCase{"quarter_turn", 90, "12 8 4 0 / 13 9 5 1 / 14 10 6 2 / 15 11 7 3"},
        RotateCase{"half_turn", 180, "15 14 13 12 / 11 10 9 8 / 7 6 5 4 / 3 2 1 0"},
        RotateCase{"minus_quarter", -90, "3 7 11 15 / 2 6 10 14 / 1 5 9 13 / 0 4 8 12"},
        RotateCase{"full_turn_odd", 360, "0 1 2 3 4 / 5 6 7 8 9 / 10 11 12 13 14"},
        // Odd size: the centre is the top-left corner of pixel (1, 1), so the turn is off-centre.
        RotateCase{"quarter_turn_3x3", 90, "3 0 0 / 4 1 0 / 5 2 0"},
        RotateCase{"explicit_centre", 90, "0 0 0 0 / 0 0 0 0 / 0 0 0 0", {0, 0}},
        RotateCase{"explicit_centre_x_only", 180, "0 0 7 6 / 0 0 3 2 / 0 0 0 0", {3, -1}},
        // The corners show the top-left colour only on larger pictures; pixel (2, 0) comes from
        // column (0 - 1) div 2 + 2 = 2, where a flooring div would give column 1.
        RotateCase{"eighth_turn", 45, "8 4 1 2 / 8 9 6 2 / 13 10 10 7 / 14 14 11 11"},
        // Pixel (1, 0): tx * c - ty * s is exactly 2.5, rounded to 2 (source column 2, number 10).
        // Rounding half away or up, sine and cosine kept extended, or the angle taken to double
        // give 3 (number 11).
        RotateCase{"tie", -146.1961927299570487L, "11 10 14 13 / 7 10 10 9 / 6 6 9 8 / 2 1 5 4"},
        // Pixel (0, 0): tx * c - ty * s is 2.5 + 2^-55 in extended precision, rounded to 3 (number 3);
        // in double it is 2.5, rounded to 2 (number 2), and so with extended sine and cosine.
        RotateCase{"near_tie", -81.1042047134961811214L, "3 7 11 15 / 2 6 10 14 / 1 5 9 13 / 0 4 8 12"},
        // One pixel high or wide: the turn is about the top-left corner of the middle pixel.
        RotateCase{"one_row", 90, "1 0 0"},
        // A quarter turn the other way brings the one column's pixel 1 to the top.
        RotateCase{"one_column", 270, "1 / 0 / 0"}));

TEST(TfcBitmapRotateCorners, EighthTurnFillsTheCornersOnlyOfLargeEnoughPictures) {
    struct Case {
        int size;
        std::vector<int> corners;  // top-left, top-right, bottom-left, bottom-right
    };
    for (const Case& c : {Case{4, {8, 2, 14, 11}}, Case{7, {0, 0, 45, 0}}, Case{8, {0, 0, 0, 0}}}) {
        SCOPED_TRACE(c.size);
        const Numbers after = NumbersOf(After(Numbered(Counting(c.size, c.size)), [](TfcBitmap& b) {
            b.Rotate({-1, -1}, 45);
        }));
        const std::size_t last = std::size_t(c.size - 1);
        EXPECT_EQ((std::vector<int>{after[0][0], after[0][last], after[last][0], after[last][last]}),
                  c.corners);
    }
}

// Every size class (thin, odd, even), default and explicit centres (inside, on the edge, outside,
// far away), angles with and without exact sines, and random angles; in place and from another
// buffer, which is left as it was. The target of RotateFrom starts with another size, then holds
// the previous case's result.
TEST(TfcBitmapRotateOracle, AgreesOnVariedPicturesCentresAndAngles) {
    std::mt19937 random(11);
    std::uniform_real_distribution<double> anyAngle(-720, 720);
    // 32 x 8 and 37 x 5 fill whole groups of 16 pixels, without and with row padding.
    const std::vector<std::pair<int, int>> sizes = {{1, 1}, {1, 6}, {6, 1},   {2, 2},  {3, 3}, {4, 3},
                                                    {5, 7}, {8, 6}, {17, 11}, {32, 8}, {37, 5}};
    std::vector<long double> angles = {0,   0.5L, 1,   30,  45,       60,    90,    135,
                                       180, 225,  270, -45, 359.999L, 1e-3L, 1e-7L, 720};
    for (int i = 0; i < 10; ++i)
        angles.push_back(anyAngle(random));
    TfcBitmap target;
    for (const auto& [w, h] : sizes) {
        const Rows picture = RandomPicture(w, h, random);
        TfcBitmap source;
        SetPicture(source, picture);
        target.SetSize(w + 1, h);
        // Centres up to 2^30 away, where tiny turns still land pixels in the picture.
        const std::vector<TPoint> centers = {{-1, -1},     {0, 0},          {w - 1, h - 1},     {w, h},
                                             {-1, 2},      {3, -7},         {w + 5, h / 3},     {1000, -1},
                                             {-3, h},      {100000, 99999}, {w / 2 + 1, h / 2}, {0, h - 1},
                                             {1 << 29, 2}, {1, 1 << 28},    {(1 << 30) + 7, 3}};
        for (const TPoint center : centers)
            for (const long double angle : angles) {
                SCOPED_TRACE(std::to_string(w) + " x " + std::to_string(h) + " about (" +
                             std::to_string(center.X) + ", " + std::to_string(center.Y) + ") by " +
                             std::to_string(double(angle)));
                const Rows expected = OracleRotate(picture, center, angle);
                ASSERT_EQ(After(picture, [&](TfcBitmap& b) { b.Rotate(center, angle); }), expected);
                target.RotateFrom(source, center, angle);
                ASSERT_EQ(Read(target), expected);
                ASSERT_TRUE(test::PaddingIsZero(target));
                ASSERT_EQ(Read(source), picture);
            }
    }
}

// An empty source empties the target; a source of another size resizes it.
TEST(TfcBitmapRotateFrom, TakesTheSourceSize) {
    TfcBitmap source, target;
    SetPicture(target, Numbered(Counting(3, 2)));
    target.RotateFrom(source, {-1, -1}, 90);
    EXPECT_TRUE(target.Empty());
    SetPicture(source, Numbered(Counting(4, 4)));
    target.RotateFrom(source, {-1, -1}, 90);
    EXPECT_EQ(NumbersOf(Read(target)), Parse("12 8 4 0 / 13 9 5 1 / 14 10 6 2 / 15 11 7 3"));
}

// ---- Wave ---------------------------------------------------------------------------

struct WaveCase {
    const char* name;
    long double xDiv, yDiv, ratio;
    bool wrap;
    const char* expected;  // on a picture of its size numbered row by row
};

void PrintTo(const WaveCase& c, std::ostream* out) {
    *out << c.name;
}

class TfcBitmapWave : public testing::TestWithParam<WaveCase> {};

TEST_P(TfcBitmapWave, GivesTheExpectedPixels) {
    const WaveCase& c = GetParam();
    const Numbers expected = Parse(c.expected);
    const Rows picture = Numbered(Counting(int(expected[0].size()), int(expected.size())));
    EXPECT_EQ(NumbersOf(OracleWave(picture, c.xDiv, c.yDiv, c.ratio, c.wrap)), expected)
        << "the oracle disagrees";
    EXPECT_EQ(NumbersOf(After(picture, [&](TfcBitmap& b) { b.Wave(c.xDiv, c.yDiv, c.ratio, c.wrap); })),
              expected);
}

// sin(t) is exactly t in extended precision for t = n / 2^40, so with this divisor every shift
// is an exact product of the ratio: half of them ties.
const long double kExact = std::ldexp(1.0L, 40);
// sin(1 / 2^28) is just below 1 / 2^28 in extended precision but rounds to it in double: with
// this divisor and ratio 3.5 * 2^28 row 1 shifts by Round(3.49999...) = 3, not Round(3.5) = 4.
const long double kNear = std::ldexp(1.0L, 28);

INSTANTIATE_TEST_SUITE_P(
    Examples, TfcBitmapWave,
    testing::Values(
        // Row and column shifts 0, 1, 1, 0.
        WaveCase{"unit_no_wrap", 1, 1, 1, false, "0 5 6 3 / 5 10 11 W / 9 14 15 W / 12 W W 15"},
        WaveCase{"unit_wrap", 1, 1, 1, true, "0 5 6 3 / 5 10 11 4 / 9 14 15 8 / 12 1 2 15"},
        // Shifts Round(0, 0.5, 1, 1.5) = 0, 0, 1, 2 (half away from zero would give 0, 1, 1, 2).
        WaveCase{"ties", kExact, kExact, 0.5L * kExact, false,
                 "0 1 6 11 / 4 5 10 15 / 9 10 15 W / 14 15 W W"},
        // Shifts 0, 0, -1, -2: with wrap, columns and start rows below 0 are off by one (-1 gives
        // size - 2).
        WaveCase{"negative_ties", kExact, kExact, -0.5L * kExact, false,
                 "0 1 W W / 4 5 2 W / W 8 5 2 / W W 8 5"},
        WaveCase{"negative_ties_wrap", kExact, kExact, -0.5L * kExact, true,
                 "0 1 10 7 / 4 5 14 11 / 10 8 1 14 / 13 14 4 1"},
        // Shifts Round(0, 2.5, 5, 7.5) = 0, 2, 5, 8: start rows 5 and 8 wrap modulo Height - 1,
        // columns beyond the right edge modulo Width.
        WaveCase{"large_ties_wrap", kExact, kExact, 2.5L * kExact, true,
                 "0 9 10 11 / 6 15 12 13 / 9 2 3 0 / 12 5 6 7"},
        WaveCase{"extended_precision", kNear, kNear, 3.5L * kNear, true, "0 1 2 3 4 5 / 9 10 11 6 7 8"},
        // One pixel high: with wrap every start row is row 0; without, moved columns go white.
        WaveCase{"one_row_wrap", 1, 1, 3, true, "0 1 2 3 4"},
        WaveCase{"one_row", 1, 1, 3, false, "0 W W 3 W"},
        WaveCase{"one_column_wrap", 1, 1, 3, true, "0 / 1 / 2 / 3 / 4"},
        WaveCase{"one_column", 1, 1, 3, false, "0 / W / W / 3 / W"},
        WaveCase{"zero_x_divisor", 0, 1, 1, false, "0 1 2 3 / 4 5 6 7 / 8 9 10 11"},
        WaveCase{"zero_y_divisor", 1, 0, 1, true, "0 1 2 3 / 4 5 6 7 / 8 9 10 11"}));

// Divisors of both signs and below 1, ratios from 0 to beyond the picture's size (start rows
// below -Height and at or above Height, columns beyond both edges), thin and odd pictures.
TEST(TfcBitmapWaveOracle, AgreesOnVariedPicturesAndParameters) {
    std::mt19937 random(13);
    std::uniform_real_distribution<double> anyDivisor(-60, 60), anyRatio(-30, 30);
    const std::vector<std::pair<int, int>> sizes = {{1, 1}, {1, 7}, {7, 1}, {2, 3}, {5, 4}, {9, 7}, {16, 13}};
    std::vector<std::array<long double, 3>> parameters = {
        {1, 1, 1}, {0.7L, 0.3L, 2}, {-1, 2, 3},   {2.5L, -0.6L, -4}, {40, 30, 12},     {0.25L, 0.25L, 20},
        {1, 1, 0}, {3, 3, -1},      {1, 1, 9.5L}, {0.5L, 0.5L, -13}, {1e-3L, 1e-3L, 7}};
    for (int i = 0; i < 12; ++i)
        parameters.push_back({anyDivisor(random), anyDivisor(random), anyRatio(random)});
    for (const auto& [w, h] : sizes) {
        const Rows picture = RandomPicture(w, h, random);
        for (const std::array<long double, 3>& p : parameters) {
            const long double xDiv = p[0], yDiv = p[1], ratio = p[2];
            for (bool wrap : {false, true}) {
                SCOPED_TRACE(std::to_string(w) + " x " + std::to_string(h) + ": " +
                             std::to_string(double(xDiv)) + ", " + std::to_string(double(yDiv)) + ", " +
                             std::to_string(double(ratio)) + (wrap ? ", wrap" : ""));
                ASSERT_EQ(After(picture, [&](TfcBitmap& b) { b.Wave(xDiv, yDiv, ratio, wrap); }),
                          OracleWave(picture, xDiv, yDiv, ratio, wrap));
            }
        }
    }
}

// ---- Threads ------------------------------------------------------------------------

// Large enough to be split across threads; odd sizes so that bands and rows are uneven.
TEST(TfcBitmapTransformThreads, OneAndTwoThreadsGiveTheOracleBytes) {
    std::mt19937 random(17);
    const Rows picture = RandomPicture(301, 293, random);
    struct Operation {
        const char* name;
        std::function<void(TfcBitmap&)> run;
        Rows expected;
    };
    const std::vector<Operation> operations = {
        {"flip left-right", [](TfcBitmap& b) { b.Flip(true); }, OracleFlip(picture, true)},
        {"flip top-bottom", [](TfcBitmap& b) { b.Flip(false); }, OracleFlip(picture, false)},
        {"rotate",
         [](TfcBitmap& b) {
             b.Rotate({-1, -1}, 30);
         },
         OracleRotate(picture, {-1, -1}, 30)},
        {"rotate about a corner",
         [](TfcBitmap& b) {
             b.Rotate({300, 0}, -117.5L);
         },
         OracleRotate(picture, {300, 0}, -117.5L)},
        {"rotate from another buffer",
         [](TfcBitmap& b) {
             TfcBitmap source;
             SetPicture(source, Read(b));
             b.SetSize(7, 3);
             b.RotateFrom(source, {-1, -1}, 30);
         },
         OracleRotate(picture, {-1, -1}, 30)},
        {"rotate from itself",
         [](TfcBitmap& b) {
             b.RotateFrom(b, {10, 280}, 200);
         },
         OracleRotate(picture, {10, 280}, 200)},
        {"wave", [](TfcBitmap& b) { b.Wave(40, 30, 12, false); }, OracleWave(picture, 40, 30, 12, false)},
        {"wave with wrap", [](TfcBitmap& b) { b.Wave(-7, 9, 150, true); },
         OracleWave(picture, -7, 9, 150, true)},
    };
    const int savedThreads = omp_get_max_threads();
    for (const Operation& operation : operations)
        for (int threads : {1, 2}) {
            SCOPED_TRACE(std::string(operation.name) + " on " + std::to_string(threads) + " thread(s)");
            omp_set_num_threads(threads);
            EXPECT_EQ(After(picture, operation.run), operation.expected);
        }
    omp_set_num_threads(savedThreads);
}

}  // namespace
}  // namespace pixmerge
