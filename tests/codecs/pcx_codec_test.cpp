// PCX: round trips at each save depth, what Pillow and ImageMagick make of our
// files, corpus files against Pillow's decode, and hostile files.

#include "codec_test_support.h"
#include "written_file_checks.h"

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

// One save depth to check: the resolution asked for, the bits per pixel and plane count its header
// must show, the mode Pillow should report, and which outside reader's pixels to compare with.
struct DepthCase {
    const char* name;
    TSaveResolution resolution;
    int bitsPerPixel;
    int planes;
    const char* pillowMode;
    // Pillow misreads 1 bit x 4 planes when lines are padded, ImageMagick swaps black and white at 1 bit.
    bool pixelsByImageMagick;
};

// Lets gtest print a case by its name in test names and failure messages instead of dumping its
// bytes.
void PrintTo(const DepthCase& c, std::ostream* os) {
    *os << c.name;
}

class PcxDepthTest : public ::testing::TestWithParam<DepthCase> {};

// Saves the long-runs picture at the case's depth, checks the header fields that set the layout,
// then checks that our own reader gives back the picture as reduced for that depth.
TEST_P(PcxDepthTest, ReadsBackTheReducedPictureFromTheLayoutOfItsDepth) {
    const auto picture = codec_test::PictureWithLongRuns();
    const ScratchFolder folder;
    const std::string path =
        codec_test::SavedPicture(*picture, TImageFileFormat::Pcx, GetParam().resolution, folder);
    const std::vector<std::uint8_t> bytes = codec_test::ReadBytes(path);
    // The PCX header is 128 bytes; without this check the reads up to byte 67 could run past a
    // short file.
    ASSERT_GE(bytes.size(), 128u);
    EXPECT_EQ(bytes[1], 5);
    EXPECT_EQ(bytes[3], GetParam().bitsPerPixel);
    EXPECT_EQ(bytes[65], GetParam().planes);
    // Bytes per line is little-endian at 66 and 67, so bytes 0x14, 0x00 give 20.
    const int bytesPerLine = bytes[66] | bytes[67] << 8;
    EXPECT_EQ(bytesPerLine % 2, 0);
    // The picture is 150 pixels wide, so each plane's line needs 150 x bits per pixel bits. At 1
    // bit that is 19 bytes, padded to an even 20 (160 bits); at 8 bits it is 150 bytes.
    EXPECT_GE(bytesPerLine * 8, 150 * GetParam().bitsPerPixel);

    // The expected picture is the reduced one, since saving at 1 or 8 bits loses colours that a
    // comparison with the original would count as errors.
    const auto loaded = LoadImageFile(path, TrueColorLoad());
    EXPECT_TRUE(codec_test::SamePixels(
        *codec_test::ReducedForSave(*picture, TImageFileFormat::Pcx, GetParam().resolution), *loaded));
}

// Pillow's mode and size are checked at every depth, but the pixels come from whichever reader the
// case trusts.
TEST_P(PcxDepthTest, PillowAndImageMagickReadWhatWeWrite) {
    SKIP_WITHOUT_PROGRAM("convert");
    const auto picture = codec_test::PictureWithLongRuns();
    const ScratchFolder folder;
    const std::string path =
        codec_test::SavedPicture(*picture, TImageFileFormat::Pcx, GetParam().resolution, folder);
    codec_test::PillowDecode pillow = codec_test::DecodeWithPillow(path, folder);
    EXPECT_EQ(pillow.description, std::string("PCX ") + GetParam().pillowMode + " 150 23");
    // The Pillow picture is moved out only when ImageMagick is not used; it is not read again
    // after this.
    const auto decoded = GetParam().pixelsByImageMagick ? codec_test::DecodeWithImageMagick(path, folder)
                                                        : std::move(pillow.picture);
    // A null picture means the chosen reader failed to decode the file.
    ASSERT_TRUE(decoded);
    EXPECT_TRUE(codec_test::SamePixels(
        *codec_test::ReducedForSave(*picture, TImageFileFormat::Pcx, GetParam().resolution), *decoded));
}

// VGA and 16 colours share the 1 bit x 4 planes layout; 256 colours and 256 greys share 8 bits x 1
// plane and differ only in Pillow's mode.
INSTANTIATE_TEST_SUITE_P(
    Depths, PcxDepthTest,
    ::testing::Values(DepthCase{"black and white", TSaveResolution::sMonoChrome, 1, 1, "1", false},
                      DepthCase{"VGA colours", TSaveResolution::sColorVga, 1, 4, "P", true},
                      DepthCase{"16 colours", TSaveResolution::sColor16, 1, 4, "P", true},
                      DepthCase{"256 colours", TSaveResolution::sColor256, 8, 1, "P", false},
                      DepthCase{"256 greys", TSaveResolution::sJpegGray, 8, 1, "L", false},
                      DepthCase{"true colour", TSaveResolution::sColorTrue, 8, 3, "RGB", false}));

// A corpus file and the outside reader that serves as the reference for its pixels.
struct CorpusCase {
    const char* file;
    bool byImageMagick;  // the reader that decodes the file as it should be, else Pillow
};

void PrintTo(const CorpusCase& c, std::ostream* os) {
    *os << c.file;
}

class PcxCorpusTest : public ::testing::TestWithParam<CorpusCase> {};

TEST_P(PcxCorpusTest, DecodesAsAnIndependentReaderDoes) {
    SKIP_WITHOUT_TEST_DATA();
    const std::string path = (testing_support::kTestData / "pcx" / GetParam().file).string();
    ScratchFolder folder;
    // A null picture from either reader fails the assertion below rather than crashing.
    const auto expected = GetParam().byImageMagick
                              ? codec_test::DecodeWithImageMagick(path, folder)
                              : std::move(codec_test::DecodeWithPillow(path, folder).picture);
    ASSERT_TRUE(expected);
    EXPECT_TRUE(codec_test::SamePixels(*expected, *LoadImageFile(path, TrueColorLoad())));
}

// ImageMagick takes the odd header palette of test-bpp1.pcx as inverting black and white.
INSTANTIATE_TEST_SUITE_P(
    Files, PcxCorpusTest,
    ::testing::Values(CorpusCase{"zigimg/test-bpp1.pcx", false}, CorpusCase{"zigimg/test-bpp8.pcx", false},
                      CorpusCase{"zigimg/test-bpp24.pcx", false},
                      CorpusCase{"image-rs/256-palette.pcx", false}, CorpusCase{"image-rs/24bit.pcx", false},
                      CorpusCase{"pillow/pil184.pcx", false}, CorpusCase{"pillow/p_4_planes.pcx", true}));

// A header for a picture of width x height at bits x planes, run-length encoded.
std::vector<std::uint8_t> Header(int bitsPerPixel, int planes, int width, int height, int bytesPerLine) {
    // Header fields not set here stay zero, including the window's Xmin and Ymin at bytes 4 to 7,
    // so width and height come from Xmax and Ymax alone.
    std::vector<std::uint8_t> header(128, 0);
    // Byte 0 marks the file as PCX, byte 1 is version 5, and byte 2 selects run-length encoding.
    header[0] = 0x0A;
    header[1] = 5;
    header[2] = 1;
    header[3] = std::uint8_t(bitsPerPixel);
    // Xmax is width - 1, little-endian; a width of 60000 is stored as 59999 = 0xEA5F, giving 0x5F
    // then 0xEA.
    header[8] = std::uint8_t(width - 1);
    header[9] = std::uint8_t((width - 1) >> 8);
    header[10] = std::uint8_t(height - 1);
    header[11] = std::uint8_t((height - 1) >> 8);
    header[65] = std::uint8_t(planes);
    // Bytes per line is per plane, so a line of pixels takes planes x bytesPerLine bytes of
    // decoded data.
    header[66] = std::uint8_t(bytesPerLine);
    header[67] = std::uint8_t(bytesPerLine >> 8);
    return header;
}

// The header with its 16-colour palette set to the colours (0xRRGGBB).
std::vector<std::uint8_t> WithHeaderPalette(std::vector<std::uint8_t> header,
                                            std::vector<std::uint32_t> colors) {
    // Entry i starts at byte 16 + 3i as red, green, blue; 0x112233 at i = 1 fills bytes 19 to 21
    // with 0x11, 0x22, 0x33. The 16 entries end at byte 63, and nothing limits the size of colors.
    for (std::size_t i = 0; i < colors.size(); ++i)
        for (std::size_t channel = 0; channel < 3; ++channel)
            header[16 + 3 * i + channel] = std::uint8_t(colors[i] >> (16 - 8 * channel));
    return header;
}

// Layouts we read but do not write, made by hand.
struct LayoutCase {
    const char* name;
    std::vector<std::uint8_t> file;
    int width;
    // The expected colours, read by index: pixel i sits at x = i % width, y = i / width.
    std::vector<std::uint32_t> pixels;  // 0xRRGGBB, row after row
};

void PrintTo(const LayoutCase& c, std::ostream* os) {
    *os << c.name;
}

class PcxLayoutTest : public ::testing::TestWithParam<LayoutCase> {};

// Width and pixel count are asserted first, so the per-pixel loop cannot index outside the decoded
// picture.
TEST_P(PcxLayoutTest, DecodesThePixels) {
    const ScratchFolder folder;
    const std::string path = folder.File("layout.pcx");
    codec_test::WriteBytes(path, GetParam().file);
    const auto picture = LoadImageFile(path, TrueColorLoad());
    ASSERT_EQ(picture->Width(), GetParam().width);
    ASSERT_EQ(std::size_t(picture->Width() * picture->Height()), GetParam().pixels.size());
    for (std::size_t i = 0; i < GetParam().pixels.size(); ++i)
        EXPECT_EQ(codec_test::PixelAt(*picture, int(i) % GetParam().width, int(i) / GetParam().width),
                  GetParam().pixels[i])
            << "pixel " << i;
}

// Data bytes below 0xC0 are literal; 0xC4 is a run of 4 copies of the next byte. Thus 0xC4, 0x33
// fills both 2-byte lines. At 1 bit x 2 planes, plane 0's 0x80 and plane 1's 0x40 give indexes 1
// and 2. In 0x0F, bits are taken high first, giving four of index 0 then four of index 1. At 8
// bits x 4 planes, the first three planes give red, green and blue. Without an end palette, 0x80
// becomes grey 0x808080.
INSTANTIATE_TEST_SUITE_P(
    Layouts, PcxLayoutTest,
    ::testing::Values(
        LayoutCase{
            "4 bits x 1 plane",
            Concatenated(WithHeaderPalette(Header(4, 1, 4, 1, 2), {0x000000, 0xFF0000, 0x00FF00, 0x0000FF}),
                         {0x01, 0x23}),
            4,
            {0x000000, 0xFF0000, 0x00FF00, 0x0000FF}},
        LayoutCase{"1 bit x 2 planes",
                   Concatenated(WithHeaderPalette(Header(1, 2, 2, 1, 2), {0x000000, 0x112233, 0x445566}),
                                {0x80, 0x00, 0x40, 0x00}),
                   2,
                   {0x112233, 0x445566}},
        LayoutCase{"1 bit, white first in the header",
                   Concatenated(WithHeaderPalette(Header(1, 1, 8, 1, 2), {0xFFFFFF, 0x000000}), {0x0F, 0x00}),
                   8,
                   {0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0x000000, 0x000000, 0x000000, 0x000000}},
        LayoutCase{"8 bits x 4 planes, the fourth ignored",
                   Concatenated(Header(8, 4, 2, 1, 2), {0x10, 0x20, 0x30, 0x40, 0x50, 0x60, 0x99, 0x99}),
                   2,
                   {0x103050, 0x204060}},
        LayoutCase{"8 bits without a palette at the end: grey",
                   Concatenated(Header(8, 1, 2, 1, 2), {0x00, 0x80}),
                   2,
                   {0x000000, 0x808080}},
        LayoutCase{"a run from one line into the next",
                   Concatenated(Header(8, 1, 2, 2, 2), {0xC4, 0x33}),
                   2,
                   {0x333333, 0x333333, 0x333333, 0x333333}}));

class PcxHostileTest : public ::testing::TestWithParam<HostileCase> {};

// The file is written with a .pcx extension and must be refused with a message containing the
// case's fault text.
TEST_P(PcxHostileTest, IsRefusedWithTheFault) {
    EXPECT_TRUE(codec_test::HostileFileRefused(GetParam(), ".pcx"));
}

// The first case's run gives only the first line's 4 bytes, and the second's 0xC2 has no value
// byte after it. At 60000 x 60000 x 3 planes, 2 bytes of data cannot suffice. Sixteen pixels at 8
// bits need 16 bytes, not 2.
INSTANTIATE_TEST_SUITE_P(
    Files, PcxHostileTest,
    ::testing::Values(
        HostileCase{"run-length data cut after the first line",
                    Concatenated(Header(8, 1, 4, 2, 4), {0xC4, 0x10}), "ends before the last line"},
        HostileCase{"run cut before its value", Concatenated(Header(8, 1, 4, 1, 4), {0x01, 0x02, 0xC2}),
                    "ends before the last line"},
        HostileCase{"size beyond the data", Concatenated(Header(8, 3, 60000, 60000, 60000), {0xFF, 0x00}),
                    "too short for a picture of 60000 x 60000"},
        HostileCase{"lines too short for the width", Concatenated(Header(8, 1, 16, 1, 2), {0xD0, 0x00}),
                    "Lines of 2 bytes cannot hold 16 pixels"},
        HostileCase{"2 bits a pixel", Concatenated(Header(2, 1, 4, 1, 2), {0xC2, 0x00}), "2 bits x 1 planes"},
        HostileCase{"no run-length encoding",
                    [] {
                        std::vector<std::uint8_t> file = Header(8, 1, 2, 1, 2);
                        // Byte 2 is the encoding; 0 asks for unencoded data, which the reader
                        // refuses.
                        file[2] = 0;
                        return Concatenated(file, {0x01, 0x02});
                    }(),
                    "encoding 0 is not supported"},
        HostileCase{"header cut short",
                    [] {
                        std::vector<std::uint8_t> file = Header(8, 1, 2, 1, 2);
                        // Sixty bytes is short of the 128 a header needs.
                        file.resize(60);
                        return file;
                    }(),
                    "shorter than a PCX header"}));

}  // namespace
}  // namespace pixmerge
