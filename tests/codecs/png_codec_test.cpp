// PNG: exact round trips at each save depth, interlaced or not, with the header
// and palette Pillow reads; PngSuite files (transparency over white) against
// Pillow; damaged and lying files.

#include "codec_test_support.h"
#include "written_file_checks.h"

#include "codecs/image_file.h"
#include "tests/support/test_data.h"

#include <gtest/gtest.h>

namespace pixmerge {
namespace {

using codec_test::DecodeWithPillow;
using codec_test::kPillowPython;
using codec_test::LargestDifference;
using codec_test::ReadBytes;
using codec_test::ReducedForSave;
using codec_test::RefusedWithFault;
using codec_test::RunProgram;
using codec_test::SamePixels;
using codec_test::TestPicture;
using codec_test::TrueColorLoad;
using codec_test::WriteBytes;
using test::ScratchFolder;
using testing_support::kTestData;

// Offsets in the file of the header's fields.
constexpr std::size_t kWidthAt = 16, kHeightAt = 20, kBitDepthAt = 24, kColorTypeAt = 25, kInterlaceAt = 28,
                      kHeaderCrcAt = 29;

// ---- Saving -----------------------------------------------------------------------

struct SaveCase {
    const char* name;
    TSaveResolution resolution;
    bool interlaced;
    // The expected IHDR fields and the number of palette entries Pillow should report; 0 for RGB,
    // which has no palette.
    int colorType;  // 2 RGB, 3 palette
    int bitDepth;
    int paletteEntries;
};

void PrintTo(const SaveCase& c, std::ostream* out) {
    *out << c.name;
}

class PngSave : public testing::TestWithParam<SaveCase> {};

// Checks the round trip through our reader, the IHDR fields, Pillow's decode, and Pillow's view of
// the palette and interlacing.
TEST_P(PngSave, KeepsTheReducedPictureExactly) {
    const SaveCase& c = GetParam();
    ScratchFolder folder;
    const std::unique_ptr<TBitmap> picture = TestPicture();
    TSaveOptions options;
    options.writeRes = c.resolution;
    options.pngInterlaced = c.interlaced;
    const std::string path = folder.File("saved.png");
    SaveImageFile(path, TImageFileFormat::Png, *picture, options);
    // The reference is the picture as reduced for this depth, so the comparisons must be exact
    // even at 1 bit.
    const std::unique_ptr<TBitmap> expected = ReducedForSave(*picture, TImageFileFormat::Png, c.resolution);

    EXPECT_TRUE(SamePixels(*expected, *LoadImageFile(path, TrueColorLoad())));
    const std::vector<std::uint8_t> file = ReadBytes(path);
    // The interlace byte is the last field read, at offset 28, so the file must be longer than
    // that.
    ASSERT_GT(file.size(), kInterlaceAt);
    EXPECT_EQ(file[kBitDepthAt], c.bitDepth);
    EXPECT_EQ(file[kColorTypeAt], c.colorType);
    EXPECT_EQ(file[kInterlaceAt], c.interlaced ? 1 : 0);

    const codec_test::PillowDecode pillow = DecodeWithPillow(path, folder);
    EXPECT_EQ(pillow.description, c.colorType == 3 ? "PNG P 37 23" : "PNG RGB 37 23");
    ASSERT_TRUE(pillow.picture) << pillow.description;
    EXPECT_TRUE(SamePixels(*expected, *pillow.picture));
    // getpalette gives three values per entry, or None, which counts as 0; the interlace key is
    // absent for non-interlaced files, so 0 is printed.
    const codec_test::ProgramResult info =
        RunProgram({kPillowPython, "-c",
                    "import sys\nfrom PIL import Image\nimage = Image.open(sys.argv[1])\n"
                    "print(len(image.getpalette() or []) // 3, image.info.get('interlace', 0))",
                    path});
    // For example, 16 colours without interlacing must print "16 0".
    EXPECT_EQ(info.output, std::to_string(c.paletteEntries) + " " + (c.interlaced ? "1" : "0") + "\n");
}

// Grey is saved as an 8-bit, 256-entry palette rather than a grey colour type, and VGA colours
// share the 16-colour layout.
INSTANTIATE_TEST_SUITE_P(
    Resolutions, PngSave,
    testing::Values(SaveCase{"true colour", TSaveResolution::sColorTrue, false, 2, 8, 0},
                    SaveCase{"true colour interlaced", TSaveResolution::sColorTrue, true, 2, 8, 0},
                    SaveCase{"256 colours", TSaveResolution::sColor256, false, 3, 8, 256},
                    SaveCase{"256 colours interlaced", TSaveResolution::sColor256, true, 3, 8, 256},
                    SaveCase{"16 colours", TSaveResolution::sColor16, false, 3, 4, 16},
                    SaveCase{"VGA colours interlaced", TSaveResolution::sColorVga, true, 3, 4, 16},
                    SaveCase{"monochrome", TSaveResolution::sMonoChrome, false, 3, 1, 2},
                    SaveCase{"monochrome interlaced", TSaveResolution::sMonoChrome, true, 3, 1, 2},
                    SaveCase{"grey", TSaveResolution::sJpegGray, false, 3, 8, 256}));

// ---- PngSuite against Pillow -------------------------------------------------------------------

struct SuiteCase {
    const char* file;
    int tolerance;  // Pillow keeps the high byte of 16-bit samples, where we round
};

void PrintTo(const SuiteCase& c, std::ostream* out) {
    *out << c.file;
}

class PngSuite : public testing::TestWithParam<SuiteCase> {};

// The sizes must match before LargestDifference compares the two pictures pixel by pixel against
// the case's tolerance.
TEST_P(PngSuite, DecodesAsPillowDoesWithTransparencyOverWhite) {
    SKIP_WITHOUT_TEST_DATA();
    ScratchFolder folder;
    const std::string path = (kTestData / "png/pngsuite" / GetParam().file).string();
    const codec_test::PillowDecode pillow = DecodeWithPillow(path, folder, true);
    ASSERT_TRUE(pillow.picture) << pillow.description;
    const std::unique_ptr<TBitmap> loaded = LoadImageFile(path, TrueColorLoad());
    ASSERT_EQ(loaded->Width(), pillow.picture->Width());
    ASSERT_EQ(loaded->Height(), pillow.picture->Height());
    EXPECT_LE(LargestDifference(*pillow.picture, *loaded), GetParam().tolerance);
}

INSTANTIATE_TEST_SUITE_P(Files, PngSuite,
                         testing::Values(SuiteCase{"basi0g01.png", 0},  // grey, 1 bit, interlaced
                                         SuiteCase{"basn0g04.png", 0},  // grey, 4 bits
                                         SuiteCase{"basn3p02.png", 0},  // palette, 2 bits
                                         SuiteCase{"basi3p08.png", 0},  // palette, interlaced
                                         SuiteCase{"basi2c16.png", 1},  // RGB, 16 bits, interlaced
                                         SuiteCase{"basn6a08.png", 0},  // RGBA
                                         SuiteCase{"basi6a08.png", 0},  // RGBA, interlaced
                                         SuiteCase{"basn4a08.png", 0},  // grey + alpha
                                         SuiteCase{"basn6a16.png", 1},  // RGBA, 16 bits
                                         SuiteCase{"tbbn0g04.png", 0},  // grey with tRNS
                                         SuiteCase{"tbrn2c08.png", 0},  // RGB with tRNS
                                         SuiteCase{"tbbn3p08.png", 0},  // palette with tRNS
                                         SuiteCase{"tp1n3p08.png", 0}));

// ---- Damaged and lying files -------------------------------------------------------------------

struct DamagedCase {
    const char* file;
    const char* fault;  // part of the message
};

void PrintTo(const DamagedCase& c, std::ostream* out) {
    *out << c.file;
}

class PngDamaged : public testing::TestWithParam<DamagedCase> {};

// Two checks on the same refusal: the message must contain the fault text and also the file's
// path.
TEST_P(PngDamaged, FailsNamingFileAndFault) {
    SKIP_WITHOUT_TEST_DATA();
    const std::string path = (kTestData / "png/pngsuite" / GetParam().file).string();
    // The message names the fault and the file.
    EXPECT_TRUE(RefusedWithFault(path, GetParam().fault));
    EXPECT_TRUE(RefusedWithFault(path, path));
}

INSTANTIATE_TEST_SUITE_P(Files, PngDamaged,
                         testing::Values(DamagedCase{"xcsn0g01.png", "IDAT: CRC error"},
                                         DamagedCase{"xd3n2c08.png", "Invalid IHDR data"},
                                         DamagedCase{"xc9n2c08.png", "Invalid IHDR data"},
                                         DamagedCase{"xdtn0g01.png", "IEND: out of place"},
                                         DamagedCase{"xs1n0g01.png", "Not a PNG file"},
                                         DamagedCase{"xlfn0g04.png", "corrupted by ASCII conversion"}));

// The bit-by-bit CRC-32 that PNG uses. 0u - (crc & 1) is all ones when the low bit is set and zero
// otherwise, so the polynomial is applied only on a 1 bit. The register starts at all ones and is
// inverted at the end.
std::uint32_t Crc32(const std::uint8_t* bytes, std::size_t size) {
    std::uint32_t crc = 0xFFFFFFFFu;
    for (std::size_t i = 0; i < size; ++i) {
        crc ^= bytes[i];
        for (int bit = 0; bit < 8; ++bit)
            crc = crc >> 1 ^ (0xEDB88320u & (0u - (crc & 1)));
    }
    return ~crc;
}

// Most significant byte first, as PNG stores its integers; 20000 = 0x4E20 gives 00 00 4E 20.
void PutBigEndian(std::vector<std::uint8_t>& file, std::size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i)
        file[at + std::size_t(i)] = std::uint8_t(value >> (24 - 8 * i));
}

TEST(PngRead, RefusesAHeaderClaimingMoreThanTheFileCanHold) {
    ScratchFolder folder;
    const std::string path = folder.File("lying.png");
    SaveImageFile(path, TImageFileFormat::Png, *TestPicture(), {TSaveResolution::sColorTrue});
    std::vector<std::uint8_t> file = ReadBytes(path);
    // 20000 x 20000 is within libpng's limits and this machine's memory; the CRC is made good.
    PutBigEndian(file, kWidthAt, 20000);
    PutBigEndian(file, kHeightAt, 20000);
    // The CRC covers the chunk type and data, from byte 12 after the 8-byte signature and 4-byte
    // length up to byte 29: "IHDR" plus 13 bytes. Without it, the read would stop at a CRC error
    // before the size check.
    PutBigEndian(file, kHeaderCrcAt, Crc32(&file[12], kHeaderCrcAt - 12));
    WriteBytes(path, file);
    EXPECT_TRUE(RefusedWithFault(path, "20000 x 20000 pixels, more than the file's"));
}

TEST(PngRead, RefusesAFileCutShort) {
    ScratchFolder folder;
    const std::string path = folder.File("cut.png");
    SaveImageFile(path, TImageFileFormat::Png, *TestPicture(), {TSaveResolution::sColorTrue});
    std::vector<std::uint8_t> file = ReadBytes(path);
    // Half of the file keeps the signature and IHDR intact but cuts into the image data, so the
    // error comes while reading pixels.
    file.resize(file.size() / 2);
    WriteBytes(path, file);
    EXPECT_TRUE(RefusedWithFault(path, "The file ends before the picture does."));
}

}  // namespace
}  // namespace pixmerge
