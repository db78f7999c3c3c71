// TIFF: round trips per compression and depth (tiffinfo names what we wrote,
// Pillow reads it back), pages added and chosen, orientation, third-party files
// against Pillow's decode, and broken files.

#include "codec_test_support.h"
#include "written_file_checks.h"

#include "codecs/color_depth.h"
#include "codecs/image_codec.h"
#include "codecs/image_file.h"
#include "codecs/orientation.h"
#include "engine/errors.h"
#include "tests/support/test_data.h"

#include <gtest/gtest.h>
#include <tiffio.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

namespace pixmerge {
namespace {

using codec_test::kPillowPython;
using codec_test::RefusedWithFault;
using codec_test::RunProgram;
using codec_test::TestPicture;
using test::ScratchFolder;
using testing_support::kTestData;

// TrueColorLoad with a page chosen; pages are counted from 0.
TLoadOptions TrueColorPage(int page = 0) {
    TLoadOptions options = codec_test::TrueColorLoad();
    options.tiffPage = page;
    return options;
}

// With append set, a save adds a page to an existing TIFF; without it, the save writes a new file
// in its place.
TSaveOptions SaveOptions(TTiffCompression compression, TSaveResolution resolution, bool append = false) {
    TSaveOptions options;
    options.tiffCompression = compression;
    options.writeRes = resolution;
    options.tiffAppend = append;
    return options;
}

std::string CorpusFile(const std::string& name) {
    return (kTestData / "tiff" / name).string();
}

// Pillow's reading of one page: what it says of the file, and the page's pixels
// as R,G,B bytes, alpha laid over white.
struct PillowPage {
    // Holds only the first line Pillow prints, or all of its output when it fails.
    std::string description;  // "width height mode pages", or Pillow's message when it fails
    // Empty when Pillow fails, which CloseToPillow then reports as a size mismatch.
    std::vector<std::uint8_t> rgb;
};

// Runs the script with argv[1] = file, argv[2] = page and argv[3] = the raw file to write.
// Pillow's printed line and the bytes it wrote together make up the result.
PillowPage ReadWithPillow(const std::string& path, int page, const ScratchFolder& folder) {
    // The script seeks the page, prints "width height mode pages" (n_frames, or 1 if Pillow has
    // none), composites any alpha band over white, and writes row-major R,G,B bytes.
    static const char* kScript =
        "import sys\n"
        "from PIL import Image\n"
        "image = Image.open(sys.argv[1])\n"
        "pages = getattr(image, 'n_frames', 1)\n"
        "image.seek(int(sys.argv[2]))\n"
        "print(image.size[0], image.size[1], image.mode, pages)\n"
        "if 'A' in image.getbands():\n"
        "    image = Image.alpha_composite(Image.new('RGBA', image.size, 'white'), image.convert('RGBA'))\n"
        "open(sys.argv[3], 'wb').write(image.convert('RGB').tobytes())\n";
    // All calls in one folder share this file, so each call overwrites the previous page's bytes.
    const std::string raw = folder.File("pillow.rgb");
    const codec_test::ProgramResult result =
        RunProgram({kPillowPython, "-c", kScript, path, std::to_string(page), raw});
    if (result.exitStatus != 0) return {result.output, {}};
    return {result.output.substr(0, result.output.find('\n')), codec_test::ReadBytes(raw)};
}

// The largest difference of any channel between our picture and Pillow's bytes.
::testing::AssertionResult CloseToPillow(const TBitmap& ours, const PillowPage& pillow, int tolerance) {
    // A byte count that differs from 3 x width x height catches both a Pillow failure (empty rgb)
    // and a different page size.
    if (pillow.rgb.size() != 3 * std::size_t(ours.Width()) * std::size_t(ours.Height()))
        return ::testing::AssertionFailure()
               << "Pillow: " << pillow.description << "; ours " << ours.Width() << " x " << ours.Height();
    int largest = 0;
    for (int y = 0; y < ours.Height(); ++y)
        for (int x = 0; x < ours.Width(); ++x)
            for (int c = 0; c < 3; ++c) {
                const int pillowValue =
                    pillow.rgb[3 * (std::size_t(y) * std::size_t(ours.Width()) + std::size_t(x)) +
                               std::size_t(c)];
                // Our scanline stores B,G,R, so channel c (R,G,B in Pillow's order) is read at 3x
                // + 2 - c. For example, red (c = 0) of pixel 5 is at byte 17. This indexing
                // assumes our picture is 3 bytes per pixel.
                largest = std::max(largest, std::abs(ours.ScanLine(y)[3 * x + 2 - c] - pillowValue));
            }
    if (largest > tolerance) return ::testing::AssertionFailure() << "channels differ by up to " << largest;
    return ::testing::AssertionSuccess();
}

// Only the printed text is returned; tiffinfo's exit status is not checked.
std::string TiffInfo(const std::string& path) {
    return RunProgram({"tiffinfo", path}).output;
}

// ---- Round trips -------------------------------------------------------------

struct RoundTripCase {
    // The save settings, what tiffinfo and Pillow must report for them, and the bits per sample
    // tiffinfo prints.
    const char* name;
    TTiffCompression compression;
    TSaveResolution resolution;
    const char* compressionScheme;  // as tiffinfo names the Compression tag
    const char* photometric;        // and the Photometric tag
    int bitsPerSample;
    const char* pillowMode;
};

void PrintTo(const RoundTripCase& c, std::ostream* os) {
    *os << c.name;
}

// These three compressions store only black and white, so Kept dithers any richer depth to black
// and white for them.
bool IsFax(TTiffCompression compression) {
    return compression == TTiffCompression::sCCITT || compression == TTiffCompression::sFAXCCITT3 ||
           compression == TTiffCompression::sFAXCCITT4;
}

// The picture a save must keep: reduced to the save depth, and for the fax
// compressions dithered to black and white when that depth has more colours.
std::unique_ptr<TBitmap> Kept(const TBitmap& picture, TTiffCompression compression,
                              TSaveResolution resolution) {
    // The colour reduction a TIFF save applies at this depth.
    const codecs::ColorReduction colors = codecs::SaveDepthFor(TImageFileFormat::Tiff, resolution).colors;
    auto reduced = std::make_unique<TBitmap>(), blackWhite = std::make_unique<TBitmap>();
    codecs::ReduceColors(picture, colors, false, *reduced);
    // The first reduction is returned as it is when the compression is not a fax one, or when the
    // depth is already black and white.
    if (!IsFax(compression) || colors == codecs::ColorReduction::BlackWhite) return reduced;
    // The second reduction, with true as its third argument unlike the first call, takes the
    // reduced picture down to black and white as a fax save stores it.
    codecs::ReduceColors(*reduced, codecs::ColorReduction::BlackWhite, true, *blackWhite);
    return blackWhite;
}

class TiffRoundTripTest : public ::testing::TestWithParam<RoundTripCase> {};

TEST_P(TiffRoundTripTest, ReadsBackWhatItWroteWithTheTagsAsked) {
    const RoundTripCase& c = GetParam();
    ScratchFolder folder;
    const std::string path = folder.File("picture.tif");
    // Tall enough for several strips at 24 bits, odd width for row padding.
    const auto picture = TestPicture(101, 700);
    SaveImageFile(path, TImageFileFormat::Tiff, *picture, SaveOptions(c.compression, c.resolution));
    const auto kept = Kept(*picture, c.compression, c.resolution);
    // The file is compared with Kept's result, so loss caused by the save depth is expected rather
    // than reported.
    EXPECT_TRUE(codec_test::SamePixels(*kept, *LoadImageFile(path, TrueColorPage())));

    // When tiffinfo is missing, the tag and Pillow checks below are skipped.
    SKIP_WITHOUT_PROGRAM("tiffinfo");
    const std::string info = TiffInfo(path);
    // The trailing "\n" makes the value match whole, so a scheme name is not matched as the start
    // of a longer line.
    EXPECT_NE(info.find(std::string("Compression Scheme: ") + c.compressionScheme + "\n"), std::string::npos)
        << info;
    EXPECT_NE(info.find(std::string("Photometric Interpretation: ") + c.photometric + "\n"),
              std::string::npos)
        << info;
    EXPECT_NE(info.find("Bits/Sample: " + std::to_string(c.bitsPerSample) + "\n"), std::string::npos) << info;
    // LZW of 8-bit samples uses the horizontal predictor; other pages have none.
    const bool predicted =
        c.compression == TTiffCompression::sLZW && std::string(c.photometric) == "RGB color";
    EXPECT_EQ(info.find("Predictor: horizontal differencing") != std::string::npos, predicted) << info;

    const PillowPage pillow = ReadWithPillow(path, 0, folder);
    // The 1 at the end is Pillow's page count: a save without append writes a single page.
    EXPECT_EQ(pillow.description, std::string("101 700 ") + c.pillowMode + " 1");
    // Tolerance 0, since both decoders must read the kept picture exactly.
    EXPECT_TRUE(CloseToPillow(*kept, pillow, 0));
}

using C = TTiffCompression;
using R = TSaveResolution;
// tiffinfo's wording for the palette photometric value.
const char* const kPalette = "palette color (RGB from colormap)";

// Every fax case, whatever its depth, must come out as 1-bit min-is-white; lzw_vga is written as a
// 4-bit palette and lzw_gray as an 8-bit palette rather than grey.
INSTANTIATE_TEST_SUITE_P(
    CompressionsAndDepths, TiffRoundTripTest,
    ::testing::Values(
        RoundTripCase{"none_1bit", C::sNONE, R::sMonoChrome, "None", "min-is-white", 1, "1"},
        RoundTripCase{"none_4bit", C::sNONE, R::sColor16, "None", kPalette, 4, "P"},
        RoundTripCase{"none_8bit", C::sNONE, R::sColor256, "None", kPalette, 8, "P"},
        RoundTripCase{"none_24bit", C::sNONE, R::sColorTrue, "None", "RGB color", 8, "RGB"},
        RoundTripCase{"lzw_1bit", C::sLZW, R::sMonoChrome, "LZW", "min-is-white", 1, "1"},
        RoundTripCase{"lzw_vga", C::sLZW, R::sColorVga, "LZW", kPalette, 4, "P"},
        RoundTripCase{"lzw_8bit", C::sLZW, R::sColor256, "LZW", kPalette, 8, "P"},
        RoundTripCase{"lzw_gray", C::sLZW, R::sJpegGray, "LZW", kPalette, 8, "P"},
        RoundTripCase{"lzw_24bit", C::sLZW, R::sColorTrue, "LZW", "RGB color", 8, "RGB"},
        RoundTripCase{"packbits_1bit", C::sPACKBITS, R::sMonoChrome, "PackBits", "min-is-white", 1, "1"},
        RoundTripCase{"packbits_4bit", C::sPACKBITS, R::sColor16, "PackBits", kPalette, 4, "P"},
        RoundTripCase{"packbits_24bit", C::sPACKBITS, R::sColorTrue, "PackBits", "RGB color", 8, "RGB"},
        RoundTripCase{"ccitt_rle_1bit", C::sCCITT, R::sMonoChrome, "CCITT RLE", "min-is-white", 1, "1"},
        RoundTripCase{"ccitt_rle_24bit", C::sCCITT, R::sColorTrue, "CCITT RLE", "min-is-white", 1, "1"},
        RoundTripCase{"group3_1bit", C::sFAXCCITT3, R::sMonoChrome, "CCITT Group 3", "min-is-white", 1, "1"},
        RoundTripCase{"group3_8bit", C::sFAXCCITT3, R::sColor256, "CCITT Group 3", "min-is-white", 1, "1"},
        RoundTripCase{"group4_1bit", C::sFAXCCITT4, R::sMonoChrome, "CCITT Group 4", "min-is-white", 1, "1"},
        RoundTripCase{"group4_24bit", C::sFAXCCITT4, R::sColorTrue, "CCITT Group 4", "min-is-white", 1, "1"}),
    [](const auto& info) { return std::string(info.param.name); });

// A 1-bit picture of two colours other than black and white keeps them in a palette.
TEST(TiffWrite, TwoColorsOtherThanBlackAndWhiteMakeAOneBitPalette) {
    // A 13 x 5 picture in a 1-bit format with a two-entry colour table.
    ScratchFolder folder;
    const std::string path = folder.File("two.tif");
    TBitmap picture;
    picture.SetPixelFormat(TPixelFormat::pf1bit);
    const TRGBQuad colors[2] = {{200, 40, 10, 0}, {20, 220, 250, 0}};
    picture.SetColorTable(colors, 2);
    picture.SetSize(13, 5);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 13; ++x)
            codec_test::SetPixel(picture, x, y, (x + y) % 3 ? 0x0A28C8 : 0xFADC14);
    TSaveOptions options = SaveOptions(C::sLZW, R::sColorTrue);
    std::stringstream bytes;
    // The codec is called directly with a depth built here, so the true-colour writeRes in the
    // options does not choose the depth.
    codecs::TiffCodec().write(picture, {options, {codecs::ColorReduction::BlackWhite, 1, false}}, bytes);
    const std::string written = bytes.str();
    // The stream's bytes are written to a file so that LoadImageFile and tiffinfo can read them.
    codec_test::WriteBytes(path, {written.begin(), written.end()});

    // Pixels are compared with the original picture, so both colours must survive rather than
    // being turned into black and white.
    EXPECT_TRUE(codec_test::SamePixels(picture, *LoadImageFile(path, TrueColorPage())));
    SKIP_WITHOUT_PROGRAM("tiffinfo");
    const std::string info = TiffInfo(path);
    EXPECT_NE(info.find(std::string("Photometric Interpretation: ") + kPalette), std::string::npos) << info;
    EXPECT_NE(info.find("Bits/Sample: 1\n"), std::string::npos) << info;
}

// ---- The files written --------------------------------------------------------

// A page's tags as libtiff reads them.
struct PageTags {
    // Unset fields stay 0 when libtiff has no value, and planarConfig starts at contiguous.
    std::uint32_t width = 0, height = 0, rowsPerStrip = 0;
    std::uint16_t bitsPerSample = 0, samplesPerPixel = 0, photometric = 0, compression = 0, predictor = 0,
                  planarConfig = PLANARCONFIG_CONTIG;
    // The defaulted == compares every field, which lets whole page lists be compared with
    // EXPECT_EQ.
    bool operator==(const PageTags&) const = default;
};

void PrintTo(const PageTags& t, std::ostream* os) {
    *os << t.width << " x " << t.height << ", " << t.rowsPerStrip << " rows a strip, " << t.bitsPerSample
        << " bits x " << t.samplesPerPixel << ", photometric " << t.photometric << ", compression "
        << t.compression << ", predictor " << t.predictor << ", planar " << t.planarConfig;
}

// Each page's tags as stored (libtiff's reading does not cut a single strip into smaller ones); none when
// libtiff cannot open the file.
std::vector<PageTags> ReadTags(const std::string& path) {
    // Holds one entry per directory that libtiff reads.
    std::vector<PageTags> pages;
    // TIFFClose runs on every return path through the unique_ptr deleter.
    const std::unique_ptr<TIFF, void (*)(TIFF*)> tif(TIFFOpen(path.c_str(), "rc"), TIFFClose);
    // An unopenable file gives an empty list, which then fails the comparison against the expected
    // pages.
    if (!tif) return pages;
    do {
        PageTags& page = pages.emplace_back();
        TIFFGetField(tif.get(), TIFFTAG_IMAGEWIDTH, &page.width);
        TIFFGetField(tif.get(), TIFFTAG_IMAGELENGTH, &page.height);
        // The Defaulted calls fill in the TIFF default when a tag is absent; width, height and
        // photometric have none and stay 0 if missing.
        TIFFGetFieldDefaulted(tif.get(), TIFFTAG_ROWSPERSTRIP, &page.rowsPerStrip);
        TIFFGetFieldDefaulted(tif.get(), TIFFTAG_BITSPERSAMPLE, &page.bitsPerSample);
        TIFFGetFieldDefaulted(tif.get(), TIFFTAG_SAMPLESPERPIXEL, &page.samplesPerPixel);
        TIFFGetField(tif.get(), TIFFTAG_PHOTOMETRIC, &page.photometric);
        TIFFGetFieldDefaulted(tif.get(), TIFFTAG_COMPRESSION, &page.compression);
        // Only the codecs that take a predictor know the tag.
        page.predictor = PREDICTOR_NONE;
        if (page.compression == COMPRESSION_LZW)
            TIFFGetFieldDefaulted(tif.get(), TIFFTAG_PREDICTOR, &page.predictor);
        TIFFGetFieldDefaulted(tif.get(), TIFFTAG_PLANARCONFIG, &page.planarConfig);
    } while (TIFFReadDirectory(tif.get()));
    return pages;
}

struct WrittenCase {
    const char* name;
    TTiffCompression compression;
    TSaveResolution resolution;
    // Every save uses append, so the first save creates the file and each later save adds a page.
    int pages;      // the picture saved this many times, each save adding a page
    PageTags tags;  // of every page
};

void PrintTo(const WrittenCase& c, std::ostream* os) {
    *os << c.name;
}

class TiffWrittenTest : public ::testing::TestWithParam<WrittenCase> {};

// What libtiff writes for us, read back: each page with the tags we set and the pixels
// the save keeps. (The bytes follow libtiff's version, so they are not held.)
TEST_P(TiffWrittenTest, HoldsThePictureWithTheTagsSet) {
    const WrittenCase& c = GetParam();
    ScratchFolder folder;
    const std::string path = folder.File("written.tif");
    // The saved picture takes its size from the expected tags, so width and height are given only
    // once per case.
    const auto picture = TestPicture(int(c.tags.width), int(c.tags.height));
    for (int page = 0; page < c.pages; ++page)
        SaveImageFile(path, TImageFileFormat::Tiff, *picture, SaveOptions(c.compression, c.resolution, true));

    // Every page must carry the same tags. Each rowsPerStrip is 65536 divided by the bytes in a
    // row, rounded down. For example, 37 x 3 = 111 bytes gives 590; 37 bytes gives 1771; 5 bytes
    // (37 bits) gives 13107; and 301 x 3 = 903 gives 72.
    EXPECT_EQ(ReadTags(path), std::vector<PageTags>(std::size_t(c.pages), c.tags));
    const auto kept = Kept(*picture, c.compression, c.resolution);
    // Each page must decode to the kept picture, which checks that adding a page leaves earlier
    // pages readable.
    for (int page = 0; page < c.pages; ++page)
        EXPECT_TRUE(codec_test::SamePixels(*kept, *LoadImageFile(path, TrueColorPage(page))))
            << "page " << page;
}

// Strips of about 64 KB: as many rows as fit, the whole page when it is smaller.
// clang-format off
const WrittenCase kWrittenCases[] = {
    {"none_24bit", C::sNONE, R::sColorTrue, 1,
     {37, 23, 590, 8, 3, PHOTOMETRIC_RGB, COMPRESSION_NONE, PREDICTOR_NONE}},
    {"lzw_24bit", C::sLZW, R::sColorTrue, 1,
     {37, 23, 590, 8, 3, PHOTOMETRIC_RGB, COMPRESSION_LZW, PREDICTOR_HORIZONTAL}},
    {"packbits_8bit", C::sPACKBITS, R::sColor256, 1,
     {37, 23, 1771, 8, 1, PHOTOMETRIC_PALETTE, COMPRESSION_PACKBITS, PREDICTOR_NONE}},
    {"group4_1bit", C::sFAXCCITT4, R::sMonoChrome, 1,
     {37, 23, 13107, 1, 1, PHOTOMETRIC_MINISWHITE, COMPRESSION_CCITTFAX4, PREDICTOR_NONE}},
    {"lzw_second_page", C::sLZW, R::sColorTrue, 2,
     {37, 23, 590, 8, 3, PHOTOMETRIC_RGB, COMPRESSION_LZW, PREDICTOR_HORIZONTAL}},
    {"lzw_24bit_strips", C::sLZW, R::sColorTrue, 1,
     {301, 250, 72, 8, 3, PHOTOMETRIC_RGB, COMPRESSION_LZW, PREDICTOR_HORIZONTAL}},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Files, TiffWrittenTest, ::testing::ValuesIn(kWrittenCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Pages -------------------------------------------------------------------

TEST(TiffPages, AppendAddsAPageAndReplacingKeepsOne) {
    ScratchFolder folder;
    const std::string path = folder.File("pages.tif");
    // The two pictures differ in size, so each page can be told apart by its dimensions alone.
    const auto first = TestPicture(37, 23), second = TestPicture(20, 31);
    // The first save finds no file to add to.
    SaveImageFile(path, TImageFileFormat::Tiff, *first, SaveOptions(C::sNONE, R::sColorTrue, true));
    // The second page uses another compression in the same file.
    SaveImageFile(path, TImageFileFormat::Tiff, *second, SaveOptions(C::sLZW, R::sColorTrue, true));

    EXPECT_TRUE(codec_test::SamePixels(*first, *LoadImageFile(path, TrueColorPage(0))));
    EXPECT_TRUE(codec_test::SamePixels(*second, *LoadImageFile(path, TrueColorPage(1))));
    // Asking for a third page is refused, and the message names the page count.
    EXPECT_TRUE(RefusedWithFault(path, "has 2 pages", TrueColorPage(2)));
    // Pillow also sees two pages, and the second is 20 x 31.
    EXPECT_EQ(ReadWithPillow(path, 1, folder).description, "20 31 RGB 2");

    // A save without append writes the file afresh, leaving only one page.
    SaveImageFile(path, TImageFileFormat::Tiff, *second, SaveOptions(C::sLZW, R::sColorTrue, false));
    EXPECT_EQ(ReadWithPillow(path, 0, folder).description, "20 31 RGB 1");
}

// The existing file's byte order is kept; its pages are untouched.
TEST(TiffPages, AppendsToABigEndianFile) {
    SKIP_WITHOUT_TEST_DATA();
    ScratchFolder folder;
    const std::string path = folder.File("big-endian.tif");
    codec_test::WriteBytes(path,
                           codec_test::ReadBytes(CorpusFile("zigimg/be-sample-rgb24-single-strip.tiff")));
    const auto before = LoadImageFile(path, TrueColorPage(0));
    const auto added = TestPicture(37, 23);
    // This page is added at 256 colours with PackBits to a file whose first page is stored
    // differently.
    SaveImageFile(path, TImageFileFormat::Tiff, *added, SaveOptions(C::sPACKBITS, R::sColor256, true));

    EXPECT_TRUE(codec_test::SamePixels(*before, *LoadImageFile(path, TrueColorPage(0))));
    TBitmap reduced;
    // The expected second page is the added picture reduced to an optimised 256-colour palette.
    codecs::ReduceColors(*added, codecs::ColorReduction::Optimised256, false, reduced);
    EXPECT_TRUE(codec_test::SamePixels(reduced, *LoadImageFile(path, TrueColorPage(1))));
    // 'M' is the start of the big-endian "MM" header, so the existing file's byte order is kept.
    EXPECT_EQ(codec_test::ReadBytes(path)[0], 'M');
}

// A file that is not a TIFF is not replaced by a one-page file when a page is to be added.
TEST(TiffPages, AppendRefusesAFileThatIsNotATiff) {
    ScratchFolder folder;
    const std::string path = folder.File("other.tif");
    const std::vector<std::uint8_t> other = {'n', 'o', 't', ' ', 'a', ' ', 'T', 'I', 'F', 'F'};
    codec_test::WriteBytes(path, other);
    // Append mode must throw rather than write over a file it cannot read as a TIFF.
    EXPECT_THROW(SaveImageFile(path, TImageFileFormat::Tiff, *TestPicture(),
                               SaveOptions(C::sNONE, R::sColorTrue, true)),
                 EInvalidGraphic);
    // The file's bytes must be unchanged after the refusal.
    EXPECT_EQ(codec_test::ReadBytes(path), other);
}

// Every orientation turns the page upright; at 8 bits the picture is decoded in several bands.
struct OrientationCase {
    const char* name;
    TSaveResolution resolution;
    // The value written to TIFF tag 274 (Orientation).
    int orientation;
    bool flipped;   // top to bottom
    bool mirrored;  // left to right
};

void PrintTo(const OrientationCase& c, std::ostream* os) {
    *os << c.name;
}

// Builds the expected picture by moving each pixel (x, y) to its mirrored and/or flipped place.
// For example, with width 1100, mirroring sends x = 0 to 1099.
std::unique_ptr<TBitmap> Turned(const TBitmap& picture, bool flipped, bool mirrored) {
    auto turned = std::make_unique<TBitmap>();
    turned->SetPixelFormat(TPixelFormat::pf24bit);
    turned->SetSize(picture.Width(), picture.Height());
    for (int y = 0; y < picture.Height(); ++y)
        for (int x = 0; x < picture.Width(); ++x)
            codec_test::SetPixel(*turned, mirrored ? picture.Width() - 1 - x : x,
                                 flipped ? picture.Height() - 1 - y : y, codec_test::PixelAt(picture, x, y));
    return turned;
}

class TiffOrientationTest : public ::testing::TestWithParam<OrientationCase> {};

TEST_P(TiffOrientationTest, TurnsThePageUpright) {
    // The orientation is set with tiffset after saving, so the test is skipped without it.
    SKIP_WITHOUT_PROGRAM("tiffset");
    const OrientationCase& c = GetParam();
    ScratchFolder folder;
    const std::string path = folder.File("turned.tif");
    // The picture is 1100 x 1000 so that the 8-bit case is decoded in several bands.
    SaveImageFile(path, TImageFileFormat::Tiff, *TestPicture(1100, 1000), SaveOptions(C::sLZW, c.resolution));
    // The load before the tag is set gives the picture as stored, which the expected result is
    // built from.
    const auto stored = LoadImageFile(path, TrueColorPage());
    // Tag 274 is set in place, so the stored pixels stay the same and only the reading changes.
    ASSERT_EQ(RunProgram({"tiffset", "-s", "274", std::to_string(c.orientation), path}).exitStatus, 0);
    TBitmap transposed;
    // Values 5–8 swap the axes, so their expected picture comes from OrientPicture; flipped and
    // mirrored are not used for them.
    if (c.orientation >= 5) codecs::OrientPicture(*stored, c.orientation, transposed);
    EXPECT_TRUE(
        codec_test::SamePixels(c.orientation >= 5 ? transposed : *Turned(*stored, c.flipped, c.mirrored),
                               *LoadImageFile(path, TrueColorPage())));
}

// In the TIFF standard, 2 mirrors left to right, 3 does both, and 4 flips top to bottom, which
// matches each case's flags.
INSTANTIATE_TEST_SUITE_P(
    Orientations, TiffOrientationTest,
    ::testing::Values(OrientationCase{"rgb_bottom_right", R::sColorTrue, 3, true, true},
                      OrientationCase{"rgb_top_right", R::sColorTrue, 2, false, true},
                      OrientationCase{"palette_bottom_left", R::sColor256, 4, true, false},
                      OrientationCase{"palette_bottom_right", R::sColor256, 3, true, true},
                      // transposed: as the JPEG reader turns them
                      OrientationCase{"rgb_left_bottom", R::sColorTrue, 8, false, false},
                      OrientationCase{"palette_right_top", R::sColor256, 6, false, false}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- Third-party files -------------------------------------------------------

struct CorpusCase {
    const char* file;  // in the corpus's tiff folder
    int page;
    int tolerance;  // 0 where both decode the same samples; JPEG and alpha round differently
};

void PrintTo(const CorpusCase& c, std::ostream* os) {
    *os << c.file << " page " << c.page;
}

class TiffCorpusTest : public ::testing::TestWithParam<CorpusCase> {};

TEST_P(TiffCorpusTest, DecodesAsPillowDoes) {
    SKIP_WITHOUT_TEST_DATA();
    const CorpusCase& c = GetParam();
    ScratchFolder folder;
    // The same page is decoded by us and by Pillow, then compared channel by channel within the
    // case's tolerance.
    const auto ours = LoadImageFile(CorpusFile(c.file), TrueColorPage(c.page));
    EXPECT_TRUE(CloseToPillow(*ours, ReadWithPillow(CorpusFile(c.file), c.page, folder), c.tolerance));
}

// multipage.tiff appears twice so that seeking past the first page is checked for two pages.
INSTANTIATE_TEST_SUITE_P(
    Files, TiffCorpusTest,
    ::testing::Values(CorpusCase{"libtiff/minisblack-1c-8b.tiff", 0, 0},    // grey, big-endian
                      CorpusCase{"libtiff/miniswhite-1c-1b.tiff", 0, 0},    // bilevel
                      CorpusCase{"libtiff/palette-1c-8b.tiff", 0, 0},       // 16-bit colour map
                      CorpusCase{"libtiff/rgb-3c-8b.tiff", 0, 0},           // RGB scanlines
                      CorpusCase{"libtiff/quad-tile.jpg.tiff", 0, 3},       // tiled JPEG, YCbCr
                      CorpusCase{"zigimg/sample-pal8-deflate.tiff", 0, 0},  // Deflate palette
                      CorpusCase{"zigimg/sample-rgba-lzw.tiff", 0, 1},      // alpha, predictor
                      CorpusCase{"zigimg/ccitt_rle.tiff", 0, 0},            // modified Huffman
                      CorpusCase{"pillow/copyleft.tiff", 0, 0},             // PackBits RGB
                      CorpusCase{"pillow/hopper_g4.tif", 0, 0},             // Group 4
                      CorpusCase{"pillow/hopper2I.tif", 0, 0},              // 2-bit min-is-white
                      CorpusCase{"pillow/hopper_bigtiff.tif", 0, 0},        // BigTIFF
                      CorpusCase{"pillow/multipage.tiff", 1, 0},            // pages of a 1-bit palette file
                      CorpusCase{"pillow/multipage.tiff", 2, 0},
                      CorpusCase{"pillow/total-pages-zero.tif", 2, 0},   // Group 3, third page
                      CorpusCase{"bmpsuite-data/pal1huff.tif", 0, 0}));  // stored bottom-up

// libtiff's CMYK conversion, as image-rs expects it of these files.
TEST(TiffCorpus, ConvertsCmykAsLibtiffDoes) {
    SKIP_WITHOUT_TEST_DATA();
    // Both files must decode their first pixel to an even grey with the value given here.
    EXPECT_EQ(codec_test::PixelAt(
                  *LoadImageFile(CorpusFile("image-rs/cmyk_u8_edge_case.tif"), TrueColorPage()), 0, 0),
              0xBEBEBEu);
    EXPECT_EQ(codec_test::PixelAt(
                  *LoadImageFile(CorpusFile("image-rs/cmyk_u8_trunc_case.tif"), TrueColorPage()), 0, 0),
              0x7E7E7Eu);
}

// 12-bit grey, which libtiff's RGBA conversion does not take: each sample scaled to 8 bits.
TEST(TiffCorpus, ScalesTwelveBitGrey) {
    SKIP_WITHOUT_TEST_DATA();
    ScratchFolder folder;
    const std::string path = CorpusFile("pillow/12bit.cropped.tif");
    const std::string raw = folder.File("samples.raw");
    // Pillow writes the samples in its own 16-bit form, unconverted, so the expected value comes
    // from the raw 12-bit samples.
    const char* const writeSamples =
        "import sys\nfrom PIL import Image\nopen(sys.argv[2], 'wb').write(Image.open(sys.argv[1]).tobytes())";
    const codec_test::ProgramResult result = RunProgram({kPillowPython, "-c", writeSamples, path, raw});
    ASSERT_EQ(result.exitStatus, 0) << result.output;
    const std::vector<std::uint8_t> samples = codec_test::ReadBytes(raw);  // 16-bit little-endian
    const auto ours = LoadImageFile(path, TrueColorPage());
    // Two bytes per pixel, so the sample count must match our decoded size before indexing.
    ASSERT_EQ(samples.size(), 2 * std::size_t(ours->Width()) * std::size_t(ours->Height()));
    for (int y = 0; y < ours->Height(); ++y)
        for (int x = 0; x < ours->Width(); ++x) {
            const std::size_t at = 2 * (std::size_t(y) * std::size_t(ours->Width()) + std::size_t(x));
            const int sample = samples[at] | samples[at + 1] << 8;
            // Scales 0–4095 to 0–255, rounding to nearest by adding about half the divisor. For
            // example, 2048 gives 524287 / 4095 = 128 and 4095 gives 255.
            const std::uint32_t grey = std::uint32_t((sample * 255 + 2047) / 4095);
            // Multiplying by 0x010101 copies the grey into all three channels, so 128 becomes
            // 0x808080. ASSERT stops at the first mismatch instead of reporting every pixel.
            ASSERT_EQ(codec_test::PixelAt(*ours, x, y), grey * 0x010101u) << x << ", " << y;
        }
}

// The EPS reader hands a DOS EPS's TIFF preview over as a part of the file's bytes.
TEST(TiffCodec, ReadsATiffInsideOtherBytes) {
    ScratchFolder folder;
    const std::string path = folder.File("inner.tif");
    const auto picture = TestPicture();
    SaveImageFile(path, TImageFileFormat::Tiff, *picture, SaveOptions(C::sLZW, R::sColorTrue));
    const std::vector<std::uint8_t> tiff = codec_test::ReadBytes(path);
    // 100 filler bytes of 0xEE come before and after the TIFF, so reading outside the span would
    // show up as wrong data.
    std::vector<std::uint8_t> bytes(100 + tiff.size() + 100, 0xEE);
    std::copy(tiff.begin(), tiff.end(), bytes.begin() + 100);
    TBitmap read;
    // The span starts at byte 100 and has exactly the TIFF's length, so the reader must take the
    // TIFF's internal offsets from the span's start.
    codecs::TiffCodec().read(codecs::Bytes(bytes).subspan(100, tiff.size()), {}, read);
    EXPECT_TRUE(codec_test::SamePixels(*picture, read));
}

TEST(TiffCodec, KnowsTiffByItsFirstBytes) {
    const auto matches = [](std::vector<std::uint8_t> head) { return codecs::TiffCodec().matches(head); };
    // "II" followed by 42 in little-endian, "MM" followed by 42 in big-endian, and 43 for BigTIFF
    // are accepted.
    EXPECT_TRUE(matches({'I', 'I', 42, 0}));
    EXPECT_TRUE(matches({'M', 'M', 0, 42}));
    EXPECT_TRUE(matches({'I', 'I', 43, 0}));  // BigTIFF
    // 42 in the wrong byte order for "II" is refused, and so is a head too short to hold the
    // version.
    EXPECT_FALSE(matches({'I', 'I', 0, 42}));
    EXPECT_FALSE(matches({'M', 'M', 0}));
}

// ---- Broken files --------------------------------------------------------------

struct BrokenCase {
    const char* file;
    // Text that the refusal's message must contain.
    const char* fault;  // part of the message
};

void PrintTo(const BrokenCase& c, std::ostream* os) {
    *os << c.file;
}

class TiffBrokenTest : public ::testing::TestWithParam<BrokenCase> {};

TEST_P(TiffBrokenTest, FailsNamingTheFault) {
    SKIP_WITHOUT_TEST_DATA();
    EXPECT_TRUE(RefusedWithFault(CorpusFile(GetParam().file), GetParam().fault));
}

INSTANTIATE_TEST_SUITE_P(
    Files, TiffBrokenTest,
    ::testing::Values(BrokenCase{"libtiff/test_ifd_loop_to_self.tif", "chain of pages is broken"},
                      BrokenCase{"libtiff/test_ifd_loop_to_first.tif", "chain of pages is broken"},
                      BrokenCase{"pillow/seek_too_large.tif", "directory"},
                      BrokenCase{"pillow/libtiff_segfault.tif", "too large to decode"},
                      BrokenCase{"pillow/crash-86214e58da443d2b80820cff9677a38a33dcbbca.tif",
                                 "beyond the end"}));

TEST(TiffBroken, FileCutShortFails) {
    ScratchFolder folder;
    const std::string path = folder.File("cut.tif");
    // A 101 x 700 uncompressed picture, so the file is large and cutting it in half removes a
    // substantial part.
    SaveImageFile(path, TImageFileFormat::Tiff, *TestPicture(101, 700), SaveOptions(C::sNONE, R::sColorTrue));
    const std::vector<std::uint8_t> bytes = codec_test::ReadBytes(path);
    TBitmap read;
    // Only the first half of the bytes is passed as the span, so the read must fail with
    // EInvalidGraphic rather than returning a partial picture.
    EXPECT_THROW(codecs::TiffCodec().read(codecs::Bytes(bytes).first(bytes.size() / 2), {}, read),
                 EInvalidGraphic);
}

}  // namespace
}  // namespace pixmerge
