// TfcBitmap storage: row layout, sizing, assignment to and from other graphics,
// files, the memory image and change notification.

#include "engine/fc_bitmap.h"

#include "engine/errors.h"
#include "engine/graphic.h"
#include "test_pictures.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace pixmerge {
namespace {

using test::Notifications;
using test::Read;
using test::Rows;
using test::SetPicture;
using test::Solid;

// Odd width (three padding bytes per row), every channel of every pixel distinct.
const Rows kPicture = {
    {0x102030, 0x405060, 0x708090},
    {0xA0B0C0, 0xD0E0F0, 0x123456},
};

// Copies all ImageSize bytes from Bits, padding included, so comparisons also catch stray padding
// bytes. An empty buffer, with null Bits and a size of zero, gives an empty vector.
std::vector<std::uint8_t> BytesOf(const TfcBitmap& bitmap) {
    return {bitmap.Bits(), bitmap.Bits() + bitmap.ImageSize()};
}

// A colour table whose entries all differ, with a non-zero first entry.
TfcBitmap::TColorTable DistinctTable() {
    TfcBitmap::TColorTable table;
    // Entry i is Blue i, Green 255 - i, Red i * 7 cut to its low byte, Reserved i / 2. Blue alone
    // makes the 256 entries differ, and entry 0 is {0, 255, 0, 0}. For i = 40 this gives {40, 215,
    // 24, 20}.
    for (int i = 0; i < 256; ++i)
        table[std::size_t(i)] = {std::uint8_t(i), std::uint8_t(255 - i), std::uint8_t(i * 7),
                                 std::uint8_t(i / 2)};
    return table;
}

// Gives a buffer a value other than the default for every property that Clear keeps.
void SetEveryKeptProperty(TfcBitmap& bitmap) {
    // Each value differs from what a new buffer starts with, so any property that Clear or an
    // assignment put back to its default would show up in ExpectEveryKeptProperty.
    bitmap.SetSmoothStretching(true);
    bitmap.SetTransparentColor(clRed);
    bitmap.SetRespectPalette(true);
    bitmap.SetTransparent(true);
    bitmap.SetPixelFormat(TPixelFormat::pf4bit);
    bitmap.ColorTable() = DistinctTable();
}

// Checks the values SetEveryKeptProperty sets, one for one, so the two must change together.
void ExpectEveryKeptProperty(const TfcBitmap& bitmap) {
    EXPECT_TRUE(bitmap.SmoothStretching());
    EXPECT_EQ(bitmap.TransparentColor(), clRed);
    EXPECT_TRUE(bitmap.RespectPalette());
    EXPECT_TRUE(bitmap.Transparent());
    EXPECT_EQ(bitmap.PixelFormat(), TPixelFormat::pf4bit);
    EXPECT_EQ(bitmap.ColorTable(), DistinctTable());
}

// An empty buffer has no dimensions, no bytes and a null pixel pointer, not merely a zero size.
void ExpectEmpty(const TfcBitmap& bitmap) {
    EXPECT_TRUE(bitmap.Empty());
    EXPECT_EQ(bitmap.Width(), 0);
    EXPECT_EQ(bitmap.Height(), 0);
    EXPECT_EQ(bitmap.ImageSize(), 0);
    EXPECT_EQ(bitmap.Bits(), nullptr);
}

// ---- Clamping and colour helpers --------------------------------------------

TEST(PixelHelpers, ClampByteAndClamp) {
    EXPECT_EQ(ClampByte(-1), 0);
    EXPECT_EQ(ClampByte(0), 0);
    EXPECT_EQ(ClampByte(17), 17);
    EXPECT_EQ(ClampByte(255), 255);
    EXPECT_EQ(ClampByte(256), 255);
    EXPECT_EQ(Clamp(5, 0, 10), 5);
    EXPECT_EQ(Clamp(-3, 0, 10), 0);
    EXPECT_EQ(Clamp(11, 0, 10), 10);
    // The upper bound is tested first: with low > high, a value above high gives high.
    EXPECT_EQ(Clamp(5, 10, 3), 3);
    // 1 is not above high 3, so the lower bound is tried next and gives 10.
    EXPECT_EQ(Clamp(1, 10, 3), 10);
}

TEST(PixelHelpers, ColourAndPixelConversions) {
    const TfcPixel pixel = MakePixel(0x12, 0x34, 0x56);
    EXPECT_EQ(pixel.Red, 0x12);
    EXPECT_EQ(pixel.Green, 0x34);
    EXPECT_EQ(pixel.Blue, 0x56);
    // The colour holds red in its low byte and blue in its third: 0x12, 0x34, 0x56 give 0x563412,
    // and ColorToPixel unpacks it the same way.
    EXPECT_EQ(PixelToColor(pixel), 0x563412);
    EXPECT_EQ(ColorToPixel(0x563412), pixel);
    // A system colour is resolved to its RGB value first.
    EXPECT_EQ(ColorToPixel(clBtnFace), ColorToPixel(ColorToRGB(clBtnFace)));
    // Resolving gives a plain RGB value, which is never negative.
    EXPECT_GE(ColorToRGB(clBtnFace), 0);
}

// ---- Layout and sizing --------------------------------------------------------

TEST(TfcBitmapLayout, RowIsThreeBytesPerPixelPlusWidthModFour) {
    struct Case {
        int width;
        int bytesPerRow;
    };
    // Each row holds 3 bytes per pixel plus width % 4 padding bytes, which always makes a multiple
    // of four, because 3w + w % 4 has the same remainder as 4w. Width 5 gives 15 + 1 = 16, and
    // width 7 gives 21 + 3 = 24.
    for (const Case c : {Case{1, 4}, Case{2, 8}, Case{3, 12}, Case{4, 12}, Case{5, 16}, Case{6, 20},
                         Case{7, 24}, Case{8, 24}}) {
        SCOPED_TRACE("width " + std::to_string(c.width));
        TfcBitmap bitmap;
        bitmap.SetSize(c.width, 3);
        EXPECT_EQ(bitmap.BytesPerRow(), c.bytesPerRow);
        EXPECT_EQ(bitmap.RowPadding(), c.width % 4);
        EXPECT_EQ(bitmap.ImageSize(), 3 * c.bytesPerRow);
        for (int y = 0; y < 3; ++y) {
            // Row y starts y whole rows after Bits, so rows lie one after another from the top,
            // with no gap beyond their padding.
            EXPECT_EQ(reinterpret_cast<std::uint8_t*>(bitmap.ScanLine(y)), bitmap.Bits() + y * c.bytesPerRow);
            EXPECT_EQ(bitmap.ScanLines()[y], bitmap.ScanLine(y));
        }
    }
}

// These defaults are the values that SetEveryKeptProperty moves away from.
TEST(TfcBitmap, StartsEmptyWithDefaultProperties) {
    TfcBitmap bitmap;
    ExpectEmpty(bitmap);
    EXPECT_FALSE(bitmap.SmoothStretching());
    EXPECT_EQ(bitmap.TransparentColor(), clNone);
    EXPECT_FALSE(bitmap.RespectPalette());
    EXPECT_FALSE(bitmap.Transparent());
    EXPECT_EQ(bitmap.PixelFormat(), TPixelFormat::pf24bit);
    EXPECT_EQ(bitmap.ColorTable(), TfcBitmap::TColorTable{});
    EXPECT_FALSE(bitmap.HasMemoryImage());
}

TEST(TfcBitmapSetSize, ZeroDimensionLeavesTheBufferEmpty) {
    // Either dimension at zero empties the whole buffer, and the other dimension becomes zero as
    // well.
    for (const auto& [width, height] : {std::pair{0, 10}, std::pair{10, 0}, std::pair{0, 0}}) {
        SCOPED_TRACE(std::to_string(width) + " x " + std::to_string(height));
        TfcBitmap bitmap;
        SetPicture(bitmap, kPicture);
        Notifications changes(bitmap);
        bitmap.SetSize(width, height);
        ExpectEmpty(bitmap);
        // Emptying through SetSize sends no notification, while a real resize sends one.
        EXPECT_EQ(changes.links, 0);
    }
}

TEST(TfcBitmapSetSize, GivesAWhitePictureWithZeroPaddingAndOneNotification) {
    TfcBitmap bitmap;
    // The dark 4 x 3 picture shows that SetSize keeps none of the old pixels.
    SetPicture(bitmap, Solid(4, 3, 0x102030));
    Notifications changes(bitmap);

    bitmap.SetSize(3, 2);

    EXPECT_EQ(changes.links, 1);
    EXPECT_EQ(changes.events, 1);
    // Width 3 gives nine white bytes for the pixels and three zero padding bytes, 12 bytes per
    // row. The second row is the same.
    const std::vector<std::uint8_t> row = {255, 255, 255, 255, 255, 255, 255, 255, 255, 0, 0, 0};
    std::vector<std::uint8_t> expected = row;
    expected.insert(expected.end(), row.begin(), row.end());
    EXPECT_EQ(BytesOf(bitmap), expected);
}

TEST(TfcBitmapSetSize, ClearsReusedMemoryToWhiteWithZeroPadding) {
    // Large enough for released pixel memory to be handed out again.
    TfcBitmap bitmap;
    // The buffer is filled with 0xAB and then set twice to the same size. The result shows that
    // SetSize rebuilds white pixels even when the size does not change, unlike ChangeSize, and
    // lets no old byte through.
    bitmap.SetSize(1001, 400);
    std::memset(bitmap.Bits(), 0xAB, std::size_t(bitmap.ImageSize()));
    bitmap.SetSize(1001, 400);
    bitmap.SetSize(1001, 400);

    // 3 * 1001 + 1001 % 4 = 3003 + 1 = 3004 bytes per row, so each row is 3003 white bytes
    // followed by one zero padding byte.
    ASSERT_EQ(bitmap.BytesPerRow(), 3004);
    std::vector<std::uint8_t> row(3004, 255);
    row.back() = 0;
    for (int y = 0; y < bitmap.Height(); ++y)
        ASSERT_EQ(std::vector<std::uint8_t>(bitmap.Bits() + y * 3004, bitmap.Bits() + (y + 1) * 3004), row)
            << "row " << y;
}

TEST(TfcBitmapSetSize, RefusesSizesBeyondMemoryAndKeepsThePicture) {
    struct Case {
        const char* name;
        std::function<void(TfcBitmap&)> resize;
    };
    // Each case overflows a 32-bit int somewhere in the size arithmetic. 3 * 715827883 =
    // 2147483649 is already past INT_MAX before padding. 16384 columns give 49152-byte rows, and
    // 43691 of them make 2147500032 bytes, while 43690 rows would still fit.
    const Case cases[] = {
        {"SetSize(1<<30, 1<<30)", [](TfcBitmap& b) { b.SetSize(1 << 30, 1 << 30); }},
        {"row bytes beyond 32 bits", [](TfcBitmap& b) { b.SetSize(INT_MAX, 1); }},
        {"3*W+W%4 just past INT_MAX", [](TfcBitmap& b) { b.SetSize(715827883, 1); }},
        {"rows times height past INT_MAX", [](TfcBitmap& b) { b.SetSize(16384, 43691); }},
        {"tall", [](TfcBitmap& b) { b.SetSize(1, INT_MAX); }},
        {"ChangeSize", [](TfcBitmap& b) { b.ChangeSize(65536, 65536); }},
        {"SetWidth", [](TfcBitmap& b) { b.SetWidth(1 << 30); }},
        {"SetHeight", [](TfcBitmap& b) { b.SetHeight(1 << 30); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TfcBitmap bitmap;
        SetPicture(bitmap, kPicture);
        Notifications changes(bitmap);
        // The throw comes before the old pixels are dropped, so the 3 x 2 picture and its size
        // stay untouched.
        EXPECT_THROW(c.resize(bitmap), EOutOfResources);
        EXPECT_EQ(bitmap.Width(), 3);
        EXPECT_EQ(bitmap.Height(), 2);
        EXPECT_EQ(Read(bitmap), kPicture);
        // No notification is sent, since nothing changed.
        EXPECT_EQ(changes.links, 0);
    }
}

TEST(TfcBitmapSetSize, ChangeSizeAndSetWidthOrHeightResizeOnlyWhenTheSizeDiffers) {
    struct Case {
        const char* name;
        std::function<void(TfcBitmap&)> resize;
        int width;
        int height;
        bool keepsPicture;
        int notifications;
    };
    // Each case gives the expected size, whether the old picture survives, and how many
    // notifications are sent.
    const Case cases[] = {
        {"ChangeSize to the same size", [](TfcBitmap& b) { b.ChangeSize(3, 2); }, 3, 2, true, 0},
        {"ChangeSize to another width", [](TfcBitmap& b) { b.ChangeSize(4, 2); }, 4, 2, false, 1},
        {"ChangeSize to another height", [](TfcBitmap& b) { b.ChangeSize(3, 5); }, 3, 5, false, 1},
        {"SetWidth to the same width", [](TfcBitmap& b) { b.SetWidth(3); }, 3, 2, true, 0},
        {"SetWidth to another width", [](TfcBitmap& b) { b.SetWidth(1); }, 1, 2, false, 1},
        {"SetHeight to the same height", [](TfcBitmap& b) { b.SetHeight(2); }, 3, 2, true, 0},
        {"SetHeight to another height", [](TfcBitmap& b) { b.SetHeight(4); }, 3, 4, false, 1},
        // A zero dimension empties the buffer through Clear alone, which notifies nobody.
        {"SetHeight to 0", [](TfcBitmap& b) { b.SetHeight(0); }, 0, 0, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TfcBitmap bitmap;
        SetPicture(bitmap, kPicture);
        Notifications changes(bitmap);
        c.resize(bitmap);
        EXPECT_EQ(bitmap.Width(), c.width);
        EXPECT_EQ(bitmap.Height(), c.height);
        // A real change of size gives an all-white picture, not a cropped or padded copy of the
        // old one.
        EXPECT_EQ(Read(bitmap), c.keepsPicture ? kPicture : Solid(c.width, c.height, 0xFFFFFF));
        EXPECT_EQ(changes.links, c.notifications);
    }
}

// ---- Clear and properties -----------------------------------------------------

TEST(TfcBitmapClear, EmptiesTheBufferKeepingItsPropertiesWithoutNotifying) {
    // Clear drops only the pixels. Transparency, smoothing, the palette flag, the pixel format and
    // the colour table all stay.
    TfcBitmap bitmap;
    SetPicture(bitmap, kPicture);
    SetEveryKeptProperty(bitmap);
    Notifications changes(bitmap);

    bitmap.Clear();
    ExpectEmpty(bitmap);
    ExpectEveryKeptProperty(bitmap);
    EXPECT_EQ(changes.links, 0);
    EXPECT_EQ(changes.events, 0);

    // A later SetSize keeps those properties too, and FreeImage empties the buffer the same way
    // Clear does.
    bitmap.SetSize(2, 2);
    ExpectEveryKeptProperty(bitmap);
    bitmap.FreeImage();
    ExpectEmpty(bitmap);
    ExpectEveryKeptProperty(bitmap);
}

TEST(TfcBitmap, SetTransparentNotifiesOnlyWhenTheValueChanges) {
    TfcBitmap bitmap;
    SetPicture(bitmap, kPicture);
    Notifications changes(bitmap);
    // Setting the value it already has counts as no change.
    bitmap.SetTransparent(false);
    EXPECT_EQ(changes.links, 0);
    bitmap.SetTransparent(true);
    EXPECT_EQ(changes.links, 1);
    EXPECT_EQ(changes.events, 1);
    EXPECT_TRUE(bitmap.Transparent());
}

// ---- Change notification ------------------------------------------------------

TEST(TfcBitmapChangeLinks, AreCalledInRegistrationOrderAfterOnChangeWithTheBufferAsSender) {
    TfcBitmap bitmap;
    std::vector<std::string> calls;
    // The links are declared in one order and registered in another, so the call order shows which
    // of the two is used.
    TfcChangeLink first, second, third;
    for (auto [link, name] :
         {std::pair{&first, "first"}, std::pair{&second, "second"}, std::pair{&third, "third"}})
        // An init-capture: clang 14 cannot capture a structured binding.
        link->OnChange = [&calls, &bitmap, label = name](TfcBitmap* sender) {
            calls.emplace_back(label);
            EXPECT_EQ(sender, &bitmap);
        };
    // OnChange receives the buffer as a TGraphic, while the links receive it as a TfcBitmap.
    bitmap.OnChange = [&](TGraphic* sender) {
        calls.emplace_back("OnChange");
        EXPECT_EQ(sender, &bitmap);
    };
    bitmap.RegisterChanges(&second);
    bitmap.RegisterChanges(&first);
    bitmap.RegisterChanges(&third);

    bitmap.SetSize(2, 2);
    // OnChange runs first, then each link in the order it was registered.
    EXPECT_EQ(calls, (std::vector<std::string>{"OnChange", "second", "first", "third"}));
    // A change also marks the buffer as modified.
    EXPECT_TRUE(bitmap.Modified());

    // Only the removed link stops being called, and the others keep their order.
    bitmap.UnRegisterChanges(&first);
    calls.clear();
    // Changed can be called directly and notifies just as a resize does.
    bitmap.Changed(&bitmap);
    EXPECT_EQ(calls, (std::vector<std::string>{"OnChange", "second", "third"}));
}

TEST(TfcBitmapChangeLinks, SenderIsTheBufferThatChanged) {
    TfcBitmap a, b;
    std::vector<TfcBitmap*> senders;
    // One link registered with two buffers hears from both.
    TfcChangeLink shared;
    shared.OnChange = [&](TfcBitmap* sender) { senders.push_back(sender); };
    a.RegisterChanges(&shared);
    b.RegisterChanges(&shared);
    a.SetSize(1, 1);
    b.SetSize(1, 1);
    a.Changed(&a);
    // Each call passes the buffer that changed, in the order the changes happened.
    EXPECT_EQ(senders, (std::vector<TfcBitmap*>{&a, &b, &a}));
    // The link's Sender holds the buffer from the latest call.
    EXPECT_EQ(shared.Sender, &a);
}

// ---- Assignment from other graphics ---------------------------------------------

// Assign, or its two halves AssignLayout and CopyPixelsFrom, which must make the same buffer.
class TfcBitmapAssignBuffer : public testing::TestWithParam<bool> {};

TEST_P(TfcBitmapAssignBuffer, CopiesPixelsAndPropertiesWithOneNotification) {
    // True runs AssignLayout and then CopyPixelsFrom, while false runs Assign. Both must give the
    // same buffer.
    const bool inTwoHalves = GetParam();
    TfcBitmap source;
    SetPicture(source, kPicture);
    source.SetTransparent(true);
    source.SetSmoothStretching(false);
    source.SetRespectPalette(true);
    source.SetTransparentColor(test::ColorOf(0x405060));
    source.SetPixelFormat(TPixelFormat::pf8bit);
    source.ColorTable() = DistinctTable();

    TfcBitmap dest;
    // Every property of dest differs from the source's, and its 4 x 5 size differs from 3 x 2, so
    // anything left uncopied would show.
    SetPicture(dest, Solid(5, 4, 0x000000));
    dest.SetSmoothStretching(true);
    dest.SetTransparentColor(clBlue);
    dest.SetPixelFormat(TPixelFormat::pf1bit);
    dest.ColorTable()[7] = {1, 2, 3, 4};
    Notifications changes(dest);

    if (inTwoHalves) {
        dest.AssignLayout(source);
        dest.CopyPixelsFrom(source);
    } else {
        dest.Assign(&source);
    }

    // The two halves together notify once, as Assign does, and the notification names dest as its
    // sender.
    EXPECT_EQ(changes.links, 1);
    EXPECT_EQ(changes.events, 1);
    EXPECT_EQ(changes.eventSender, &dest);
    // Whole buffers are compared, so the padding bytes must match too.
    EXPECT_EQ(BytesOf(dest), BytesOf(source));
    EXPECT_EQ(Read(dest), kPicture);
    EXPECT_TRUE(dest.Transparent());
    EXPECT_FALSE(dest.SmoothStretching());
    EXPECT_TRUE(dest.RespectPalette());
    EXPECT_EQ(dest.TransparentColor(), test::ColorOf(0x405060));
    EXPECT_EQ(dest.PixelFormat(), TPixelFormat::pf8bit);
    EXPECT_EQ(dest.ColorTable(), DistinctTable());

    // The copy has its own pixels.
    source.ScanLine(0)[0] = test::Px(0xFFFFFF);
    // Changing the source afterwards leaves dest as it was.
    EXPECT_EQ(Read(dest), kPicture);
}
INSTANTIATE_TEST_SUITE_P(AtOnceOrInTwoHalves, TfcBitmapAssignBuffer, testing::Bool());

TEST(TfcBitmapCopyPixelsFrom, RefusesAnotherSizeAndKeepsThePixels) {
    TfcBitmap source, dest;
    SetPicture(source, Solid(4, 4, 0x102030));
    SetPicture(dest, kPicture);
    // CopyPixelsFrom copies only between buffers of equal size. It raises instead of resizing, and
    // dest keeps its pixels.
    EXPECT_THROW(dest.CopyPixelsFrom(source), EInvalidOperation);
    EXPECT_EQ(Read(dest), kPicture);
}

TEST(TfcBitmapAssign, EmptyBufferEmptiesTheDestinationAndNotifies) {
    TfcBitmap source, dest;
    SetPicture(dest, kPicture);
    Notifications changes(dest);
    // An empty source still counts as a change: dest empties and notifies once.
    dest.Assign(&source);
    ExpectEmpty(dest);
    EXPECT_EQ(changes.links, 1);
    EXPECT_EQ(changes.events, 1);
}

TEST(TfcBitmapAssign, NothingOrAnEmptyBitmapEmptiesAndNotifiesKeepingFormatAndTable) {
    TBitmap emptyEightBit;
    // The empty source is 8-bit, yet dest keeps its own 4-bit format and table, so an empty source
    // brings no properties with it.
    emptyEightBit.SetPixelFormat(TPixelFormat::pf8bit);
    for (const TPersistent* source :
         {static_cast<const TPersistent*>(nullptr), static_cast<const TPersistent*>(&emptyEightBit)}) {
        SCOPED_TRACE(source ? "empty 8-bit bitmap" : "nothing");
        TfcBitmap dest;
        SetPicture(dest, kPicture);
        SetEveryKeptProperty(dest);
        Notifications changes(dest);
        // A null source and an empty bitmap are handled alike.
        dest.Assign(source);
        ExpectEmpty(dest);
        ExpectEveryKeptProperty(dest);
        EXPECT_EQ(changes.links, 1);
        EXPECT_EQ(changes.events, 1);
    }
}

// An 8-bit TBitmap whose table is DistinctTable() and whose pixels are table colours.
void MakeEightBitBitmap(TBitmap& bitmap, Rows& pixels) {
    const TfcBitmap::TColorTable table = DistinctTable();
    bitmap.SetPixelFormat(TPixelFormat::pf8bit);
    bitmap.SetColorTable(table.data(), 256);
    const auto entry = [&](int i) {
        const TRGBQuad& q = table[std::size_t(i)];
        // Packs the entry as 0xRRGGBB, the form Rows uses, so each pixel is exactly a table colour
        // and the 8-bit picture loses nothing.
        return std::uint32_t(q.Red) << 16 | std::uint32_t(q.Green) << 8 | q.Blue;
    };
    // The six entries used all differ, so a pixel mapped to the wrong index would read back as
    // another colour.
    pixels = {{entry(3), entry(200), entry(17)}, {entry(255), entry(0), entry(128)}};
    SetPicture(bitmap, pixels);
}

TEST(TfcBitmapAssign, BitmapGivesPixelsFormatTableAndTransparency) {
    TBitmap source;
    Rows pixels;
    MakeEightBitBitmap(source, pixels);
    source.SetTransparent(true);

    TfcBitmap dest;
    // Assigning a TBitmap brings its pixels, pixel format, table and transparent flag.
    dest.Assign(&source);

    EXPECT_EQ(Read(dest), pixels);
    EXPECT_EQ(dest.PixelFormat(), TPixelFormat::pf8bit);
    EXPECT_EQ(dest.ColorTable(), DistinctTable());
    EXPECT_TRUE(dest.Transparent());
}

TEST(TfcBitmapLoadFromBitmap, RecordsTheFormatAndCopiesTheTableTheBitmapHas) {
    struct Case {
        const char* name;
        std::function<void(TBitmap&)> setFormat;
        TPixelFormat recorded;
        std::size_t tableEntries;
    };
    // format sets a standard pixel format, while custom sets a bit count directly.
    const auto format = [](TPixelFormat f) { return [f](TBitmap& b) { b.SetPixelFormat(f); }; };
    const auto custom = [](int bits) { return [bits](TBitmap& b) { b.SetCustomFormat(bits); }; };
    // The bit count decides the recorded format, however it was set. 2 bits has no standard
    // format, so it is recorded as pfCustom with a 4-entry table.
    const Case cases[] = {
        {"device", [](TBitmap&) {}, TPixelFormat::pfDevice, 0},
        {"1 bit", format(TPixelFormat::pf1bit), TPixelFormat::pf1bit, 2},
        {"4 bits", format(TPixelFormat::pf4bit), TPixelFormat::pf4bit, 16},
        {"8 bits", format(TPixelFormat::pf8bit), TPixelFormat::pf8bit, 256},
        {"15 bits", format(TPixelFormat::pf15bit), TPixelFormat::pf15bit, 0},
        {"16 bits", format(TPixelFormat::pf16bit), TPixelFormat::pf16bit, 0},
        {"24 bits", format(TPixelFormat::pf24bit), TPixelFormat::pf24bit, 0},
        {"32 bits", format(TPixelFormat::pf32bit), TPixelFormat::pf32bit, 0},
        {"custom 1 bit", custom(1), TPixelFormat::pf1bit, 2},
        {"custom 4 bits", custom(4), TPixelFormat::pf4bit, 16},
        {"custom 8 bits", custom(8), TPixelFormat::pf8bit, 256},
        {"custom 16 bits", custom(16), TPixelFormat::pf16bit, 0},
        {"custom 24 bits", custom(24), TPixelFormat::pf24bit, 0},
        {"custom 32 bits", custom(32), TPixelFormat::pf32bit, 0},
        {"custom 2 bits", custom(2), TPixelFormat::pfCustom, 4},
    };
    const TRGBQuad marker{9, 8, 7, 6};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TBitmap source;
        source.SetSize(2, 2);
        c.setFormat(source);
        // Paletted formats carry 2 to the power of their bit count entries, and the other formats
        // carry none.
        ASSERT_EQ(source.ColorTable().size(), c.tableEntries);

        TfcBitmap dest;
        // dest starts in a format other than the expected one, so a format that failed to be
        // recorded would show.
        dest.SetPixelFormat(c.recorded == TPixelFormat::pf24bit ? TPixelFormat::pf1bit
                                                                : TPixelFormat::pf24bit);
        // Entries past the end of the bitmap's table must keep the marker, so loading copies only
        // the entries the bitmap has and leaves the rest as they were.
        dest.ColorTable().fill(marker);
        dest.LoadFromBitmap(source);

        EXPECT_EQ(dest.PixelFormat(), c.recorded);
        for (std::size_t i = 0; i < 256; ++i)
            ASSERT_EQ(dest.ColorTable()[i], i < c.tableEntries ? source.ColorTable()[i] : marker)
                << "entry " << i;
        // The pixels come across the same whatever the format.
        EXPECT_EQ(Read(dest), Read(source));
    }
}

// A buffer about to be dropped hands its pixels to a TBitmap without a copy: the same
// memory, read as the TBitmap's rows (odd width: the row padding is the same).
TEST(TfcBitmapTakePixels, HandsThePixelsToATBitmapWithoutACopy) {
    TfcBitmap buffer;
    buffer.SetSize(5, 3);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
            buffer.ScanLine(y)[x] =
                MakePixel(std::uint8_t(40 * x), std::uint8_t(70 * y), std::uint8_t(x + y));
    TBitmap expected;
    // This copy is made through Assign before the buffer hands over its memory, to serve as the
    // reference.
    expected.Assign(&buffer);
    // Recorded before the hand-over, to check that the TBitmap ends up using this very memory.
    const std::uint8_t* bits = buffer.Bits();

    TBitmap bitmap;
    bitmap.SetPixelFormat(TPixelFormat::pf24bit);
    // The buffer gives up its pixel memory and is left empty. The TBitmap adopts that memory with
    // the width and height given here.
    bitmap.TakePixels(buffer.TakePixels(), 5, 3);
    EXPECT_TRUE(buffer.Empty());
    EXPECT_EQ(buffer.Width(), 0);
    ASSERT_EQ(bitmap.Width(), 5);
    ASSERT_EQ(bitmap.Height(), 3);
    EXPECT_EQ(bitmap.ScanLine(0), bits);
    for (int y = 0; y < 3; ++y)
        EXPECT_EQ(std::memcmp(bitmap.ScanLine(y), expected.ScanLine(y), 15), 0) << y;
}

// Taking a bitmap over gives what loading it gives, in the bitmap's own memory, and leaves it empty.
TEST(TfcBitmapTakeFromBitmap, GivesWhatLoadingGivesWithoutACopyAndEmptiesTheBitmap) {
    struct Case {
        const char* name;
        Rows rows;
        TPixelFormat format;
    };
    // The cases cover an odd width with row padding, a paletted format, and an empty bitmap.
    const Case cases[] = {
        {"24 bits, odd width", kPicture, TPixelFormat::pf24bit},
        {"8 bits", {{0x000000, 0xFFFFFF}, {0xFF0000, 0x0000FF}}, TPixelFormat::pf8bit},
        {"empty", {}, TPixelFormat::pf24bit},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TBitmap source;
        SetPicture(source, c.rows);
        // The format is set after the pixels, which are black, white, red and blue.
        source.SetPixelFormat(c.format);
        TfcBitmap loaded;
        // Loading first gives the result that taking the bitmap over must match.
        loaded.LoadFromBitmap(source);
        // The bitmap's pixel address is read before the bitmap is moved from.
        const std::uint8_t* bits = source.Surface().bits;

        TfcBitmap taken;
        SetPicture(taken, kPicture);
        Notifications changes(taken);
        // Unlike LoadFromBitmap, this moves the bitmap in and leaves it empty, with no pixel
        // memory.
        taken.TakeFromBitmap(std::move(source));
        EXPECT_EQ(changes.links, 1);
        EXPECT_EQ(changes.events, 1);
        EXPECT_TRUE(source.Empty());
        EXPECT_EQ(source.Surface().bits, nullptr);
        // The buffer now uses the bitmap's memory rather than a copy of it.
        EXPECT_EQ(taken.Bits(), bits);
        EXPECT_EQ(taken.Width(), loaded.Width());
        EXPECT_EQ(taken.Height(), loaded.Height());
        EXPECT_EQ(taken.PixelFormat(), loaded.PixelFormat());
        EXPECT_EQ(taken.ColorTable(), loaded.ColorTable());
        EXPECT_EQ(BytesOf(taken), BytesOf(loaded));
    }
}

TEST(TfcBitmapLoadFromBitmap, EmptyBitmapEmptiesTheBufferWithOneNotification) {
    TBitmap empty;
    TfcBitmap bitmap;
    SetPicture(bitmap, kPicture);
    Notifications changes(bitmap);
    // An empty bitmap empties the buffer and still notifies once.
    bitmap.LoadFromBitmap(empty);
    ExpectEmpty(bitmap);
    EXPECT_EQ(changes.links, 1);
    EXPECT_EQ(changes.events, 1);
}

TEST(TfcBitmapAssign, OtherGraphicComesInThroughABitmap) {
    test::TSwatch swatch(4, 3, 0x123456);
    // With this flag set, the swatch can be assigned to a TBitmap, and the buffer takes the
    // picture in through one.
    swatch.assignsToBitmap = true;
    TfcBitmap bitmap;
    bitmap.Assign(&swatch);
    EXPECT_EQ(Read(bitmap), Solid(4, 3, 0x123456));
}

// Without the flag, the conversion fails inside TBitmap, so the message names TBitmap as the
// target. The buffer and its listeners are untouched.
TEST(TfcBitmapAssign, GraphicThatABitmapCannotTakeRaisesAndLeavesTheBuffer) {
    const test::TSwatch swatch(4, 3, 0x123456);
    TfcBitmap bitmap;
    SetPicture(bitmap, kPicture);
    Notifications changes(bitmap);
    try {
        bitmap.Assign(&swatch);
        FAIL() << "no EConvertError";
    } catch (const EConvertError& error) {
        EXPECT_STREQ(error.what(), "Cannot assign a TSwatch to a TBitmap");
    }
    EXPECT_EQ(Read(bitmap), kPicture);
    EXPECT_EQ(changes.links, 0);
}

TEST(TfcBitmapAssign, NonGraphicSourceIsAskedToAssignItself) {
    TfcBitmap inner;
    SetPicture(inner, kPicture);
    TPicture holdingBuffer;
    // A TPicture is not a graphic itself, so the buffer asks it to assign itself. When it holds a
    // buffer, that works.
    holdingBuffer.SetGraphic(&inner);
    TfcBitmap bitmap;
    bitmap.Assign(&holdingBuffer);
    EXPECT_EQ(Read(bitmap), kPicture);

    const test::TSwatch swatch(1, 1, 0);
    TPicture holdingSwatch;
    holdingSwatch.SetGraphic(&swatch);
    try {
        // When it holds a swatch, the assignment fails, and the message names TPicture and
        // TfcBitmap, the types of the outer assignment.
        bitmap.Assign(&holdingSwatch);
        FAIL() << "no EConvertError";
    } catch (const EConvertError& error) {
        EXPECT_STREQ(error.what(), "Cannot assign a TPicture to a TfcBitmap");
    }
    EXPECT_EQ(Read(bitmap), kPicture);
}

TEST(TfcBitmap, LoadFromGraphicDrawsTheGraphicIntoABitmapOfItsSize) {
    test::TSwatch swatch(2, 5, 0x0A0B0C);
    TfcBitmap bitmap;
    // The graphic is drawn at its own size, 2 x 5, so every pixel takes its colour.
    bitmap.LoadFromGraphic(swatch);
    EXPECT_EQ(Read(bitmap), Solid(2, 5, 0x0A0B0C));
}

// ---- Assignment to other graphics -----------------------------------------------

TEST(TfcBitmapAssignTo, BitmapGetsFormatPixelsAndTransparencyButNeverATransparentDraw) {
    TfcBitmap source;
    SetPicture(source, kPicture);
    source.SetTransparent(true);  // the top-left colour must still be copied
    source.SetTransparentColor(test::ColorOf(0x405060));
    TBitmap dest;
    dest.Assign(&source);
    EXPECT_EQ(dest.PixelFormat(), TPixelFormat::pf24bit);
    EXPECT_EQ(Read(dest), kPicture);
    // The transparent flag and colour travel with the 24-bit pixels.
    EXPECT_TRUE(dest.Transparent());
    EXPECT_EQ(dest.TransparentColor(), test::ColorOf(0x405060));
}

TEST(TfcBitmapAssignTo, PaletteFormatGivesTheTableAndItsNearestColours) {
    TfcBitmap source;
    // The four pixels are near to table colours but not equal to them.
    SetPicture(source, {{0x0C1620, 0xC56332}, {0xFAFAFA, 0x14181C}});
    source.SetPixelFormat(TPixelFormat::pf8bit);
    // Every entry but 0 and 1 is white, so many entries share one colour.
    source.ColorTable().fill({255, 255, 255, 0});  // white
    source.ColorTable()[0] = {30, 20, 10, 0};      // 0x0A141E
    source.ColorTable()[1] = {50, 100, 200, 0};    // 0xC86432
    TBitmap dest;
    dest.Assign(&source);
    EXPECT_EQ(dest.PixelFormat(), TPixelFormat::pf8bit);
    ASSERT_EQ(dest.ColorTable().size(), 256u);
    EXPECT_TRUE(std::equal(dest.ColorTable().begin(), dest.ColorTable().end(), source.ColorTable().begin()));
    // Each pixel becomes its nearest table colour. 0x0C1620 is 2 away from entry 0 in each
    // channel. 0xFAFAFA is 5 from white. 0x14181C is 10, 4 and 2 away from entry 0, far closer
    // than to entry 1 or to white.
    EXPECT_EQ(Read(dest), (Rows{{0x0A141E, 0xC86432}, {0xFFFFFF, 0x0A141E}}));
}

TEST(TfcBitmapAssignTo, OtherKindOfDestinationRaises) {
    TfcBitmap source;
    SetPicture(source, kPicture);
    test::TSwatch dest(1, 1, 0x010203);
    try {
        // A destination other than a TBitmap raises and keeps its size and colour.
        dest.Assign(&source);
        FAIL() << "no EConvertError";
    } catch (const EConvertError& error) {
        EXPECT_STREQ(error.what(), "Cannot assign a TfcBitmap to a TSwatch");
    }
    EXPECT_EQ(dest.Width(), 1);
    EXPECT_EQ(dest.Rgb(), 0x010203u);
}

// ---- Files --------------------------------------------------------------------

TEST(TfcBitmapFile, TwentyFourBitPictureSurvivesASaveAndLoad) {
    test::ScratchFolder folder;
    TfcBitmap source;
    SetPicture(source, kPicture);
    // The file written is 24-bit, and a TBitmap can read it back.
    source.SaveToFile(folder.File("picture.bmp"));

    TBitmap asBitmap;
    asBitmap.LoadFromFile(folder.File("picture.bmp"));
    EXPECT_EQ(BitCountOf(asBitmap.PixelFormat()), 24);

    TfcBitmap loaded;
    loaded.LoadFromFile(folder.File("picture.bmp"));
    // Loading the file into a buffer gives back the same pixels.
    EXPECT_EQ(Read(loaded), kPicture);
}

TEST(TfcBitmapFile, AssignedEightBitBitmapIsSavedAsEightBitsWithItsTable) {
    TBitmap source;
    Rows pixels;
    MakeEightBitBitmap(source, pixels);
    TfcBitmap bitmap;
    bitmap.Assign(&source);

    test::ScratchFolder folder;
    // The recorded 8-bit format and table decide how the file is written, although the buffer's
    // own rows hold 3 bytes per pixel.
    bitmap.SaveToFile(folder.File("eight.bmp"));

    TBitmap written;
    written.LoadFromFile(folder.File("eight.bmp"));
    EXPECT_EQ(written.PixelFormat(), TPixelFormat::pf8bit);
    ASSERT_EQ(written.ColorTable().size(), 256u);
    const TfcBitmap::TColorTable table = DistinctTable();
    for (std::size_t i = 0; i < 256; ++i) {
        // The reserved byte of a file's table entry carries no colour.
        EXPECT_EQ(written.ColorTable()[i].Blue, table[i].Blue) << "entry " << i;
        EXPECT_EQ(written.ColorTable()[i].Green, table[i].Green) << "entry " << i;
        EXPECT_EQ(written.ColorTable()[i].Red, table[i].Red) << "entry " << i;
    }
    EXPECT_EQ(Read(written), pixels);

    TfcBitmap loaded;
    // Loading the file into a buffer records the 8-bit format again.
    loaded.LoadFromFile(folder.File("eight.bmp"));
    EXPECT_EQ(loaded.PixelFormat(), TPixelFormat::pf8bit);
    EXPECT_EQ(Read(loaded), pixels);
    for (std::size_t i = 0; i < 256; ++i) {
        EXPECT_EQ(loaded.ColorTable()[i].Blue, table[i].Blue) << "entry " << i;
        EXPECT_EQ(loaded.ColorTable()[i].Red, table[i].Red) << "entry " << i;
    }
}

// ---- Memory image ---------------------------------------------------------------

TEST(TfcBitmapMemoryImage, SaveEmptiesTheBufferAndRestoreBringsThePictureBack) {
    TfcBitmap bitmap;
    SetPicture(bitmap, kPicture);
    Notifications changes(bitmap);

    // Saving to memory moves the picture out and empties the buffer without notifying.
    bitmap.SaveToMemory();
    ExpectEmpty(bitmap);
    EXPECT_TRUE(bitmap.HasMemoryImage());
    EXPECT_EQ(changes.links, 0);

    // The memory image outlives whatever the buffer holds meanwhile.
    bitmap.SetSize(5, 5);
    bitmap.Clear();
    EXPECT_TRUE(bitmap.HasMemoryImage());

    changes.Reset();
    // Restoring brings back the size and pixels, notifies once, and uses the image up.
    bitmap.RestoreFromMemory();
    EXPECT_EQ(bitmap.Width(), 3);
    EXPECT_EQ(bitmap.Height(), 2);
    EXPECT_EQ(Read(bitmap), kPicture);
    EXPECT_FALSE(bitmap.HasMemoryImage());
    EXPECT_EQ(changes.links, 1);
}

TEST(TfcBitmapMemoryImage, FreedOrEmptyImageRestoresNothing) {
    TfcBitmap bitmap;
    bitmap.SaveToMemory();  // an empty buffer keeps no image
    EXPECT_FALSE(bitmap.HasMemoryImage());

    SetPicture(bitmap, kPicture);
    bitmap.SaveToMemory();
    // FreeMemoryImage drops the image without restoring it.
    bitmap.FreeMemoryImage();
    EXPECT_FALSE(bitmap.HasMemoryImage());

    SetPicture(bitmap, Solid(2, 2, 0x010203));
    Notifications changes(bitmap);
    // With no image to restore, nothing changes and no notification is sent.
    bitmap.RestoreFromMemory();
    EXPECT_EQ(Read(bitmap), Solid(2, 2, 0x010203));
    EXPECT_EQ(changes.links, 0);
}

TEST(TfcBitmapMemoryImage, SecondSaveReplacesTheFirst) {
    TfcBitmap bitmap;
    SetPicture(bitmap, kPicture);
    bitmap.SaveToMemory();
    SetPicture(bitmap, Solid(1, 3, 0x445566));
    // The second save takes the 1 x 3 picture and replaces the first image.
    bitmap.SaveToMemory();
    bitmap.RestoreFromMemory();
    EXPECT_EQ(Read(bitmap), Solid(1, 3, 0x445566));
}

TEST(TfcBitmapMemoryImage, LoadFromMemoryReadsTopDownPaddedRows) {
    // 3 x 2 pixels, B G R order, three padding bytes per row.
    const std::vector<std::uint8_t> bytes = {0x30, 0x20, 0x10, 0x60, 0x50, 0x40, 0x90, 0x80, 0x70, 0, 0, 0,
                                             0xC0, 0xB0, 0xA0, 0xF0, 0xE0, 0xD0, 0x56, 0x34, 0x12, 0, 0, 0};
    TfcBitmap bitmap;
    Notifications changes(bitmap);
    // The size is passed apart from the bytes. Each row is 3 * 3 + 3 = 12 bytes, two rows make 24,
    // and the first row in memory becomes the top row. Loading notifies once.
    bitmap.LoadFromMemory(bytes.data(), std::int64_t(bytes.size()), {3, 2});
    EXPECT_EQ(Read(bitmap), kPicture);
    EXPECT_EQ(bitmap.ImageSize(), 24);
    EXPECT_EQ(changes.links, 1);
}

}  // namespace
}  // namespace pixmerge
