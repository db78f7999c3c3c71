// Colour adjustments of TfcBitmap: worked examples with the bytes written out,
// every channel value through a reference written from the formulas, the row
// padding, and one thread against two.

#include "engine/fc_bitmap.h"

#include "test_pictures.h"

#include <gtest/gtest.h>
#include <omp.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace pixmerge {
namespace {

using test::PaddingIsZero;
using test::Read;
using test::Rows;
using test::SetPicture;

using Operation = std::function<void(TfcBitmap&)>;

// Channel values in memory order (blue, green, red of the first pixel, then the next pixel).
using Channels = std::vector<int>;

// Packs the values three at a time into 0xRRGGBB pixels of a single row. For example, {10, 20, 30}
// gives 0x1E140A: blue 10 in the low byte and red 30 in the high byte.
Rows RowOfChannels(const Channels& channels) {
    Rows rows(1);
    // The i + 2 bound stops at the last full pixel, so one or two leftover values are ignored
    // rather than read past the end.
    for (std::size_t i = 0; i + 2 < channels.size(); i += 3)
        rows[0].push_back(std::uint32_t(channels[i + 2]) << 16 | std::uint32_t(channels[i + 1]) << 8 |
                          std::uint32_t(channels[i]));
    return rows;
}

// Pseudo-random pixels; many repeat a few colours so that keys occur.
Rows Noise(int width, int height, std::uint32_t seed) {
    // Starts from an all-black picture of the requested size, so only the pixel values need to be
    // filled in.
    Rows rows = test::Solid(width, height, 0);
    for (auto& row : rows)
        for (auto& pixel : row) {
            // A 32-bit linear congruential step. Unsigned arithmetic wraps modulo 2^32, so each
            // seed always yields the same picture.
            seed = seed * 1664525u + 1013904223u;
            // The top four bits are zero in one step out of sixteen, which gives silver 0xC0C0C0.
            // Otherwise the upper 24 bits of the state become the colour.
            pixel = (seed >> 28) == 0 ? 0xC0C0C0u : seed >> 8;
        }
    return rows;
}

// ---- Worked examples ---------------------------------------------------------------------

struct Example {
    // The name doubles as the gtest parameter name, so it must be unique and use only letters,
    // digits and underscores.
    std::string name;
    // Runs on a bitmap that holds just the single row built from before.
    Operation operation;
    // Both channel lists are in memory order and go through RowOfChannels, so before and after
    // must have the same length.
    Channels before;
    Channels after;
};

// Lets gtest print a failing parameter by its name alone, since the struct holds a std::function
// that has no printer.
void PrintTo(const Example& example, std::ostream* out) {
    *out << example.name;
}

// A plain parameterized fixture. Each instance receives one element of kExamples.
class ColorExample : public testing::TestWithParam<Example> {};

// Each example is built, changed and compared on a fresh one-row bitmap, so no state carries over
// between examples.
TEST_P(ColorExample, GivesTheExactBytes) {
    const Example& example = GetParam();
    TfcBitmap bitmap;
    SetPicture(bitmap, RowOfChannels(example.before));
    example.operation(bitmap);
    EXPECT_EQ(Read(bitmap), RowOfChannels(example.after));
    // The operation must change only pixel bytes and leave any bytes after the row's last pixel at
    // zero.
    EXPECT_TRUE(PaddingIsZero(bitmap));
}

// Channel values that the examples below run through.
const Channels kLightValues = {0, 1, 255, 128, 200, 3, 254, 100, 50};
// The values 126, 127 and 128 straddle the point where Contrast switches from lowering a channel
// to raising it. 0, 1, 254 and 255 test the clamping at both ends.
const Channels kContrastValues = {0, 100, 127, 128, 200, 255, 126, 1, 254};

// Each entry becomes one test named after its first field, so adding a case only needs a new
// unique name.
const Example kExamples[] = {
    // Each channel divided by 3 on its own: (5, 7, 200) gives 1 + 2 + 66 = 69, not 212 / 3 = 70.
    {"GrayScale",
     [](TfcBitmap& b) { b.GrayScale(); },
     {10, 20, 30, 255, 255, 255, 254, 254, 254},
     {19, 19, 19, 255, 255, 255, 252, 252, 252}},
    {"GrayScaleSmall",
     [](TfcBitmap& b) { b.GrayScale(); },
     {2, 2, 2, 5, 7, 200, 128, 255, 0},
     {0, 0, 0, 69, 69, 69, 127, 127, 127}},

    // Darkening subtracts floor(v * |amount| / 256): 3 stays 3 at -64 (flooring v * amount / 256 gives 2).
    {"Lightness64",
     [](TfcBitmap& b) { b.Lightness(64); },
     kLightValues,
     {63, 64, 255, 159, 213, 66, 254, 138, 101}},
    {"LightnessMinus64",
     [](TfcBitmap& b) { b.Lightness(-64); },
     kLightValues,
     {0, 1, 192, 96, 150, 3, 191, 75, 38}},
    {"Lightness128",
     [](TfcBitmap& b) { b.Lightness(128); },
     kLightValues,
     {127, 128, 255, 191, 227, 129, 254, 177, 152}},
    {"LightnessMinus128",
     [](TfcBitmap& b) { b.Lightness(-128); },
     kLightValues,
     {0, 1, 128, 64, 100, 2, 127, 50, 25}},
    {"Lightness1", [](TfcBitmap& b) { b.Lightness(1); }, kLightValues, kLightValues},
    {"Lightness0", [](TfcBitmap& b) { b.Lightness(0); }, kLightValues, kLightValues},
    {"Lightness256", [](TfcBitmap& b) { b.Lightness(256); }, kLightValues, Channels(9, 255)},
    {"Lightness1000", [](TfcBitmap& b) { b.Lightness(1000); }, kLightValues, Channels(9, 255)},
    {"LightnessMinus256", [](TfcBitmap& b) { b.Lightness(-256); }, kLightValues, Channels(9, 0)},
    {"LightnessMinus1000", [](TfcBitmap& b) { b.Lightness(-1000); }, kLightValues, Channels(9, 0)},

    // Colorize(255, 0, 192) adds 0 to blue, -192 to green, 63 to red.
    {"Colorize",
     [](TfcBitmap& b) { b.Colorize(255, 0, 192); },
     {100, 100, 100, 0, 255, 250, 10, 200, 192},
     {100, 0, 163, 0, 63, 255, 10, 8, 255}},
    {"ColorizeSilverChangesNothing",
     [](TfcBitmap& b) { b.Colorize(192, 192, 192); },
     {0, 1, 2, 100, 200, 255, 7, 8, 9},
     {0, 1, 2, 100, 200, 255, 7, 8, 9}},
    {"ColorizeWhiteAdds63",
     [](TfcBitmap& b) { b.Colorize(255, 255, 255); },
     {0, 1, 2, 100, 200, 255, 7, 8, 9},
     {63, 64, 65, 163, 255, 255, 70, 71, 72}},
    {"ColorizeBlackSubtracts192",
     [](TfcBitmap& b) { b.Colorize(0, 0, 0); },
     {0, 191, 192, 193, 255, 250, 7, 200, 9},
     {0, 0, 0, 1, 63, 58, 0, 8, 0}},
    // No key by default: white is changed like any other colour.
    {"ColorizeWithoutKeyChangesWhite",
     [](TfcBitmap& b) { b.Colorize(100, 100, 100); },
     {255, 255, 255, 0, 0, 0, 192, 192, 192},
     {163, 163, 163, 0, 0, 0, 100, 100, 100}},
    // Key pure red: only a pixel equal in all three bytes is skipped (5 pixels: the key, then
    // blue, green and red one off, then the key again).
    {"ColorizeSkipsTheKey",
     [](TfcBitmap& b) {
         // The key must be set before Colorize runs, because it is the bitmap's current
         // transparent colour that decides which pixels are skipped.
         b.SetTransparentColor(clRed);
         b.Colorize(100, 100, 100);
     },
     {0, 0, 255, 1, 0, 255, 0, 1, 255, 0, 0, 254, 0, 0, 255},
     {0, 0, 255, 0, 0, 163, 0, 0, 163, 0, 0, 162, 0, 0, 255}},
    // A key of 0 (black) is a key like any other.
    {"ColorizeBlackKey",
     [](TfcBitmap& b) {
         b.SetTransparentColor(clBlack);
         b.Colorize(255, 255, 255);
     },
     {0, 0, 0, 0, 0, 1, 10, 20, 30},
     {0, 0, 0, 63, 63, 64, 73, 83, 93}},
    // A system colour key is resolved first: button face is (192, 192, 192); its raw low bytes
    // would name red 15.
    {"ColorizeSystemColorKey",
     [](TfcBitmap& b) {
         // The key is a system colour, not a plain RGB value, so the expected bytes show whether
         // it was resolved before being compared with pixels.
         b.SetTransparentColor(clBtnFace);
         b.Colorize(255, 255, 255);
     },
     {192, 192, 192, 0, 0, 15, 192, 192, 191},
     {192, 192, 192, 63, 63, 78, 255, 255, 254}},

    // Tint(red, green, blue): each channel through its own offset, clamped both ways.
    {"TintRed127",
     [](TfcBitmap& b) { b.Tint(127, 0, 0); },
     {10, 10, 200, 10, 10, 128, 0, 0, 0},
     {10, 10, 255, 10, 10, 255, 0, 0, 127}},
    {"TintChannelOrder",
     [](TfcBitmap& b) { b.Tint(1, 2, 3); },
     {0x30, 0x20, 0x10, 252, 253, 254, 0, 0, 0},
     {0x33, 0x22, 0x11, 255, 255, 255, 3, 2, 1}},
    {"TintClampsBothWays",
     [](TfcBitmap& b) { b.Tint(-20, 300, 0); },
     {32, 16, 10, 255, 0, 30, 0, 255, 19},
     {32, 255, 0, 255, 255, 10, 0, 255, 0}},

    // Saturation: gray + W[c] - W[gray] with W[v] = floor(v * amount / 256).
    {"Saturation0",
     [](TfcBitmap& b) { b.Saturation(0); },
     {0, 0, 255, 10, 20, 30, 5, 7, 200},
     {85, 85, 85, 19, 19, 19, 69, 69, 69}},
    {"SaturationMinus1BehavesAs0",
     [](TfcBitmap& b) { b.Saturation(-1); },
     {0, 0, 255, 10, 20, 30, 5, 7, 200},
     {85, 85, 85, 19, 19, 19, 69, 69, 69}},
    {"SaturationMinus500BehavesAs0",
     [](TfcBitmap& b) { b.Saturation(-500); },
     {0, 0, 255, 10, 20, 30, 5, 7, 200},
     {85, 85, 85, 19, 19, 19, 69, 69, 69}},
    {"Saturation256KeepsColours",
     [](TfcBitmap& b) { b.Saturation(256); },
     {0, 0, 255, 10, 20, 30, 5, 7, 200},
     {0, 0, 255, 10, 20, 30, 5, 7, 200}},
    // 512 gives 2c - gray: gray of (10, 20, 30) is 19.
    {"Saturation512",
     [](TfcBitmap& b) { b.Saturation(512); },
     {0, 0, 255, 10, 20, 30, 5, 7, 200},
     {0, 0, 255, 1, 21, 41, 0, 0, 255}},
    // Each of W[c] and W[gray] is floored on its own: red 30 gives 19 + 35 - 22 = 32, where
    // flooring (c - gray) * amount / 256 would give 31.
    {"Saturation300",
     [](TfcBitmap& b) { b.Saturation(300); },
     {10, 20, 30, 0, 0, 255, 100, 100, 100},
     {8, 20, 32, 0, 0, 255, 100, 100, 100}},

    // Near the largest amounts: (1, 1, 1) has gray 0, and 1 rises by floor(amount / 256).
    {"Saturation65279",
     [](TfcBitmap& b) { b.Saturation(65279); },
     {1, 1, 1, 0, 0, 2, 3, 4, 2},
     {254, 254, 254, 0, 0, 255, 255, 255, 2}},
    {"SaturationLargest",
     [](TfcBitmap& b) { b.Saturation(std::numeric_limits<int>::max()); },
     {1, 1, 1, 0, 0, 2, 3, 4, 2},
     {255, 255, 255, 0, 0, 255, 255, 255, 2}},

    {"Invert",
     [](TfcBitmap& b) { b.Invert(); },
     {0x30, 0x20, 0x10, 0, 255, 128, 1, 254, 127},
     {0xCF, 0xDF, 0xEF, 255, 0, 127, 254, 1, 128}},

    // Contrast: div truncates toward zero, so -100 takes 100 to 110 and 255 to 206 (flooring: 111, 205).
    {"Contrast100",
     [](TfcBitmap& b) { b.Contrast(100); },
     kContrastValues,
     {0, 90, 127, 128, 228, 255, 126, 0, 255}},
    {"ContrastMinus100",
     [](TfcBitmap& b) { b.Contrast(-100); },
     kContrastValues,
     {50, 110, 127, 128, 172, 206, 126, 50, 205}},
    {"Contrast250",
     [](TfcBitmap& b) { b.Contrast(250); },
     kContrastValues,
     {0, 73, 127, 128, 255, 255, 125, 0, 255}},
    {"ContrastMinus250",
     [](TfcBitmap& b) { b.Contrast(-250); },
     kContrastValues,
     {125, 127, 127, 128, 130, 131, 127, 125, 131}},
    // 127 belongs to the upper half: 127 + 300 div 256 = 128, while 126 goes down to 124.
    {"Contrast300",
     [](TfcBitmap& b) { b.Contrast(300); },
     kContrastValues,
     {0, 68, 128, 128, 255, 255, 124, 0, 255}},
};

// The name generator returns each example's own name, so gtest rejects a duplicate or a name with
// invalid characters when the suite is set up.
INSTANTIATE_TEST_SUITE_P(TfcBitmapColor, ColorExample, testing::ValuesIn(kExamples),
                         [](const testing::TestParamInfo<Example>& info) { return info.param.name; });

TEST(TfcBitmapColor, InvertTwiceRestoresThePicture) {
    const Rows picture = Noise(7, 5, 3);
    TfcBitmap bitmap;
    SetPicture(bitmap, picture);
    bitmap.Invert();
    // Checking that the first Invert changed the picture keeps a do-nothing Invert from passing
    // the round trip.
    EXPECT_NE(Read(bitmap), picture);
    bitmap.Invert();
    EXPECT_EQ(Read(bitmap), picture);
    EXPECT_TRUE(PaddingIsZero(bitmap));
}

// A default-constructed bitmap has no pixels. Each operation must leave it that way, and any
// exception would fail the test.
TEST(TfcBitmapColor, EmptyBufferStaysEmpty) {
    const std::vector<Operation> operations = {
        [](TfcBitmap& b) { b.GrayScale(); },       [](TfcBitmap& b) { b.Lightness(10); },
        [](TfcBitmap& b) { b.Colorize(1, 2, 3); }, [](TfcBitmap& b) { b.Tint(1, 2, 3); },
        [](TfcBitmap& b) { b.Saturation(300); },   [](TfcBitmap& b) { b.Invert(); },
        [](TfcBitmap& b) { b.Contrast(100); },
    };
    for (const Operation& operation : operations) {
        TfcBitmap bitmap;
        operation(bitmap);
        EXPECT_TRUE(bitmap.Empty());
    }
}

// Seven operations run in a row on one bitmap. The counters of test::Notifications must stay at
// zero after all of them.
TEST(TfcBitmapColor, SendsNoChangeNotification) {
    TfcBitmap bitmap;
    SetPicture(bitmap, Noise(3, 2, 9));
    test::Notifications notifications(bitmap);
    bitmap.GrayScale();
    bitmap.Lightness(-30);
    bitmap.Colorize(200, 100, 50);
    bitmap.Tint(10, 20, 30);
    bitmap.Saturation(400);
    bitmap.Invert();
    bitmap.Contrast(-60);
    EXPECT_EQ(notifications.links, 0);
    EXPECT_EQ(notifications.events, 0);
}

// ---- Every channel value against the formulas ----------------------------------------------

// Written from the formulas with 64-bit integers: "div" is C++ division, floors of
// non-negative values likewise.
std::uint8_t ToByte(std::int64_t v) {
    // The reference formulas work in 64 bits and clamp only at the end, so products with amounts
    // up to INT_MAX cannot overflow before clamping.
    return std::uint8_t(std::clamp<std::int64_t>(v, 0, 255));
}
// Each channel is divided separately, so the sum can fall short of the true mean. For example,
// (254, 254, 254) gives 84 * 3 = 252.
int GrayOf(TfcPixel p) {
    return p.Blue / 3 + p.Green / 3 + p.Red / 3;
}
// A positive amount moves v toward 255 by (255 - v) * amount / 256, and zero or a negative amount
// removes v * |amount| / 256. For example, amount 64 takes 128 to 128 + 127 * 64 / 256 = 159. At
// 256 every v reaches 255. Negating in 64 bits keeps INT_MIN from overflowing.
std::uint8_t LightnessOf(int amount, std::int64_t v) {
    return amount > 0 ? ToByte(v + (255 - v) * amount / 256) : ToByte(v - v * -std::int64_t(amount) / 256);
}
// The spread uses distance from 128 and C++ truncation. For example, amount -100 with v = 100
// gives 28 * -100 / 256 = -10, so v becomes 110.
std::uint8_t ContrastOf(int amount, std::int64_t v) {
    const std::int64_t spread = (v < 128 ? 128 - v : v - 128) * amount / 256;
    // 126 and below move away from 128 downward, and 127 and above move upward. So 127 with amount
    // 300 has spread 1 and becomes 128.
    return ToByte(v <= 126 ? v - spread : v + spread);
}
// A negative amount is treated as 0, which gives plain gray.
TfcPixel SaturationOf(int amount, TfcPixel p) {
    const std::int64_t a = std::max(amount, 0);
    const std::int64_t gray = GrayOf(p);
    // Each product is divided on its own, and both are non-negative, so truncation is a floor. For
    // example, amount 512 with blue 10 and gray 19 gives 19 + 20 - 38 = 1. Amount 256 gives back c
    // for every channel.
    const auto channel = [&](std::int64_t c) { return ToByte(gray + c * a / 256 - gray * a / 256); };
    return {channel(p.Blue), channel(p.Green), channel(p.Red)};
}

// Changes every pixel of the rows by a pixel function.
Rows Map(Rows rows, const std::function<TfcPixel(TfcPixel)>& f) {
    // The rows are taken by value, so the caller's picture is not changed. Each pixel is unpacked
    // with test::Px, passed through f and repacked as 0xRRGGBB.
    for (auto& row : rows)
        for (auto& rgb : row) {
            const TfcPixel p = f(test::Px(rgb));
            rgb = std::uint32_t(p.Red) << 16 | std::uint32_t(p.Green) << 8 | p.Blue;
        }
    return rows;
}
// Applies the same byte function to blue, green and red separately.
Rows MapChannels(const Rows& rows, const std::function<std::uint8_t(std::uint8_t)>& f) {
    return Map(rows, [&](TfcPixel p) { return TfcPixel{f(p.Blue), f(p.Green), f(p.Red)}; });
}

// Every value 0..255 in every channel, odd width (so rows have padding), two rows. Pixel (5, 1)
// is (red 249, green 120, blue 5), a key of the Colorize cases below.
Rows AllValues() {
    // The width is 259, so blue runs through every value from 0 to 255 and then again from 0 to 2.
    // Green steps by 7, which is odd, so it also covers every value mod 256. Red counts down
    // through every value.
    Rows rows(2);
    for (std::uint32_t y = 0; y < 2; ++y)
        for (std::uint32_t x = 0; x < 259; ++x) {
            // The second row shifts green by 85 and red by one, so channel pairs differ from the
            // first row. For example, x = 5, y = 1 gives blue 5, green 120 and red 249.
            const std::uint32_t blue = x % 256, green = (x * 7 + y * 85) % 256, red = 255 - (x + y) % 256;
            rows[y].push_back(red << 16 | green << 8 | blue);
        }
    return rows;
}

// expected maps the input rows to the rows the operation should produce, computed from the
// formulas above rather than from the bitmap.
struct Reference {
    std::string name;
    Operation operation;
    std::function<Rows(const Rows&)> expected;
};

// Builds the case list from a spread of amounts, from far negative to far positive, including 0
// and values near the points where the formulas clamp. Lightness at 256 and -256 already sends
// every channel to 255 or 0.
std::vector<Reference> References() {
    std::vector<Reference> cases;
    cases.push_back({"GrayScale", [](TfcBitmap& b) { b.GrayScale(); },
                     [](const Rows& rows) {
                         return Map(rows, [](TfcPixel p) {
                             const auto g = std::uint8_t(GrayOf(p));
                             return TfcPixel{g, g, g};
                         });
                     }});
    cases.push_back({"Invert", [](TfcBitmap& b) { b.Invert(); },
                     [](const Rows& rows) {
                         return MapChannels(rows, [](std::uint8_t v) { return std::uint8_t(255 - v); });
                     }});
    // Each lambda captures amount by value, because the loop variable ends before the cases run.
    for (int amount : {-100000, -1000, -257, -256, -255, -129, -64, -1, 0, 1, 63, 127, 255, 256, 257, 100000})
        cases.push_back(
            {"Lightness(" + std::to_string(amount) + ")", [amount](TfcBitmap& b) { b.Lightness(amount); },
             [amount](const Rows& rows) {
                 return MapChannels(rows, [amount](std::uint8_t v) { return LightnessOf(amount, v); });
             }});
    for (int amount : {-100000, -33024, -33023, -32768, -1000, -250, -100, -1, 0, 1, 100, 250, 1000, 16128,
                       32767, 32768, 100000})
        cases.push_back(
            {"Contrast(" + std::to_string(amount) + ")", [amount](TfcBitmap& b) { b.Contrast(amount); },
             [amount](const Rows& rows) {
                 return MapChannels(rows, [amount](std::uint8_t v) { return ContrastOf(amount, v); });
             }});
    for (int amount :
         {-100000, -5, 0, 1, 100, 255, 256, 257, 300, 512, 1000, 4000, 32896, 65791, 65792, 100000})
        cases.push_back({"Saturation(" + std::to_string(amount) + ")",
                         [amount](TfcBitmap& b) { b.Saturation(amount); },
                         [amount](const Rows& rows) {
                             return Map(rows, [amount](TfcPixel p) { return SaturationOf(amount, p); });
                         }});
    // A local three-int struct so that Tint and Colorize cases can carry offsets outside 0..255.
    struct Rgb {
        int red, green, blue;
    };
    // The Tint reference adds each offset to its own channel and clamps. For example, red 256
    // turns any red into 255.
    for (const Rgb c :
         {Rgb{0, 0, 0}, Rgb{127, 64, 1}, Rgb{-300, -1, 255}, Rgb{256, -255, 1000}, Rgb{-100000, 3, 100000}})
        cases.push_back({"Tint(" + std::to_string(c.red) + "," + std::to_string(c.green) + "," +
                             std::to_string(c.blue) + ")",
                         [c](TfcBitmap& b) { b.Tint(c.red, c.green, c.blue); },
                         [c](const Rows& rows) {
                             return Map(rows, [c](TfcPixel p) {
                                 return TfcPixel{ToByte(p.Blue + c.blue), ToByte(p.Green + c.green),
                                                 ToByte(p.Red + c.red)};
                             });
                         }});
    // Each Colorize colour is run with no key, with the colour of pixel (5, 1), and with a system
    // colour. The reference adds colour - 192 to each channel, so 192 leaves a channel unchanged.
    for (const Rgb c :
         {Rgb{192, 192, 192}, Rgb{255, 0, 192}, Rgb{0, 0, 0}, Rgb{255, 255, 255}, Rgb{-1000, 1000, 191}})
        for (const TColor key : {clNone, RGB(249, 120, 5), clBtnFace}) {
            // The expected key pixel is computed once here. For clNone it is never used, because
            // the check below tests key first.
            const TfcPixel k = ColorToPixel(key);
            cases.push_back({"Colorize(" + std::to_string(c.red) + "," + std::to_string(c.green) + "," +
                                 std::to_string(c.blue) + ") key " + std::to_string(key),
                             [c, key](TfcBitmap& b) {
                                 b.SetTransparentColor(key);
                                 b.Colorize(c.red, c.green, c.blue);
                             },
                             [c, key, k](const Rows& rows) {
                                 return Map(rows, [&](TfcPixel p) {
                                     // A pixel is kept only if it equals the key in all three
                                     // channels. With clNone, no pixel is kept.
                                     if (key != clNone && p == k) return p;
                                     return TfcPixel{ToByte(std::int64_t(p.Blue) + c.blue - 192),
                                                     ToByte(std::int64_t(p.Green) + c.green - 192),
                                                     ToByte(std::int64_t(p.Red) + c.red - 192)};
                                 });
                             }});
        }
    return cases;
}

// The comparison uses == inside EXPECT_TRUE, so a failure prints the short message instead of two
// 518-pixel dumps.
TEST(TfcBitmapColor, EveryChannelValueFollowsTheFormulas) {
    const Rows picture = AllValues();
    for (const Reference& c : References()) {
        SCOPED_TRACE(c.name);
        TfcBitmap bitmap;
        SetPicture(bitmap, picture);
        c.operation(bitmap);
        EXPECT_TRUE(Read(bitmap) == c.expected(picture)) << "the picture differs from the formulas";
        EXPECT_TRUE(PaddingIsZero(bitmap));
    }
}

// ---- Several threads -----------------------------------------------------------------------

TEST(TfcBitmapColor, OneAndTwoThreadsGiveIdenticalBytes) {
    // 401 x 300 pixels: about 360 KB, above the size from which work is split.
    const Rows picture = Noise(401, 300, 11);
    // omp_set_num_threads changes the count for everything later in the process, so the original
    // value is saved and restored at the end.
    const int savedThreads = omp_get_max_threads();
    for (const Reference& c : References()) {
        SCOPED_TRACE(c.name);
        // Each run builds a fresh bitmap from the same picture, so the two runs differ only in
        // thread count.
        const auto run = [&](int threads) {
            omp_set_num_threads(threads);
            TfcBitmap bitmap;
            SetPicture(bitmap, picture);
            c.operation(bitmap);
            // Compares the raw buffer, including any row padding, not just the pixel values.
            return std::vector<std::uint8_t>(bitmap.Bits(), bitmap.Bits() + bitmap.ImageSize());
        };
        const std::vector<std::uint8_t> one = run(1), two = run(2);
        // Matching counts alone would also pass if both runs were equally wrong, so the two-thread
        // bytes are also checked against the formulas below.
        EXPECT_TRUE(one == two) << "one and two threads differ";
        TfcBitmap expected;
        SetPicture(expected, c.expected(picture));
        EXPECT_TRUE(two == std::vector<std::uint8_t>(expected.Bits(), expected.Bits() + expected.ImageSize()))
            << "the picture differs from the formulas";
    }
    omp_set_num_threads(savedThreads);
}

}  // namespace
}  // namespace pixmerge
