// TGA: round trips at each save depth, what Pillow and ImageMagick make of our
// files, corpus files against their references, the header check that stands
// in for a magic number, and hostile files.

#include "codec_test_support.h"
#include "written_file_checks.h"

#include "codecs/image_codec.h"
#include "codecs/image_file.h"
#include "engine/errors.h"
#include "tests/support/test_data.h"

#include <gtest/gtest.h>

#include <ostream>

namespace pixmerge {
namespace {

using codec_test::Concatenated;
using codec_test::HostileCase;
using codec_test::TrueColorLoad;
using test::ScratchFolder;

// Builds the path of a file under the test data's tga folder.
std::string Corpus(const std::string& file) {
    return (testing_support::kTestData / "tga" / file).string();
}

// Header fields a save at one depth must produce. imageType is byte 2 (9 is colour-mapped
// run-length and 10 is true-colour run-length in the TGA standard), mapLength is the number of
// colour-map entries, and pillowMode is the mode Pillow reports.
struct DepthCase {
    const char* name;
    TSaveResolution resolution;
    int imageType;
    int mapLength;
    const char* pillowMode;
};

void PrintTo(const DepthCase& c, std::ostream* os) {
    *os << c.name;
}

// Every case runs both the layout check and the Pillow/ImageMagick check below.
class TgaDepthTest : public ::testing::TestWithParam<DepthCase> {};

// Walks the run-length packets of a file we wrote; fails when one is longer
// than 128 pixels (by its count field) or passes the end of a row.
::testing::AssertionResult PacketsKeepToRows(const std::vector<std::uint8_t>& file, int width, int height) {
    // Byte 16 is the pixel depth in bits, so 8-bit indices give 1 byte per pixel and 24-bit colour
    // gives 3.
    const std::size_t pixelBytes = file[16] / 8;
    // Pixel data starts after the 18-byte header and the colour map. The map size is its entry
    // count (bytes 5–6, little-endian) times its entry size (byte 7, in bits, divided by 8). For
    // example, 256 entries of 24 bits give 18 + 768 = 786. Byte 0 is not read, so an ID field is
    // taken to be empty.
    std::size_t position = 18 + std::size_t(file[5] | file[6] << 8) * (file[7] / 8);
    for (int row = 0; row < height; ++row)
        for (int x = 0; x < width;) {
            // This is checked before reading each packet byte, so a file that ends early is
            // reported with its row instead of being read past its end.
            if (position >= file.size()) return ::testing::AssertionFailure() << "data ends in row " << row;
            const std::uint8_t packet = file[position++];
            // The low seven bits hold the count minus one: 0x00 means 1 pixel and 0x7F means 128.
            const int count = (packet & 0x7F) + 1;
            if (x + count > width)
                return ::testing::AssertionFailure() << "a packet crosses the end of row " << row;
            // A run packet (high bit set) carries one pixel value for all its pixels, and a raw
            // packet carries one value per pixel. At 24 bits, 0x83 skips 3 bytes and 0x03 skips
            // 12.
            position += (packet & 0x80 ? 1 : std::size_t(count)) * pixelBytes;
            x += count;
        }
    // The data must end exactly after the last row, so any trailing bytes, such as a footer, fail
    // the check.
    if (position != file.size()) return ::testing::AssertionFailure() << "bytes follow the last row";
    return ::testing::AssertionSuccess();
}

// The picture has long runs so that packets reach the 128-pixel limit and the ends of rows. The
// 150 x 23 used below is its size.
TEST_P(TgaDepthTest, ReadsBackTheReducedPictureFromTheLayoutOfItsDepth) {
    const auto picture = codec_test::PictureWithLongRuns();
    const ScratchFolder folder;
    const std::string path =
        codec_test::SavedPicture(*picture, TImageFileFormat::Tga, GetParam().resolution, folder);
    const std::vector<std::uint8_t> bytes = codec_test::ReadBytes(path);
    ASSERT_GE(bytes.size(), 18u);
    EXPECT_EQ(bytes[2], GetParam().imageType);
    EXPECT_EQ(bytes[5] | bytes[6] << 8, GetParam().mapLength);
    // Byte 7 (colour-map entry size) must be 24 when there is a map and 0 when there is none.
    EXPECT_EQ(bytes[7], GetParam().mapLength > 0 ? 24 : 0);
    EXPECT_EQ(bytes[17], 0) << "bottom-left origin, no alpha";
    EXPECT_TRUE(PacketsKeepToRows(bytes, 150, 23));

    // Loaded pixels are compared with the picture reduced as a TGA save at this depth reduces it,
    // not with the original.
    const auto loaded = LoadImageFile(path, TrueColorLoad());
    EXPECT_TRUE(codec_test::SamePixels(
        *codec_test::ReducedForSave(*picture, TImageFileFormat::Tga, GetParam().resolution), *loaded));
}

TEST_P(TgaDepthTest, PillowAndImageMagickReadWhatWeWrite) {
    const auto picture = codec_test::PictureWithLongRuns();
    const ScratchFolder folder;
    const std::string path =
        codec_test::SavedPicture(*picture, TImageFileFormat::Tga, GetParam().resolution, folder);

    const codec_test::PillowDecode pillow = codec_test::DecodeWithPillow(path, folder);
    // Pillow must report the format, its mode for this depth, and the picture's 150 x 23 size, all
    // on one line.
    EXPECT_EQ(pillow.description, std::string("TGA ") + GetParam().pillowMode + " 150 23");
    ASSERT_TRUE(pillow.picture);
    EXPECT_TRUE(codec_test::SamePixels(
        *codec_test::ReducedForSave(*picture, TImageFileFormat::Tga, GetParam().resolution),
        *pillow.picture));

    // When identify is missing, only the ImageMagick half is skipped; the Pillow checks above have
    // already run.
    SKIP_WITHOUT_PROGRAM("identify");
    const codec_test::ProgramResult identify =
        codec_test::RunProgram({"identify", "-format", "%m %w %h", path});
    // The output is streamed into the message, so a failing identify shows what it printed.
    EXPECT_EQ(identify.exitStatus, 0) << identify.output;
    EXPECT_EQ(identify.output, "TGA 150 23");
}

// Every depth below true colour is written as colour-mapped run-length data (type 9), including
// the greys, which Pillow therefore also reads as P.
INSTANTIATE_TEST_SUITE_P(
    Depths, TgaDepthTest,
    ::testing::Values(DepthCase{"black and white", TSaveResolution::sMonoChrome, 9, 2, "P"},
                      DepthCase{"VGA colours", TSaveResolution::sColorVga, 9, 16, "P"},
                      DepthCase{"16 colours", TSaveResolution::sColor16, 9, 16, "P"},
                      DepthCase{"256 colours", TSaveResolution::sColor256, 9, 256, "P"},
                      DepthCase{"256 greys", TSaveResolution::sJpegGray, 9, 256, "P"},
                      DepthCase{"true colour", TSaveResolution::sColorTrue, 10, 0, "RGB"}));

// One corpus file and how closely it must match its reference.
struct ReferenceCase {
    const char* file;
    const char* reference;  // a PNG beside it, or "" for Pillow's decode of the file itself
    bool alpha;             // laid over white by Pillow
    int tolerance;          // alpha blending rounds; Pillow widens 5-bit channels by a shift
};

void PrintTo(const ReferenceCase& c, std::ostream* os) {
    *os << c.file;
}

class TgaCorpusTest : public ::testing::TestWithParam<ReferenceCase> {};

// A reference PNG, or when there is none the TGA file itself, is decoded by Pillow. Our decode
// must have the same size and stay within the case's tolerance on every channel.
TEST_P(TgaCorpusTest, DecodesAsItsReference) {
    SKIP_WITHOUT_TEST_DATA();
    const ReferenceCase& c = GetParam();
    ScratchFolder folder;
    const codec_test::PillowDecode reference =
        codec_test::DecodeWithPillow(Corpus(*c.reference ? c.reference : c.file), folder, c.alpha);
    ASSERT_TRUE(reference.picture) << reference.description;
    const auto loaded = LoadImageFile(Corpus(c.file), TrueColorLoad());
    // ASSERT rather than EXPECT, so a size mismatch stops the test before LargestDifference
    // compares pictures of different sizes.
    ASSERT_EQ(loaded->Width(), reference.picture->Width());
    ASSERT_EQ(loaded->Height(), reference.picture->Height());
    EXPECT_LE(codec_test::LargestDifference(*reference.picture, *loaded), c.tolerance);
}

// Each bl/tl and raw/rle variant of a picture shares one reference PNG, so neither the storage
// order nor the run-length coding may change the decoded pixels.
INSTANTIATE_TEST_SUITE_P(
    Files, TgaCorpusTest,
    ::testing::Values(
        ReferenceCase{"pillow/common/1x1_l_bl_raw.tga", "pillow/common/1x1_l.png", false, 0},
        ReferenceCase{"pillow/common/1x1_l_tl_rle.tga", "pillow/common/1x1_l.png", false, 0},
        ReferenceCase{"pillow/common/200x32_l_bl_raw.tga", "pillow/common/200x32_l.png", false, 0},
        ReferenceCase{"pillow/common/200x32_l_tl_rle.tga", "pillow/common/200x32_l.png", false, 0},
        ReferenceCase{"pillow/common/200x32_la_bl_rle.tga", "", true, 1},
        ReferenceCase{"pillow/common/200x32_la_tl_raw.tga", "", true, 1},
        ReferenceCase{"pillow/common/200x32_p_bl_rle.tga", "pillow/common/200x32_p.png", false, 0},
        ReferenceCase{"pillow/common/200x32_p_tl_raw.tga", "pillow/common/200x32_p.png", false, 0},
        ReferenceCase{"pillow/common/200x32_rgb_bl_raw.tga", "pillow/common/200x32_rgb.png", false, 0},
        ReferenceCase{"pillow/common/200x32_rgb_tl_rle.tga", "pillow/common/200x32_rgb.png", false, 0},
        ReferenceCase{"pillow/common/200x32_rgba_bl_rle.tga", "pillow/common/200x32_rgba.png", true, 1},
        ReferenceCase{"pillow/common/200x32_rgba_tl_raw.tga", "pillow/common/200x32_rgba.png", true, 1},
        // Their TGA 2.0 extension areas call the alpha bits undefined: the colours show as they are.
        ReferenceCase{"truevision/utc16.tga", "", false, 0},
        ReferenceCase{"truevision/utc32.tga", "", false, 0},
        ReferenceCase{"truevision/ubw8.tga", "", false, 0},
        ReferenceCase{"truevision/cbw8.tga", "", false, 0},
        ReferenceCase{"truevision/ucm8.tga", "", false, 0},
        ReferenceCase{"truevision/ccm8.tga", "", false, 0},
        ReferenceCase{"truevision/utc24.tga", "", false, 0},
        ReferenceCase{"image-rs/b5-noattrib.tga", "", false, 7},
        ReferenceCase{"image-rs/cmap_offset.tga", "", false, 0},
        ReferenceCase{"pillow/tga_id_field.tga", "", false, 0},
        ReferenceCase{"pillow/p_16.tga", "", false, 7}, ReferenceCase{"pillow/la.tga", "", true, 1},
        ReferenceCase{"pillow/rgb32rle_top_right.tga", "", false, 0},
        ReferenceCase{"pillow/cross_scan_line.tga", "", false, 0}));

// The four files hold the same pixels in the same order; their origins put them
// at the four corners.
TEST(TgaCorpus, TheOriginPlacesThePixels) {
    // The four files are expected to decode to the same picture, each stored from a different
    // corner.
    SKIP_WITHOUT_TEST_DATA();
    const auto topLeft = LoadImageFile(Corpus("image-rs/top_left.tga"), TrueColorLoad());
    const auto topRight = LoadImageFile(Corpus("image-rs/top_right.tga"), TrueColorLoad());
    const auto bottomLeft = LoadImageFile(Corpus("image-rs/bottom_left.tga"), TrueColorLoad());
    const auto bottomRight = LoadImageFile(Corpus("image-rs/bottom_right.tga"), TrueColorLoad());
    // Only top_left's size is used, so the other three files are assumed to have the same size.
    const int right = topLeft->Width() - 1, bottom = topLeft->Height() - 1;
    int mismatches = 0;
    for (int y = 0; y <= bottom; ++y)
        for (int x = 0; x <= right; ++x) {
            const std::uint32_t pixel = codec_test::PixelAt(*topLeft, x, y);
            // Mirroring the coordinates maps each corner onto top-left. For example, pixel (0, 0)
            // of top_left must appear at (right, 0) in top_right and at (right, bottom) in
            // bottom_right.
            mismatches += codec_test::PixelAt(*topRight, right - x, y) != pixel;
            mismatches += codec_test::PixelAt(*bottomLeft, x, bottom - y) != pixel;
            mismatches += codec_test::PixelAt(*bottomRight, right - x, bottom - y) != pixel;
        }
    // Mismatches are counted rather than asserted one at a time, so a wrong origin produces one
    // failure instead of one per pixel.
    EXPECT_EQ(mismatches, 0);
}

// b5-cmap.tga holds the picture of b5-noattrib.tga as indices into a 15-bit colour map.
TEST(TgaCorpus, AFifteenBitColourMapGivesItsColours) {
    // The colour-mapped file must decode to exactly the same pixels as its direct-colour twin.
    SKIP_WITHOUT_TEST_DATA();
    EXPECT_TRUE(codec_test::SamePixels(*LoadImageFile(Corpus("image-rs/b5-noattrib.tga"), TrueColorLoad()),
                                       *LoadImageFile(Corpus("image-rs/b5-cmap.tga"), TrueColorLoad())));
}

// b5-attrib.tga declares one alpha bit: pixels whose attribute bit is clear are
// transparent and show white; the rest are as in b5-noattrib.tga.
TEST(TgaCorpus, TheDeclaredAttributeBitIsAlpha) {
    SKIP_WITHOUT_TEST_DATA();
    const auto withAlpha = LoadImageFile(Corpus("image-rs/b5-attrib.tga"), TrueColorLoad());
    const auto opaque = LoadImageFile(Corpus("image-rs/b5-noattrib.tga"), TrueColorLoad());
    // The raw bytes are read so that each pixel's attribute bit can be found independently of the
    // decoder.
    const std::vector<std::uint8_t> bytes = codec_test::ReadBytes(Corpus("image-rs/b5-attrib.tga"));
    int transparent = 0;
    // The loop assumes a 4 x 4 picture of 16-bit pixels that starts right after the header.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) {
            // Pixel (x, y) is little-endian at byte 18 + 2 * (4y + x), and its attribute bit is
            // the top bit of the second byte. Because the origin is top-left, row y of the file is
            // row y of the picture. For example, (1, 2) reads byte 18 + 2 * 9 + 1 = 37.
            const bool opaquePixel = bytes[18 + 2 * std::size_t(4 * y + x) + 1] & 0x80;  // top-left origin
            transparent += !opaquePixel;
            EXPECT_EQ(codec_test::PixelAt(*withAlpha, x, y),
                      opaquePixel ? codec_test::PixelAt(*opaque, x, y) : 0xFFFFFFu)
                << x << ", " << y;
        }
    // This guards against a file in which every attribute bit is set, which would make the alpha
    // check prove nothing.
    EXPECT_GT(transparent, 0);
}

// An 18-byte header (no ID field) for a picture of width x height.
std::vector<std::uint8_t> Header(int imageType, int mapLength, int mapEntryBits, int width, int height,
                                 int pixelBits) {
    // Byte 1 (colour-map type) is 1 only when there is a map. The map's first index and the image
    // origin are left at 0, and byte 17 is 0 (bottom-left origin, no alpha bits). The uint8_t
    // casts keep only the low 16 bits of each size, stored little-endian.
    return {0,
            std::uint8_t(mapLength > 0 ? 1 : 0),
            std::uint8_t(imageType),
            0,
            0,
            std::uint8_t(mapLength),
            std::uint8_t(mapLength >> 8),
            std::uint8_t(mapEntryBits),
            0,
            0,
            0,
            0,
            std::uint8_t(width),
            std::uint8_t(width >> 8),
            std::uint8_t(height),
            std::uint8_t(height >> 8),
            std::uint8_t(pixelBits),
            0};
}

// A TGA 2.0 footer whose extension area would run past the file's end is not
// followed: the alpha the descriptor declares stays in use.
TEST(TgaFooter, AnExtensionAreaBeyondTheFileIsPassedOver) {
    // A 1 x 1 uncompressed true-colour picture at 32 bits per pixel.
    std::vector<std::uint8_t> file = Header(2, 0, 0, 1, 1, 32);
    file[17] = 8;                                        // 8 alpha bits
    file.insert(file.end(), {10, 20, 30, 0});            // B, G, R, fully transparent
    // The footer is a 4-byte extension-area offset and a 4-byte developer-area offset, followed by
    // the 18-byte signature with its trailing zero. The whole file is 18 + 4 + 26 = 48 bytes, so
    // an extension area starting at byte 18 would overlap the pixel and footer bytes and run past
    // the end.
    file.insert(file.end(), {18, 0, 0, 0, 0, 0, 0, 0});  // extension area at 18, no developer area
    const std::string signature = "TRUEVISION-XFILE.";
    file.insert(file.end(), signature.begin(), signature.end());
    file.push_back(0);
    ScratchFolder folder;
    const std::string path = folder.File("footer.tga");
    codec_test::WriteBytes(path, file);
    // The fully transparent pixel laid over white comes out white, which shows the descriptor's 8
    // alpha bits were still applied.
    EXPECT_EQ(codec_test::PixelAt(*LoadImageFile(path, TrueColorLoad()), 0, 0), 0xFFFFFFu);
}

TEST(TgaHeader, ThePlausibilityCheckTakesOnlyReadableLayouts) {
    // matches() sees only these leading bytes, as it would when choosing a codec for a file.
    const auto matches = [](const std::vector<std::uint8_t>& head) {
        return codecs::TgaCodec().matches(head);
    };
    // Readable headers: run-length true colour, colour-mapped with 15-bit map entries, and 16-bit
    // run-length grey (type 11).
    EXPECT_TRUE(matches(Header(10, 0, 0, 4, 4, 24)));
    EXPECT_TRUE(matches(Header(1, 16, 15, 4, 4, 8)));
    EXPECT_TRUE(matches(Header(11, 0, 0, 4, 4, 16)));
    const std::string text = "Plain text, not a picture.";
    // Text bytes read as a header give implausible fields, so text must not be taken for a TGA.
    EXPECT_FALSE(matches(std::vector<std::uint8_t>(text.begin(), text.end())));
    EXPECT_FALSE(matches(Header(4, 0, 0, 4, 4, 24))) << "image type 4";
    EXPECT_FALSE(matches(Header(2, 0, 0, 4, 4, 13))) << "13-bit pixels";
    EXPECT_FALSE(matches(Header(1, 0, 0, 4, 4, 8))) << "colour-mapped without a map";
    EXPECT_FALSE(matches(Header(1, 16, 8, 4, 4, 8))) << "8-bit map entries";
    EXPECT_FALSE(matches(Header(2, 0, 0, 0, 4, 24))) << "no width";
    std::vector<std::uint8_t> interleaved = Header(2, 0, 0, 4, 4, 24);
    // In the descriptor byte, bits 6–7 are the TGA interleaving field, and 0x40 sets bit 6.
    interleaved[17] = 0x40;
    EXPECT_FALSE(matches(interleaved)) << "interleaving bits";
}

class TgaHostileTest : public ::testing::TestWithParam<HostileCase> {};

// Each case pairs bytes written under a .tga name with text that the refusal is expected to
// contain.
TEST_P(TgaHostileTest, IsRefusedWithTheFault) {
    EXPECT_TRUE(codec_test::HostileFileRefused(GetParam(), ".tga"));
}

// Worked cases: 0x83 is a run of 4 pixels followed by 0x8F, a run of 16 with no pixel bytes, while
// a 4 x 4 picture needs 16 pixels. Raw 4 x 4 data at 24 bits needs 48 bytes but has 6. A
// 65535-square picture holds one 128-pixel run. Index 5 falls outside a 2-entry map.
INSTANTIATE_TEST_SUITE_P(
    Files, TgaHostileTest,
    ::testing::Values(
        HostileCase{"run-length data cut short",
                    Concatenated(Header(10, 0, 0, 4, 4, 24), {0x83, 1, 2, 3, 0x8F}),
                    "ends before the last pixel"},
        HostileCase{"raw pixels cut short", Concatenated(Header(2, 0, 0, 4, 4, 24), {1, 2, 3, 4, 5, 6}),
                    "too short for a picture of 4 x 4"},
        HostileCase{"size beyond the run-length data",
                    Concatenated(Header(10, 0, 0, 65535, 65535, 24), {0xFF, 1, 2, 3}),
                    "too short for a picture of 65535 x 65535"},
        HostileCase{"colour map beyond the file", Concatenated(Header(1, 256, 24, 2, 2, 8), {1, 2, 3}),
                    "ends inside its colour map"},
        HostileCase{"index outside the colour map",
                    Concatenated(Header(1, 2, 24, 2, 1, 8), {0, 0, 0, 9, 9, 9, 1, 5}),
                    "colour index 5 lies outside the colour map"},
        HostileCase{"colour-mapped without a map", Concatenated(Header(1, 0, 0, 2, 1, 8), {0, 0}),
                    "has no colour map"},
        HostileCase{"8-bit map entries", Concatenated(Header(1, 2, 8, 2, 1, 8), {0, 255, 0, 1}),
                    "Colour-map entries of 8 bits"},
        HostileCase{"unknown image type", Concatenated(Header(4, 0, 0, 2, 1, 24), {0, 0, 0, 0, 0, 0}),
                    "image type 4 is not supported"},
        HostileCase{"no height", Concatenated(Header(2, 0, 0, 2, 0, 24), {0, 0, 0}), "size 2 x 0"},
        HostileCase{"header cut short", {0, 0, 2, 0, 0, 0, 0, 0, 0, 0}, "shorter than a TGA header"}));

}  // namespace
}  // namespace pixmerge
