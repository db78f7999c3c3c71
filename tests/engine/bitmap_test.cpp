// The platform graphic classes: TBitmap (size, pixel formats and what each
// stores, Monochrome, colour table, Assign, transparent drawing), the assignment
// error, TPicture holding a graphic and loading by extension, and saving a
// graphic to a file through a temporary file.

#include "engine/bitmap.h"

#include "engine/errors.h"
#include "engine/graphic.h"
#include "test_pictures.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <climits>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace pixmerge {
namespace {

using test::Read;
using test::Rows;
using test::SetPicture;
using test::Solid;
using test::TSwatch;

// Odd width, every channel of every pixel distinct.
const Rows kPicture = {
    {0x102030, 0x405060, 0x708090},
    {0xA0B0C0, 0xD0E0F0, 0x123456},
};

// Packs a table entry as 0xRRGGBB so it can be compared with Rows values, dropping the fourth
// byte; Red 0x12, Green 0x34 and Blue 0x56 give 0x123456.
std::uint32_t RgbOfQuad(const TRGBQuad& q) {
    return std::uint32_t(q.Red) << 16 | std::uint32_t(q.Green) << 8 | q.Blue;
}

// The table colour nearest to the pixel by squared distance; the first of equals wins.
std::uint32_t Nearest(const std::vector<TRGBQuad>& table, std::uint32_t rgb) {
    // The -1 sentinel makes the first entry win whatever its distance; after that only a strictly
    // smaller distance replaces it, which is what keeps the first of equals.
    long best = -1;
    std::uint32_t nearest = 0;
    for (const TRGBQuad& q : table) {
        // Channels are widened to long before subtracting so differences can be negative; the
        // largest possible sum, 3 × 255² = 195075, fits easily.
        const long dr = long(q.Red) - long(rgb >> 16), dg = long(q.Green) - long(rgb >> 8 & 0xFF),
                   db = long(q.Blue) - long(rgb & 0xFF);
        // For pixel 0x7F7F7F against black and white, black gives 3 × 127² = 48387 and white gives
        // 3 × 128² = 49152, so black is chosen.
        const long distance = dr * dr + dg * dg + db * db;
        if (best < 0 || distance < best) {
            best = distance;
            nearest = RgbOfQuad(q);
        }
    }
    return nearest;
}

// Takes the rows by value and returns the mapped copy, giving the expected pixels for a palette
// depth whatever colours its table holds.
Rows MapToNearest(Rows rows, const std::vector<TRGBQuad>& table) {
    for (auto& row : rows)
        for (auto& pixel : row)
            pixel = Nearest(table, pixel);
    return rows;
}

std::string FileText(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// The stream is a temporary, so it is flushed and closed at the end of the statement, before the
// next step reads or replaces the file; opening it truncates any older content.
void WriteText(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// Only Exception is caught, so anything else escapes to the test. The fallback text cannot equal
// any expected message, so a missing throw fails the comparison with a readable value.
template <typename Exception, typename Action>
std::string MessageOf(Action action) {
    try {
        action();
    } catch (const Exception& error) {
        return error.what();
    }
    return "(nothing raised)";
}

// ---- Size ----------------------------------------------------------------------------

TEST(TBitmap, StartsEmptyAndDeviceDependentWithoutATable) {
    // A new bitmap is empty, yet it reports the device format at 24 bits with no colour table.
    TBitmap bitmap;
    EXPECT_TRUE(bitmap.Empty());
    EXPECT_EQ(bitmap.Width(), 0);
    EXPECT_EQ(bitmap.Height(), 0);
    EXPECT_EQ(bitmap.PixelFormat(), TPixelFormat::pfDevice);
    EXPECT_EQ(bitmap.BitCount(), 24);
    EXPECT_FALSE(bitmap.Monochrome());
    EXPECT_TRUE(bitmap.ColorTable().empty());
}

TEST(TBitmapSetSize, KeepsTheOverlappingTopLeftPartAndMakesNewPixelsWhite) {
    // Against the 3 × 2 kPicture, the four sizes grow both sides, shrink both, shrink the width
    // while growing the height, and do the reverse.
    for (const auto& [width, height] : {std::pair{4, 3}, std::pair{2, 1}, std::pair{2, 4}, std::pair{5, 2}}) {
        SCOPED_TRACE(std::to_string(width) + " x " + std::to_string(height));
        TBitmap bitmap;
        SetPicture(bitmap, kPicture);
        int changes = 0;
        bitmap.OnChange = [&](TGraphic*) { ++changes; };
        bitmap.SetSize(width, height);
        // Expected pixels start white and take kPicture's values only where the old and new sizes
        // overlap.
        Rows expected = Solid(width, height, 0xFFFFFF);
        for (int y = 0; y < std::min(height, 2); ++y)
            for (int x = 0; x < std::min(width, 3); ++x)
                expected[std::size_t(y)][std::size_t(x)] = kPicture[std::size_t(y)][std::size_t(x)];
        EXPECT_EQ(Read(bitmap), expected);
        // Rows of three bytes per pixel are padded to a multiple of four: width 5 gives 15 + 1 =
        // 16, width 2 gives 6 + 2 = 8, and width 4 gives 12.
        EXPECT_EQ(bitmap.Stride(), 3 * width + width % 4);
        // A resize reports exactly one change, however many pixels move.
        EXPECT_EQ(changes, 1);
    }
}

TEST(TBitmapSetSize, ZeroDimensionEmptiesAndTooLargeRaisesLeavingThePicture) {
    TBitmap bitmap;
    SetPicture(bitmap, kPicture);
    // Both sizes must be refused with EOutOfResources, and each refusal must leave the old pixels
    // in place, as the check after them proves.
    EXPECT_THROW(bitmap.SetSize(1 << 30, 1 << 30), EOutOfResources);
    EXPECT_THROW(bitmap.SetSize(INT_MAX, 1), EOutOfResources);
    EXPECT_EQ(Read(bitmap), kPicture);

    // Zeroing one dimension empties the bitmap and reports the other dimension as 0 too.
    bitmap.SetHeight(0);
    EXPECT_TRUE(bitmap.Empty());
    EXPECT_EQ(bitmap.Width(), 0);
    EXPECT_EQ(bitmap.Height(), 0);
}

// ---- Pixel formats ----------------------------------------------------------------------

TEST(TBitmapPixelFormat, PaletteDepthsHoldOnlyTheNearestTableColours) {
    // Each case names a way to reach a palette depth and the bit count that depth must report;
    // custom 2 bits is reached through SetCustomFormat rather than through a TPixelFormat value.
    struct Case {
        const char* name;
        std::function<void(TBitmap&)> setFormat;
        int bitCount;
    };
    const Case cases[] = {
        {"1 bit", [](TBitmap& b) { b.SetPixelFormat(TPixelFormat::pf1bit); }, 1},
        {"4 bits", [](TBitmap& b) { b.SetPixelFormat(TPixelFormat::pf4bit); }, 4},
        {"8 bits", [](TBitmap& b) { b.SetPixelFormat(TPixelFormat::pf8bit); }, 8},
        {"custom 2 bits", [](TBitmap& b) { b.SetCustomFormat(2); }, 2},
    };
    // Eight colours, including a mid grey and the primaries, so each depth has to pick among its
    // table entries rather than keep the originals.
    const Rows picture = {{0x102030, 0xE0D0C0, 0x7F7F7F, 0xFF0000}, {0x00FF00, 0x0000FF, 0x336699, 0xCC9966}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TBitmap bitmap;
        SetPicture(bitmap, picture);
        c.setFormat(bitmap);
        EXPECT_EQ(bitmap.BitCount(), c.bitCount);
        EXPECT_TRUE(bitmap.IsPaletteDepth());
        // The table holds 2 to the power of the bit count entries: 2, 16, 256 and 4 for the four
        // cases.
        ASSERT_EQ(bitmap.ColorTable().size(), std::size_t(1) << c.bitCount);
        // The expectation is built from the bitmap's own table, so the check holds whichever
        // default colours the table has, as long as each pixel took its nearest one.
        EXPECT_EQ(Read(bitmap), MapToNearest(picture, bitmap.ColorTable()));

        // Drawing afterwards lands on table colours too.
        bitmap.Canvas().SetBrushColor(test::ColorOf(0x3366CC));
        // Rect takes left, top, right and bottom, with the right and bottom edges excluded, so
        // this fills column 1 of both rows; row 1, column 1 is then checked.
        bitmap.Canvas().FillRect(Rect(1, 0, 2, 2));
        EXPECT_EQ(Read(bitmap)[1][1], Nearest(bitmap.ColorTable(), 0x3366CC));
    }
}

// Formats are switched in sequence on one bitmap: the 1-bit table is black then white, the 16
// entries of 4 bits are the first 16 of the 256, and a true-colour format drops the table.
TEST(TBitmapPixelFormat, DefaultTablesStartFromBlackAndWhite) {
    TBitmap bitmap;
    bitmap.SetPixelFormat(TPixelFormat::pf1bit);
    EXPECT_EQ(bitmap.ColorTable(), (std::vector<TRGBQuad>{{0, 0, 0, 0}, {255, 255, 255, 0}}));
    bitmap.SetPixelFormat(TPixelFormat::pf4bit);
    const std::vector<TRGBQuad> sixteen = bitmap.ColorTable();
    bitmap.SetPixelFormat(TPixelFormat::pf8bit);
    ASSERT_EQ(bitmap.ColorTable().size(), 256u);
    EXPECT_TRUE(std::equal(sixteen.begin(), sixteen.end(), bitmap.ColorTable().begin()));
    bitmap.SetPixelFormat(TPixelFormat::pf24bit);
    EXPECT_TRUE(bitmap.ColorTable().empty());
}

TEST(TBitmapPixelFormat, FifteenAndSixteenBitsKeepOnlyTheBitsTheyStore) {
    // Every value 0..255 in every channel.
    Rows ramp = Solid(256, 1, 0);
    // Red takes v, green 255 − v and blue v XOR 0x55; each is a one-to-one map of 0..255, so every
    // value of every channel appears in exactly one pixel.
    for (std::uint32_t v = 0; v < 256; ++v)
        ramp[0][v] = v << 16 | (255 - v) << 8 | (v ^ 0x55);
    // pf15bit keeps 5 bits in every channel, while pf16bit gives green 6.
    struct Case {
        TPixelFormat format;
        int redBits, greenBits, blueBits;
    };
    for (const Case c : {Case{TPixelFormat::pf15bit, 5, 5, 5}, Case{TPixelFormat::pf16bit, 5, 6, 5}}) {
        SCOPED_TRACE(c.format == TPixelFormat::pf15bit ? "15 bits" : "16 bits");
        TBitmap bitmap;
        SetPicture(bitmap, ramp);
        bitmap.SetPixelFormat(c.format);
        EXPECT_TRUE(bitmap.ColorTable().empty());
        const Rows stored = Read(bitmap);
        struct Channel {
            int shift, bits;
        };
        for (const Channel ch : {Channel{16, c.redBits}, Channel{8, c.greenBits}, Channel{0, c.blueBits}}) {
            // value -> stored value of the pixel holding it
            std::vector<int> storedOf(256);
            // storedOf[v] becomes the stored channel value of the one pixel whose input channel
            // was v, found by inverting the ramp.
            for (int x = 0; x < 256; ++x)
                storedOf[std::size_t(ramp[0][std::size_t(x)] >> ch.shift & 0xFF)] =
                    int(stored[0][std::size_t(x)] >> ch.shift & 0xFF);
            for (int v = 0; v < 256; ++v) {
                const int drop = 8 - ch.bits;
                // The kept high bits must survive: with 5 bits, drop is 3, so input 200 (binary
                // 11001000) must store a value whose top five bits are 11001.
                ASSERT_EQ(storedOf[std::size_t(v)] >> drop, v >> drop)
                    << "value " << v << ", shift " << ch.shift;
                // Every input sharing those high bits must store the same value, so the low bits
                // depend on the kept bits alone; with drop 3, inputs 200 to 207 must all store
                // what 200 stores.
                ASSERT_EQ(storedOf[std::size_t(v)], storedOf[std::size_t(v >> drop << drop)])
                    << "value " << v;
            }
        }
    }
}

TEST(TBitmapPixelFormat, TrueColourFormatsKeepEveryPixel) {
    for (const TPixelFormat format : {TPixelFormat::pf24bit, TPixelFormat::pf32bit, TPixelFormat::pfDevice}) {
        SCOPED_TRACE(BitCountOf(format));
        TBitmap bitmap;
        SetPicture(bitmap, kPicture);
        // Going through pf32bit first turns every case, pfDevice and pf24bit included, into a
        // switch from one true-colour format to another, and such a switch must keep every pixel.
        bitmap.SetPixelFormat(TPixelFormat::pf32bit);
        bitmap.SetPixelFormat(format);
        EXPECT_EQ(bitmap.PixelFormat(), format);
        EXPECT_EQ(Read(bitmap), kPicture);
        EXPECT_TRUE(bitmap.ColorTable().empty());
    }
}

TEST(TBitmapMonochrome, MakesABlackAndWhiteOneBitBitmapAndBack) {
    // Dark grey, light grey, dark red, pink, black and white; blackAndWhite below records which
    // side of the split each one falls on.
    const Rows picture = {{0x202020, 0xE0E0E0, 0x7F0000}, {0xC08080, 0x000000, 0xFFFFFF}};
    TBitmap bitmap;
    SetPicture(bitmap, picture);
    int changes = 0;
    bitmap.OnChange = [&](TGraphic*) { ++changes; };

    // Turning monochrome on is a single change that switches to 1 bit with a black-and-white
    // table.
    bitmap.SetMonochrome(true);
    EXPECT_TRUE(bitmap.Monochrome());
    EXPECT_EQ(bitmap.PixelFormat(), TPixelFormat::pf1bit);
    EXPECT_EQ(bitmap.ColorTable(), (std::vector<TRGBQuad>{{0, 0, 0, 0}, {255, 255, 255, 0}}));
    const Rows blackAndWhite = {{0x000000, 0xFFFFFF, 0x000000}, {0xFFFFFF, 0x000000, 0xFFFFFF}};
    EXPECT_EQ(Read(bitmap), blackAndWhite);
    EXPECT_EQ(changes, 1);

    // Turning it off returns to 24 bits, but the colours lost to the 1-bit form stay black and
    // white.
    bitmap.SetMonochrome(false);
    EXPECT_FALSE(bitmap.Monochrome());
    EXPECT_EQ(bitmap.BitCount(), 24);
    EXPECT_TRUE(bitmap.ColorTable().empty());
    EXPECT_EQ(Read(bitmap), blackAndWhite);
    EXPECT_EQ(changes, 2);
}

TEST(TBitmapColorTable, NewEntriesRemapThePixelsOnlyAtPaletteDepths) {
    TBitmap bitmap;
    // The format is set before the pixels, so the pixels are stored at 8 bits against its table.
    bitmap.SetPixelFormat(TPixelFormat::pf8bit);
    SetPicture(bitmap, {{0x0A141E, 0xC86432, 0xFFFFFF}});
    std::vector<TRGBQuad> table(256, TRGBQuad{255, 255, 255, 0});
    // TRGBQuad initialisers run Blue, Green, Red, then a fourth byte, so {30, 20, 9, 0} is
    // 0x09141E.
    table[0] = {30, 20, 9, 0};     // 0x09141E
    table[1] = {60, 110, 190, 0};  // 0xBE6E3C
    bitmap.SetColorTable(table.data(), 256);
    EXPECT_EQ(bitmap.ColorTable(), table);
    // The first two pixels now show the new entries 0 and 1, while white stays white.
    EXPECT_EQ(Read(bitmap), (Rows{{0x09141E, 0xBE6E3C, 0xFFFFFF}}));

    // Fewer entries replace only the first ones.
    const std::vector<TRGBQuad> first = {{1, 2, 3, 0}};
    // A count of 1 replaces entry 0 alone; entry 1 keeps the colour set above.
    bitmap.SetColorTable(first.data(), 1);
    EXPECT_EQ(bitmap.ColorTable()[0], first[0]);
    EXPECT_EQ(bitmap.ColorTable()[1], table[1]);

    TBitmap trueColour;
    SetPicture(trueColour, kPicture);
    // A true-colour bitmap ignores the table, and its pixels stay as they were.
    trueColour.SetColorTable(table.data(), 256);
    EXPECT_TRUE(trueColour.ColorTable().empty());
    EXPECT_EQ(Read(trueColour), kPicture);
}

// ---- Assignment ------------------------------------------------------------------------

TEST(TBitmapAssign, CopiesPixelsFormatTableAndTransparency) {
    TBitmap source;
    // A custom 2-bit source holds all four greys and is marked transparent with red as its key, so
    // format, table and both transparency settings can be checked on the copy.
    source.SetCustomFormat(2);
    SetPicture(source, {{0x000000, 0x555555}, {0xAAAAAA, 0xFFFFFF}});
    source.SetTransparent(true);
    source.SetTransparentColor(clRed);

    TBitmap dest;
    SetPicture(dest, kPicture);
    int changes = 0;
    dest.OnChange = [&](TGraphic*) { ++changes; };
    dest.Assign(&source);

    EXPECT_EQ(Read(dest), Read(source));
    EXPECT_EQ(dest.PixelFormat(), TPixelFormat::pfCustom);
    EXPECT_EQ(dest.BitCount(), 2);
    EXPECT_EQ(dest.ColorTable(), source.ColorTable());
    EXPECT_TRUE(dest.Transparent());
    EXPECT_EQ(dest.TransparentColor(), clRed);
    // Only "at least one" change is required, so Assign may report several.
    EXPECT_GT(changes, 0);

    // The copy has pixels of its own, and its canvas draws into them.
    source.Canvas().FillRect(Rect(0, 0, 2, 2));
    EXPECT_EQ(Read(dest), (Rows{{0x000000, 0x555555}, {0xAAAAAA, 0xFFFFFF}}));
    dest.Canvas().SetBrushColor(clBlack);
    dest.Canvas().FillRect(Rect(0, 0, 2, 2));
    EXPECT_EQ(Read(dest), Solid(2, 2, 0x000000));

    // A nil source empties a bitmap, unlike the TThing case below, where nil raises.
    dest.Assign(nullptr);
    EXPECT_TRUE(dest.Empty());
}

TEST(TPersistentAssign, AKindThatCannotBeTakenRaisesNamingBothKinds) {
    // A TPersistent that takes nothing, identified only by its ClassName override.
    class TThing : public TPersistent {
    public:
        std::string ClassName() const override { return "TThing"; }
    };
    struct Case {
        const char* message;
        std::function<void()> assign;
    };
    TThing thing;
    TBitmap bitmap;
    SetPicture(bitmap, kPicture);
    TSwatch swatch(2, 2, 0x010203);
    TPicture picture;
    // Each message names the source kind first, with "nil" for a null pointer, then the
    // destination kind.
    const Case cases[] = {
        {"Cannot assign a nil to a TThing", [&] { thing.Assign(nullptr); }},
        {"Cannot assign a TBitmap to a TThing", [&] { thing.Assign(&bitmap); }},
        {"Cannot assign a TThing to a TBitmap", [&] { bitmap.Assign(&thing); }},
        {"Cannot assign a TSwatch to a TBitmap", [&] { bitmap.Assign(&swatch); }},
        {"Cannot assign a TBitmap to a TSwatch", [&] { swatch.Assign(&bitmap); }},
        {"Cannot assign a TThing to a TPicture", [&] { picture.Assign(&thing); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        EXPECT_EQ(MessageOf<EConvertError>(c.assign), c.message);
    }
    // The failed assignments must leave every target as it was.
    EXPECT_EQ(Read(bitmap), kPicture);
    EXPECT_EQ(swatch.Width(), 2);
    EXPECT_EQ(picture.Graphic(), nullptr);
}

// ---- Drawing -------------------------------------------------------------------------------

TEST(TBitmapDraw, TransparentBitmapLeavesOutItsKeyColour) {
    const std::uint32_t k = 0x102030, a = 0x405060;
    const Rows picture = {{a, k, a}, {k, a, 0x708090}};  // bottom-left pixel k
    struct Case {
        const char* name;
        TColor transparentColor;
        TRect rect;
        Rows drawn;  // the rect's pixels, 0 where the canvas shows through
    };
    // The stretched case draws the 3 × 2 picture into 6 × 2, doubling each column, so each k pixel
    // leaves two columns of canvas showing.
    const Case cases[] = {
        {"bottom-left key", clNone, Rect(0, 0, 3, 2), {{a, 0, a}, {0, a, 0x708090}}},
        {"TransparentColor key", test::ColorOf(a), Rect(0, 0, 3, 2), {{0, k, 0}, {k, 0, 0x708090}}},
        {"stretched", clNone, Rect(0, 0, 6, 2), {{a, a, 0, 0, a, a}, {0, 0, a, a, 0x708090, 0x708090}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TBitmap bitmap;
        SetPicture(bitmap, picture);
        bitmap.SetTransparent(true);
        bitmap.SetTransparentColor(c.transparentColor);
        TfcBitmap target;
        // The target starts light grey, and no picture pixel is 0, so a 0 in drawn can only mean a
        // skipped pixel.
        SetPicture(target, Solid(6, 2, 0xEEEEEE));
        bitmap.Draw(target.Canvas(), c.rect);
        Rows expected = Solid(6, 2, 0xEEEEEE);
        // Only columns inside the rect change, and only where drawn is nonzero.
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < c.rect.Width(); ++x)
                if (c.drawn[std::size_t(y)][std::size_t(x)] != 0)
                    expected[std::size_t(y)][std::size_t(x)] = c.drawn[std::size_t(y)][std::size_t(x)];
        EXPECT_EQ(Read(target), expected);
    }
}

// ---- TPicture ------------------------------------------------------------------------------

TEST(TPicture, HoldsACopyOfTheGraphicAndReportsEveryChangeOfIt) {
    TPicture picture;
    int changes = 0;
    // The handler also checks that the picture passes itself as sender on every call.
    picture.OnChange = [&](TPicture* sender) {
        ++changes;
        EXPECT_EQ(sender, &picture);
    };
    TSwatch swatch(4, 3, 0x123456);
    // SetGraphic keeps its own copy of the swatch, so the held pointer differs from &swatch and
    // edits on either side stay independent.
    picture.SetGraphic(&swatch);
    EXPECT_EQ(changes, 1);
    const auto* held = dynamic_cast<const TSwatch*>(picture.Graphic());
    ASSERT_NE(held, nullptr);
    EXPECT_NE(held, &swatch);
    EXPECT_EQ(held->Rgb(), 0x123456u);
    EXPECT_EQ(picture.Width(), 4);
    EXPECT_EQ(picture.Height(), 3);

    swatch.SetWidth(7);  // the original is not the picture's graphic
    EXPECT_EQ(picture.Width(), 4);
    EXPECT_EQ(changes, 1);

    // Changes made through the held graphic reach the picture's OnChange.
    picture.Graphic()->SetWidth(9);
    EXPECT_EQ(picture.Width(), 9);
    EXPECT_EQ(changes, 2);

    // Clearing the graphic counts as a change too, and it leaves the picture with size 0.
    picture.SetGraphic(nullptr);
    EXPECT_EQ(picture.Graphic(), nullptr);
    EXPECT_EQ(picture.Width(), 0);
    EXPECT_EQ(changes, 3);
}

TEST(TPicture, ReportsChangesOfAHeldBuffer) {
    TfcBitmap buffer;
    SetPicture(buffer, kPicture);
    TPicture picture;
    picture.SetGraphic(&buffer);
    int changes = 0;
    // The handler is set after SetGraphic, so only the resize below is counted.
    picture.OnChange = [&](TPicture*) { ++changes; };
    auto* held = dynamic_cast<TfcBitmap*>(picture.Graphic());
    ASSERT_NE(held, nullptr);
    EXPECT_EQ(Read(*held), kPicture);
    held->SetSize(5, 5);
    EXPECT_EQ(changes, 1);
}

TEST(TPicture, AssignCopiesAPictureOrAGraphicAndGivesItsGraphicToItsOwnKind) {
    TPicture first;
    TBitmap bitmap;
    SetPicture(bitmap, kPicture);
    first.SetGraphic(&bitmap);

    TPicture second;
    // Assigning a picture copies its graphic into a new object of the second picture's own.
    second.Assign(&first);
    ASSERT_NE(second.Graphic(), nullptr);
    EXPECT_NE(second.Graphic(), first.Graphic());
    EXPECT_EQ(Read(*dynamic_cast<const TBitmap*>(second.Graphic())), kPicture);

    TBitmap out;
    // A bitmap can take a picture that holds a bitmap.
    out.Assign(&second);
    EXPECT_EQ(Read(out), kPicture);

    const TSwatch swatch(1, 2, 0xABCDEF);
    second.Assign(&swatch);
    EXPECT_NE(dynamic_cast<const TSwatch*>(second.Graphic()), nullptr);
    // While a swatch is held, the message names TPicture as the source, not the held TSwatch.
    EXPECT_EQ(MessageOf<EConvertError>([&] { out.Assign(&second); }),
              "Cannot assign a TPicture to a TBitmap");

    second.Assign(nullptr);
    EXPECT_EQ(second.Graphic(), nullptr);
}

// A reader of files as the graphic kind G.
template <typename G>
std::unique_ptr<TGraphic> ReadAs(const std::string& path) {
    // A new G is made for every file; if LoadFromFile throws, the exception leaves before anything
    // is returned.
    auto graphic = std::make_unique<G>();
    graphic->LoadFromFile(path);
    return graphic;
}

TEST(TPicture, LoadsAFileWithTheReaderItsExtensionNamesIgnoringLetterCase) {
    TPicture::RegisterFileFormat(".swatch", ReadAs<TSwatch>);
    test::ScratchFolder folder;
    // The file's extension differs from the registered one only in letter case.
    WriteText(folder.File("tile.SwAtCh"), "swatch 5 2 a0b1c2");

    TPicture picture;
    int changes = 0;
    picture.OnChange = [&](TPicture*) { ++changes; };
    picture.LoadFromFile(folder.File("tile.SwAtCh"));
    const auto* swatch = dynamic_cast<const TSwatch*>(picture.Graphic());
    ASSERT_NE(swatch, nullptr);
    EXPECT_EQ(swatch->Width(), 5);
    EXPECT_EQ(swatch->Height(), 2);
    EXPECT_EQ(swatch->Rgb(), 0xA0B1C2u);
    EXPECT_EQ(changes, 1);

    // Unknown extensions and unreadable files leave the picture as it was.
    WriteText(folder.File("tile.unknownkind"), "swatch 1 1 000000");
    WriteText(folder.File("broken.swatch"), "not a swatch at all");
    // Four failures: an unregistered extension, no extension at all, a registered extension with
    // unreadable content, and a file that does not exist.
    for (const std::string name : {"tile.unknownkind", "no-extension", "broken.swatch", "missing.swatch"}) {
        SCOPED_TRACE(name);
        const std::string message =
            MessageOf<EInvalidGraphic>([&] { picture.LoadFromFile(folder.File(name)); });
        EXPECT_NE(message.find(name), std::string::npos) << message;
        // Pointer equality shows that the old graphic object itself is kept, not replaced by a
        // copy, and no change is reported.
        EXPECT_EQ(picture.Graphic(), swatch);
        EXPECT_EQ(changes, 1);
    }
}

TEST(TPicture, KnowsWindowsBitmapFilesWithoutARegistration) {
    test::ScratchFolder folder;
    TBitmap bitmap;
    SetPicture(bitmap, kPicture);
    // Saved with an upper-case .BMP extension, which the picture recognises without any
    // RegisterFileFormat call.
    bitmap.SaveToFile(folder.File("picture.BMP"));

    TPicture picture;
    picture.LoadFromFile(folder.File("picture.BMP"));
    const auto* loaded = dynamic_cast<const TBitmap*>(picture.Graphic());
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(Read(*loaded), kPicture);
}

TEST(TPicture, LaterRegistrationOfAnExtensionWins) {
    TPicture::RegisterFileFormat(".laterwins", ReadAs<TBitmap>);
    // The two registrations differ only in case, so they name the same extension and the second
    // replaces the first; the file is therefore read as a swatch.
    TPicture::RegisterFileFormat(".LATERWINS", ReadAs<TSwatch>);
    test::ScratchFolder folder;
    WriteText(folder.File("tile.LaterWins"), "swatch 3 4 000000");
    TPicture picture;
    picture.LoadFromFile(folder.File("tile.LaterWins"));
    EXPECT_NE(dynamic_cast<const TSwatch*>(picture.Graphic()), nullptr);
}

TEST(FileExtension, IsTheLowerCasedLastExtensionOfTheFileName) {
    struct Case {
        const char* path;
        const char* extension;
    };
    // Only the last extension counts, lower-cased and with its dot; a name starting with a dot has
    // none, and a dot in a folder name is ignored.
    for (const Case c : {Case{"/a/b/Picture.BMP", ".bmp"}, Case{"archive.tar.GZ", ".gz"}, Case{"README", ""},
                         Case{"/home/u/.hidden", ""}, Case{"folder.d/file", ""}, Case{"x.Jpeg", ".jpeg"}}) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(FileExtension(c.path), c.extension);
    }
}

// ---- Saving to files ----------------------------------------------------------------------

mode_t NewFileMode() {
    // umask sets a new mask and returns the old one, so reading the mask takes two calls, the
    // second restoring it; with mask 022 the result is 0644.
    const mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

TEST(TGraphicSaveToFile, ReplacesTheFileWithOrdinaryPermissionsAndNoLeftovers) {
    test::ScratchFolder folder;
    const std::string path = folder.File("tile.swatch");
    // The old content is longer than the new, so leftover bytes would show if the file were not
    // replaced whole.
    WriteText(path, "an older and much longer content than the new one");

    TSwatch(3, 2, 0xABCDEF).SaveToFile(path);

    EXPECT_EQ(FileText(path), "swatch 3 2 abcdef");
    // The folder holds only the target, so no temporary file remains.
    EXPECT_EQ(folder.Entries(), std::vector<std::string>{"tile.swatch"});
    struct stat info {};
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    // The saved file must have the permissions a newly created file gets under the current mask.
    EXPECT_EQ(info.st_mode & 0777, NewFileMode());
}

TEST(TGraphicSaveToFile, FailedSaveLeavesTheOldFileUntouched) {
    test::ScratchFolder folder;
    const std::string path = folder.File("tile.swatch");
    WriteText(path, "the old file");
    TSwatch failing(3, 2, 0xABCDEF);
    // failSave makes the swatch's save fail; the message checked below must contain "the disk is
    // full".
    failing.failSave = true;

    const std::string message = MessageOf<EInvalidGraphic>([&] { failing.SaveToFile(path); });

    EXPECT_NE(message.find(path), std::string::npos) << message;
    EXPECT_NE(message.find("the disk is full"), std::string::npos) << message;
    // Both the old content and the absence of other entries show that the failure left nothing
    // behind.
    EXPECT_EQ(FileText(path), "the old file");
    EXPECT_EQ(folder.Entries(), std::vector<std::string>{"tile.swatch"});
}

TEST(TGraphicSaveToFile, SaveIntoAMissingFolderRaisesNamingTheFile) {
    test::ScratchFolder folder;
    const std::string path = folder.File("missing/tile.swatch");
    const std::string message = MessageOf<EInvalidGraphic>([&] { TSwatch(1, 1, 0).SaveToFile(path); });
    EXPECT_NE(message.find(path), std::string::npos) << message;
    // Nothing is created, not even the missing folder.
    EXPECT_TRUE(folder.Entries().empty());
}

TEST(TPicture, SavesItsGraphicAndNothingWhenItHasNone) {
    test::ScratchFolder folder;
    TPicture empty;
    // A picture without a graphic writes no file and raises nothing.
    empty.SaveToFile(folder.File("none.swatch"));
    EXPECT_TRUE(folder.Entries().empty());

    TPicture picture;
    const TSwatch swatch(2, 1, 0x010203);
    picture.SetGraphic(&swatch);
    picture.SaveToFile(folder.File("one.swatch"));
    // The colour is written as lower-case hex without leading zeros, so 0x010203 becomes "10203".
    EXPECT_EQ(FileText(folder.File("one.swatch")), "swatch 2 1 10203");
}

}  // namespace
}  // namespace pixmerge
