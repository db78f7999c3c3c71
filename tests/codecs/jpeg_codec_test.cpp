// JPEG: round trips at each save depth, the options as the written files show
// them, EXIF orientation, the corpus's kinds of JPEG against Pillow, and damaged
// or lying files.

#include "codec_test_support.h"
#include "written_file_checks.h"

#include "codecs/image_file.h"
#include "tests/support/test_data.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace pixmerge {
namespace {

using codec_test::DecodeWithPillow;
using codec_test::kPillowPython;
using codec_test::LargestDifference;
using codec_test::PixelAt;
using codec_test::ReadBytes;
using codec_test::ReducedForSave;
using codec_test::RefusedWithFault;
using codec_test::RunProgram;
using codec_test::SetPixel;
using codec_test::TestPicture;
using codec_test::TrueColorLoad;
using codec_test::WriteBytes;
using test::ScratchFolder;
using testing_support::kTestData;

// The mean difference of all channels of all pixels (pictures of one size): a
// lossy round trip keeps it small, while a flip or swapped channels make it large.
double MeanDifference(const TBitmap& a, const TBitmap& b) {
    // Only the first 3 × Width bytes of each row are read, using a's size for both. So both
    // bitmaps must hold 3 bytes per pixel and b must be at least as large as a. Dividing by the
    // number of channel values gives an average per channel, from 0 to 255.
    double sum = 0;
    for (int y = 0; y < a.Height(); ++y)
        for (int i = 0; i < 3 * a.Width(); ++i)
            sum += std::abs(int(a.ScanLine(y)[i]) - int(b.ScanLine(y)[i]));
    return sum / (3.0 * a.Width() * a.Height());
}

// How close the test picture comes back at quality 95, on the whole: in grey, and
// in colour, where the blue that alternates pixel by pixel is more than the
// file's colour, stored at half resolution, can hold.
constexpr double kGrayTolerance = 2.0, kColorTolerance = 16.0;

// Each options set starts at true colour, so a test changes the depth only by setting writeRes
// itself. The default smoothing of 5 matches the writer's own default, as the out-of-range test
// shows.
TSaveOptions Quality(int quality, int smoothing = 5) {
    TSaveOptions options;
    options.writeRes = TSaveResolution::sColorTrue;
    options.jpegQuality = quality;
    options.jpegSmooth = smoothing;
    return options;
}

// Each call overwrites the same bytes.jpg, so repeated calls are fine as long as only the returned
// bytes are kept.
std::vector<std::uint8_t> JpegBytes(const TBitmap& picture, const TSaveOptions& options,
                                    const ScratchFolder& folder) {
    const std::string path = folder.File("bytes.jpg");
    SaveImageFile(path, TImageFileFormat::Jpeg, picture, options);
    return ReadBytes(path);
}

bool AllGrey(const TBitmap& picture) {
    for (int y = 0; y < picture.Height(); ++y)
        for (int x = 0; x < picture.Width(); ++x) {
            const std::uint32_t rgb = PixelAt(picture, x, y);
            // A pixel counts as grey when red (the bits from 16 up) and green (bits 8 to 15) both
            // equal blue (the low byte); one coloured pixel makes the whole picture not grey.
            if ((rgb >> 16) != (rgb & 0xFF) || ((rgb >> 8) & 0xFF) != (rgb & 0xFF)) return false;
        }
    return true;
}

// ---- Saving -----------------------------------------------------------------------

struct SaveCase {
    const char* name;
    TSaveResolution resolution;
    // True when the save depth must give a one-channel file, checked both in our pixels and in
    // Pillow's mode.
    bool gray;
};

void PrintTo(const SaveCase& c, std::ostream* out) {
    *out << c.name;
}

class JpegSave : public testing::TestWithParam<SaveCase> {};

// The reference is the picture reduced the way a save at this depth reduces it. The tolerance
// therefore measures only what JPEG loses, not what the reduction to 16 colours or to grey
// discards.
TEST_P(JpegSave, KeepsThePictureInColourOrGrey) {
    const SaveCase& c = GetParam();
    ScratchFolder folder;
    const std::unique_ptr<TBitmap> picture = TestPicture();
    TSaveOptions options = Quality(95);
    options.writeRes = c.resolution;
    const std::string path = folder.File("saved.jpg");
    SaveImageFile(path, TImageFileFormat::Jpeg, *picture, options);

    const std::unique_ptr<TBitmap> loaded = LoadImageFile(path, TrueColorLoad());
    ASSERT_EQ(loaded->Width(), picture->Width());
    ASSERT_EQ(loaded->Height(), picture->Height());
    EXPECT_LE(MeanDifference(*ReducedForSave(*picture, TImageFileFormat::Jpeg, c.resolution), *loaded),
              c.gray ? kGrayTolerance : kColorTolerance);
    EXPECT_EQ(AllGrey(*loaded), c.gray);
    // Pillow reports mode L for one channel and RGB for three, followed by the 37 × 23 size of the
    // default test picture.
    EXPECT_EQ(DecodeWithPillow(path, folder).description, c.gray ? "JPEG L 37 23" : "JPEG RGB 37 23");
}

INSTANTIATE_TEST_SUITE_P(Resolutions, JpegSave,
                         testing::Values(SaveCase{"true colour", TSaveResolution::sColorTrue, false},
                                         SaveCase{"256 colours", TSaveResolution::sColor256, false},
                                         SaveCase{"16 colours", TSaveResolution::sColor16, false},
                                         SaveCase{"VGA colours", TSaveResolution::sColorVga, false},
                                         SaveCase{"automatic", TSaveResolution::sAutoMatic, false},
                                         SaveCase{"monochrome", TSaveResolution::sMonoChrome, true},
                                         SaveCase{"grey", TSaveResolution::sJpegGray, true}));

struct QualityCase {
    int quality;
    int dcStep;  // the luminance table's first step: libjpeg's 16 scaled by the quality, within 1..255
};

void PrintTo(const QualityCase& c, std::ostream* out) {
    *out << "quality " << c.quality;
}

class JpegQuality : public testing::TestWithParam<QualityCase> {};

TEST_P(JpegQuality, SetsTheQuantisationPillowReads) {
    ScratchFolder folder;
    const std::string path = folder.File("quality.jpg");
    SaveImageFile(path, TImageFileFormat::Jpeg, *TestPicture(), Quality(GetParam().quality));
    // Pillow prints the first entry of table 0, the luminance table, which is its DC step; stoi
    // then ignores the trailing newline.
    const codec_test::ProgramResult pillow = RunProgram(
        {kPillowPython, "-c",
         "import sys\nfrom PIL import Image\nprint(Image.open(sys.argv[1]).quantization[0][0])", path});
    // A nonzero exit, with no Pillow or an unreadable file, fails here with Pillow's output
    // instead of in stoi.
    ASSERT_EQ(pillow.exitStatus, 0) << pillow.output;
    EXPECT_EQ(std::stoi(pillow.output), GetParam().dcStep);
}

// libjpeg scales a quality below 50 by 5000 / quality and from 50 by 200 − 2 × quality, then takes
// (16 × scale + 50) / 100 clamped to 1..255. Quality 1: scale 5000, step 800 clamped to 255; 25:
// scale 200, step 32; 90: scale 20, (320 + 50) / 100 = 3; 100: scale 0, raised to 1. Qualities 0
// and 101 give 32 because out-of-range values fall back to the default 25.
INSTANTIATE_TEST_SUITE_P(Qualities, JpegQuality,
                         testing::Values(QualityCase{1, 255}, QualityCase{25, 32}, QualityCase{50, 16},
                                         QualityCase{90, 3}, QualityCase{100, 1}, QualityCase{0, 32},
                                         QualityCase{101, 32}));

TEST(JpegOptions, HigherQualityGivesLargerFiles) {
    ScratchFolder folder;
    const std::unique_ptr<TBitmap> picture = TestPicture(200, 150);
    const std::size_t low = JpegBytes(*picture, Quality(10), folder).size();
    const std::size_t middle = JpegBytes(*picture, Quality(50), folder).size();
    // Sizes must rise strictly at both steps, from quality 10 to 50 and from 50 to 95.
    const std::size_t high = JpegBytes(*picture, Quality(95), folder).size();
    EXPECT_LT(low, middle);
    EXPECT_LT(middle, high);
}

TEST(JpegOptions, ValuesOutsideOneToHundredGiveTheDefaults) {
    ScratchFolder folder;
    const std::unique_ptr<TBitmap> picture = TestPicture(64, 48);
    const std::vector<std::uint8_t> defaults = JpegBytes(*picture, Quality(25, 5), folder);
    // Quality 0 with smoothing 0, and quality 101 with smoothing 255, must both give exactly the
    // bytes of quality 25 with smoothing 5. So every one of those out-of-range values is replaced
    // by its default, while smoothing 60 is in range and must change the file.
    EXPECT_EQ(JpegBytes(*picture, Quality(0, 0), folder), defaults);
    EXPECT_EQ(JpegBytes(*picture, Quality(101, 255), folder), defaults);
    EXPECT_NE(JpegBytes(*picture, Quality(25, 60), folder), defaults) << "smoothing shows in the file";
}

// ---- EXIF orientation -------------------------------------------------------------------

// 48 x 32 in flat 16 x 16 blocks (whole JPEG blocks, which keep their colours):
// a distinct colour in each corner, grey between.
constexpr std::uint32_t kTopLeft = 0xE02020, kTopRight = 0x20C040, kBottomLeft = 0x3040E0,
                        kBottomRight = 0xE0E040;

std::unique_ptr<TBitmap> CornerPicture() {
    // TestPicture only supplies a 48 × 32 bitmap here; every pixel is overwritten below.
    auto picture = TestPicture(48, 32);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 48; ++x) {
            // The corners are the 16 × 16 blocks at (0,0), (32,0), (0,16) and (32,16); the middle
            // column, x from 16 to 31, is grey in both rows.
            const bool left = x < 16, right = x >= 32, top = y < 16;
            const std::uint32_t rgb = left    ? (top ? kTopLeft : kBottomLeft)
                                      : right ? (top ? kTopRight : kBottomRight)
                                              : 0x808080;
            SetPixel(*picture, x, y, rgb);
        }
    return picture;
}

// How ExifSegment spoils the segment: the IFD offset points past its end, the TIFF data is cut
// inside the entry, or the byte-order mark is not valid.
enum class ExifDamage { None, IfdOutside, EntryCutShort, NoByteOrder };

// An APP1 segment whose first IFD has one entry: tag 0x0112 of the type with the value.
std::vector<std::uint8_t> ExifSegment(bool bigEndian, int type, std::uint32_t value, ExifDamage damage) {
    // put16 writes the high byte first in big-endian ("MM") order, and put32 writes the high 16
    // bits first too. So 8 becomes 00 00 00 08 in Motorola order and 08 00 00 00 in Intel order.
    std::vector<std::uint8_t> tiff;
    const auto put16 = [&](std::uint32_t v) {
        const std::uint8_t high = std::uint8_t(v >> 8), low = std::uint8_t(v);
        tiff.insert(tiff.end(), bigEndian ? std::initializer_list<std::uint8_t>{high, low}
                                          : std::initializer_list<std::uint8_t>{low, high});
    };
    const auto put32 = [&](std::uint32_t v) {
        put16(bigEndian ? v >> 16 : v & 0xFFFF);
        put16(bigEndian ? v & 0xFFFF : v >> 16);
    };
    // The TIFF data begins with the byte-order mark, then 42, then the first IFD's offset. An
    // offset of 8 points just past this 8-byte header, while 4000 lies far beyond the short
    // segment.
    tiff = {std::uint8_t(bigEndian ? 'M' : 'I'), std::uint8_t(bigEndian ? 'M' : 'I')};
    if (damage == ExifDamage::NoByteOrder) tiff = {'X', 'X'};
    put16(42);
    put32(damage == ExifDamage::IfdOutside ? 4000 : 8);
    put16(1);  // entries
    put16(0x0112);
    put16(std::uint32_t(type));
    put32(1);  // count
    // A SHORT value fills the first two bytes of the four-byte value field, padded with zero; the
    // other type here fills all four.
    if (type == 3) {
        put16(value);
        put16(0);
    } else {
        put32(value);
    }
    put32(0);  // no next IFD
    // The layout is entry count at 8, tag at 10, type at 12, value count at 14..17 and value at
    // 18. Cutting to 16 bytes ends inside the value count, so the reader must leave the picture as
    // stored.
    if (damage == ExifDamage::EntryCutShort) tiff.resize(16);
    // The APP1 marker, two length bytes filled in below, then "Exif" and two zero bytes ahead of
    // the TIFF data.
    std::vector<std::uint8_t> segment = {0xFF, 0xE1, 0, 0, 'E', 'x', 'i', 'f', 0, 0};
    segment.insert(segment.end(), tiff.begin(), tiff.end());
    // The JPEG segment length is big-endian and counts its own two bytes but not the marker, hence
    // size − 2.
    segment[2] = std::uint8_t((segment.size() - 2) >> 8);
    segment[3] = std::uint8_t(segment.size() - 2);
    return segment;
}

struct OrientationCase {
    const char* name;
    bool bigEndian;
    int type;  // 3: SHORT, as EXIF has it
    std::uint32_t value;
    ExifDamage damage;
    bool turned;  // width and height swap
    // The colours expected at the shown picture's top-left, top-right, bottom-left and
    // bottom-right, given as the stored corners they come from.
    std::uint32_t shownTopLeft, shownTopRight, shownBottomLeft, shownBottomRight;
};

void PrintTo(const OrientationCase& c, std::ostream* out) {
    *out << c.name;
}

class JpegOrientation : public testing::TestWithParam<OrientationCase> {};

TEST_P(JpegOrientation, ShowsThePictureAsTheExifSays) {
    const OrientationCase& c = GetParam();
    ScratchFolder folder;
    std::vector<std::uint8_t> file = JpegBytes(*CornerPicture(), Quality(95), folder);
    const std::vector<std::uint8_t> exif = ExifSegment(c.bigEndian, c.type, c.value, c.damage);
    // Offset 2 is just past the start-of-image marker, so the EXIF segment becomes the file's
    // first segment.
    file.insert(file.begin() + 2, exif.begin(), exif.end());  // after the start marker
    const std::string path = folder.File("oriented.jpg");
    WriteBytes(path, file);

    const std::unique_ptr<TBitmap> shown = LoadImageFile(path, TrueColorLoad());
    // Orientations 5 to 8 turn the picture a quarter, so the stored 48 × 32 picture is shown as 32
    // × 48.
    ASSERT_EQ(shown->Width(), c.turned ? 32 : 48);
    ASSERT_EQ(shown->Height(), c.turned ? 48 : 32);
    const int right = shown->Width() - 1, bottom = shown->Height() - 1;
    // Each channel may be off by up to 12 for JPEG loss. Any two corner colours differ by at least
    // 0x80 in some channel, so a corner mapped to the wrong place always fails.
    const auto near = [](std::uint32_t actual, std::uint32_t expected) {
        for (int shift : {0, 8, 16})
            if (std::abs(int(actual >> shift & 0xFF) - int(expected >> shift & 0xFF)) > 12) return false;
        return true;
    };
    EXPECT_PRED2(near, PixelAt(*shown, 0, 0), c.shownTopLeft);
    EXPECT_PRED2(near, PixelAt(*shown, right, 0), c.shownTopRight);
    EXPECT_PRED2(near, PixelAt(*shown, 0, bottom), c.shownBottomLeft);
    EXPECT_PRED2(near, PixelAt(*shown, right, bottom), c.shownBottomRight);
}

constexpr std::uint32_t TL = kTopLeft, TR = kTopRight, BL = kBottomLeft, BR = kBottomRight;
constexpr ExifDamage kSound = ExifDamage::None;

// Worked case 6: turning clockwise brings the stored bottom-left corner to the top-left and the
// stored top-left to the top-right, hence BL, TL, BR, TR. Value 9, the LONG type and every spoiled
// segment must leave the picture as stored rather than fail the load.
INSTANTIATE_TEST_SUITE_P(
    Values, JpegOrientation,
    testing::Values(
        OrientationCase{"1 as stored", false, 3, 1, kSound, false, TL, TR, BL, BR},
        OrientationCase{"2 mirrored", false, 3, 2, kSound, false, TR, TL, BR, BL},
        OrientationCase{"3 half turn", true, 3, 3, kSound, false, BR, BL, TR, TL},
        OrientationCase{"4 upside down", false, 3, 4, kSound, false, BL, BR, TL, TR},
        OrientationCase{"5 transposed", true, 3, 5, kSound, true, TL, BL, TR, BR},
        OrientationCase{"6 clockwise, Intel order", false, 3, 6, kSound, true, BL, TL, BR, TR},
        OrientationCase{"6 clockwise, Motorola order", true, 3, 6, kSound, true, BL, TL, BR, TR},
        OrientationCase{"7 transversed", false, 3, 7, kSound, true, BR, TR, BL, TL},
        OrientationCase{"8 anticlockwise", true, 3, 8, kSound, true, TR, BR, TL, BL},
        OrientationCase{"value 9 ignored", false, 3, 9, kSound, false, TL, TR, BL, BR},
        OrientationCase{"LONG type ignored", false, 4, 6, kSound, false, TL, TR, BL, BR},
        OrientationCase{"IFD outside the segment", false, 3, 6, ExifDamage::IfdOutside, false, TL, TR, BL,
                        BR},
        OrientationCase{"entry cut short", true, 3, 6, ExifDamage::EntryCutShort, false, TL, TR, BL, BR},
        OrientationCase{"no byte order", false, 3, 6, ExifDamage::NoByteOrder, false, TL, TR, BL, BR}));

// ---- The corpus against Pillow -------------------------------------------------------------

struct CorpusCase {
    const char* path;
    bool exifTurned;  // compare with Pillow's picture turned as its EXIF says
};

void PrintTo(const CorpusCase& c, std::ostream* out) {
    *out << c.path;
}

class JpegCorpus : public testing::TestWithParam<CorpusCase> {};

// Pillow decodes with the same libjpeg, so the pixels agree up to CMYK rounding.
TEST_P(JpegCorpus, DecodesAsPillowDoes) {
    // Skips the case when the test data folder is absent, instead of failing.
    SKIP_WITHOUT_TEST_DATA();
    const CorpusCase& c = GetParam();
    ScratchFolder folder;
    const std::string path = (kTestData / c.path).string();
    std::unique_ptr<TBitmap> expected;
    // For the orientation files, Pillow turns the picture itself and saves it as BMP, which our
    // own BMP reader then loads as the reference.
    if (c.exifTurned) {
        const std::string turned = folder.File("turned.bmp");
        const char* const turnAsExifSays =
            "import sys\nfrom PIL import Image, ImageOps\n"
            "ImageOps.exif_transpose(Image.open(sys.argv[1])).convert('RGB').save(sys.argv[2], 'BMP')";
        const codec_test::ProgramResult pillow =
            RunProgram({kPillowPython, "-c", turnAsExifSays, path, turned});
        ASSERT_EQ(pillow.exitStatus, 0) << pillow.output;
        expected = LoadImageFile(turned, TrueColorLoad());
    } else {
        expected = DecodeWithPillow(path, folder).picture;
        ASSERT_TRUE(expected);
    }
    // Sizes are checked first because LargestDifference compares pictures of one size.
    const std::unique_ptr<TBitmap> loaded = LoadImageFile(path, TrueColorLoad());
    ASSERT_EQ(loaded->Width(), expected->Width());
    ASSERT_EQ(loaded->Height(), expected->Height());
    EXPECT_LE(LargestDifference(*expected, *loaded), 1);
}

INSTANTIATE_TEST_SUITE_P(Files, JpegCorpus,
                         testing::Values(CorpusCase{"jpeg/libjpeg-turbo/testorig.jpg", false},
                                         CorpusCase{"jpeg/libjpeg-turbo/testimgari.jpg", false},
                                         CorpusCase{"jpeg/mozilla/jpg-progressive.jpg", false},
                                         CorpusCase{"jpeg/jpeg-decoder/non-interleaved-mcu.jpg", false},
                                         CorpusCase{"jpeg/zigimg/subsampling_410.jpg", false},
                                         CorpusCase{"jpeg/mozilla/jpg-gray.jpg", false},
                                         CorpusCase{"jpeg/mozilla/jpg-cmyk-2.jpg", false},      // Adobe CMYK
                                         CorpusCase{"jpeg/pillow/pil_sample_cmyk.jpg", false},  // Adobe YCCK
                                         CorpusCase{"jpeg/pillow/hopper_orientation_2.jpg", true},
                                         CorpusCase{"jpeg/pillow/hopper_orientation_3.jpg", true},
                                         CorpusCase{"jpeg/pillow/hopper_orientation_4.jpg", true},
                                         CorpusCase{"jpeg/pillow/hopper_orientation_5.jpg", true},
                                         CorpusCase{"jpeg/pillow/hopper_orientation_7.jpg", true},
                                         CorpusCase{"jpeg/pillow/hopper_orientation_8.jpg", true}));

// ---- Damaged and lying files -------------------------------------------------------------------

struct DamagedCase {
    const char* path;
    const char* fault;  // part of the message
};

void PrintTo(const DamagedCase& c, std::ostream* out) {
    *out << c.path;
}

class JpegDamaged : public testing::TestWithParam<DamagedCase> {};

TEST_P(JpegDamaged, FailsNamingFileAndFault) {
    SKIP_WITHOUT_TEST_DATA();
    const std::string path = (kTestData / GetParam().path).string();
    // The message names the fault and the file.
    EXPECT_TRUE(RefusedWithFault(path, GetParam().fault));
    // The path itself is passed as the expected fault text, so the message must also contain the
    // file's full path.
    EXPECT_TRUE(RefusedWithFault(path, path));
}

INSTANTIATE_TEST_SUITE_P(
    Files, JpegDamaged,
    testing::Values(DamagedCase{"jpeg/jpeg-decoder/missing-sos.jpg", "missing SOS marker"},
                    DamagedCase{"jpeg/jpeg-decoder/missing-sof.jpg", "contains no image"},
                    DamagedCase{"jpeg/jpeg-decoder/invalid-dimensions.jpg", "Empty JPEG image"},
                    DamagedCase{"jpeg/jpeg-decoder/derive-huffman-codes-overflow.jpg", "Bogus Huffman table"},
                    DamagedCase{"jpeg/jpeg-decoder/invalid-prediction-shift.jpg",
                                "Unsupported JPEG process"}));

// Where the frame header gives the height and the width.
std::size_t FrameSizeOffset(const std::vector<std::uint8_t>& file) {
    // Looks for the baseline frame marker FF C0; the height sits at i + 5, after two marker bytes,
    // two length bytes and one precision byte, with the width at i + 7. Zero means no frame was
    // found, and it cannot be a real offset since the search starts at 2.
    for (std::size_t i = 2; i + 9 < file.size(); ++i)
        if (file[i] == 0xFF && file[i + 1] == 0xC0) return i + 5;
    return 0;
}

TEST(JpegRead, RefusesAHeaderClaimingMoreThanTheFileCanHold) {
    ScratchFolder folder;
    std::vector<std::uint8_t> file = JpegBytes(*TestPicture(), Quality(95), folder);
    const std::size_t size = FrameSizeOffset(file);
    ASSERT_NE(size, 0u);
    // 20000 x 20000 is within libjpeg's limits and this machine's memory.
    for (std::size_t i : {size, size + 2}) {
        // 20000 is written big-endian: 20000 >> 8 = 78 and 20000 & 0xFF = 32, and 78 × 256 + 32 =
        // 20000. The same value goes into the height, then the width.
        file[i] = 20000 >> 8;
        file[i + 1] = 20000 & 0xFF;
    }
    const std::string path = folder.File("lying.jpg");
    WriteBytes(path, file);
    // The reader must refuse the file, naming the size its header claims, since the file's bytes
    // cannot hold 400 million pixels.
    EXPECT_TRUE(RefusedWithFault(path, "20000 x 20000 pixels, more than the file's"));
}

TEST(JpegRead, AFileCutShortKeepsTheRowsItHas) {
    ScratchFolder folder;
    const std::unique_ptr<TBitmap> picture = TestPicture(64, 64);
    std::vector<std::uint8_t> file = JpegBytes(*picture, Quality(95), folder);
    // Only 60% of the bytes are kept; the load must still succeed at the full 64 × 64 size.
    file.resize(file.size() * 6 / 10);
    const std::string path = folder.File("cut.jpg");
    WriteBytes(path, file);

    const std::unique_ptr<TBitmap> loaded = LoadImageFile(path, TrueColorLoad());
    ASSERT_EQ(loaded->Width(), 64);
    ASSERT_EQ(loaded->Height(), 64);
    // Only the top 16 rows are compared, which the kept bytes are expected to cover; Assign copies
    // each picture and SetHeight then crops the copy.
    TBitmap top, loadedTop;
    top.Assign(picture.get());
    top.SetHeight(16);
    loadedTop.Assign(loaded.get());
    loadedTop.SetHeight(16);
    EXPECT_LE(MeanDifference(top, loadedTop), kColorTolerance);
}

}  // namespace
}  // namespace pixmerge
