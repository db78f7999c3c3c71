// EPS: what we write and how Ghostscript renders it, corpus files, and the
// header reading (DOS sections, bounding boxes). Running Ghostscript is tested in
// eps_ghostscript_test.cpp.

#include "codec_test_support.h"
#include "written_file_checks.h"

#include "codecs/eps_header.h"
#include "codecs/image_file.h"
#include "engine/errors.h"
#include "tests/support/test_data.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <ostream>
#include <sstream>

namespace pixmerge {
namespace {

using codec_test::TrueColorLoad;
using test::ScratchFolder;

// imageCall is a piece of text that must appear in the written file.
struct WriteCase {
    const char* name;
    TSaveResolution resolution;
    const char* imageCall;  // how the PostScript draws the picture
};

void PrintTo(const WriteCase& c, std::ostream* os) {
    *os << c.name;
}

class EpsWriteTest : public ::testing::TestWithParam<WriteCase> {};

// The file is saved, and its structure comments are checked as text. If Ghostscript is installed,
// the file is also rendered and compared pixel for pixel with the picture reduced the way saving
// reduces it.
TEST_P(EpsWriteTest, WritesEpsThatGhostscriptRendersToThePicture) {
    ScratchFolder folder;
    const auto picture = codec_test::TestPicture();
    const std::string path =
        codec_test::SavedPicture(*picture, TImageFileFormat::Eps, GetParam().resolution, folder);
    const std::vector<std::uint8_t> bytes = codec_test::ReadBytes(path);
    const std::string text(bytes.begin(), bytes.end());
    // The bounding box 0 0 37 23 is TestPicture's 37 x 23 pixels taken as points.
    EXPECT_TRUE(text.starts_with("%!PS-Adobe-3.0 EPSF-3.0\n"));
    for (const char* comment : {"\n%%BoundingBox: 0 0 37 23\n", "\n%%HiResBoundingBox: 0 0 37 23\n",
                                "\n%%Creator: QEV Pixmerge\n", "\n%%Pages: 1\n", GetParam().imageCall})
        EXPECT_NE(text.find(comment), std::string::npos) << comment;
    EXPECT_TRUE(text.ends_with("\nshowpage\n%%Trailer\n%%EOF\n"));
    std::istringstream lines(text);
    // The structuring conventions allow no line longer than 255 characters.
    for (std::string line; std::getline(lines, line);)
        EXPECT_LE(line.size(), 255u);

    // Everything above needs no Ghostscript, so the text checks still run where it is missing.
    SKIP_WITHOUT_PROGRAM("gs");
    const auto reduced = codec_test::ReducedForSave(*picture, TImageFileFormat::Eps, GetParam().resolution);
    // Ghostscript on its own, cropping to our bounding box, and through our reader.
    const std::string rendered = folder.File("rendered.bmp");
    const codec_test::ProgramResult gs =
        codec_test::RunProgram({"gs", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-dQUIET", "-dEPSCrop", "-r72",
                                "-sDEVICE=bmp16m", "-sOutputFile=" + rendered, path});
    ASSERT_EQ(gs.exitStatus, 0) << gs.output;
    // The comparison is with the reduced picture, not the original, because the file holds only
    // the reduced colours.
    EXPECT_TRUE(codec_test::SamePixels(*reduced, *LoadImageFile(rendered, TrueColorLoad())));
    EXPECT_TRUE(codec_test::SamePixels(*reduced, *LoadImageFile(path, TrueColorLoad())));
}

// The colour depths, including VGA and 256, all draw with three-component colorimage. Grey and
// black and white draw one channel at 8 and 1 bits, and the matrix [37 0 0 -23 0 23] flips the
// rows so that the first row written is the top one.
INSTANTIATE_TEST_SUITE_P(
    Depths, EpsWriteTest,
    ::testing::Values(WriteCase{"true colour", TSaveResolution::sColorTrue, "false 3 colorimage\n"},
                      WriteCase{"256 colours", TSaveResolution::sColor256, "false 3 colorimage\n"},
                      WriteCase{"VGA colours", TSaveResolution::sColorVga, "false 3 colorimage\n"},
                      WriteCase{"256 greys", TSaveResolution::sJpegGray,
                                "37 23 8 [37 0 0 -23 0 23]\n"
                                "{currentfile row readhexstring pop} image\n"},
                      WriteCase{"black and white", TSaveResolution::sMonoChrome,
                                "37 23 1 [37 0 0 -23 0 23]\n{currentfile row readhexstring pop} image\n"}));

// The expected size in pixels, which at 72 dpi equals the bounding box in points.
struct CorpusCase {
    const char* file;
    int width;
    int height;
};

void PrintTo(const CorpusCase& c, std::ostream* os) {
    *os << c.file;
}

class EpsCorpusTest : public ::testing::TestWithParam<CorpusCase> {};

// The bounding box's size in points, to within a pixel, and something drawn.
TEST_P(EpsCorpusTest, RendersAtTheSizeOfItsBoundingBox) {
    // The corpus files and Ghostscript are both needed for this test, so it is skipped without
    // either.
    SKIP_WITHOUT_TEST_DATA();
    SKIP_WITHOUT_PROGRAM("gs");
    const auto picture = LoadImageFile((testing_support::kTestData / "eps/pillow" / GetParam().file).string(),
                                       TrueColorLoad());
    // A tolerance of one pixel covers boxes whose sides are rounded.
    EXPECT_NEAR(picture->Width(), GetParam().width, 1);
    EXPECT_NEAR(picture->Height(), GetParam().height, 1);
    int drawn = 0;
    for (int y = 0; y < picture->Height(); ++y)
        for (int x = 0; x < picture->Width(); ++x)
            drawn += codec_test::PixelAt(*picture, x, y) != 0xFFFFFF;
    EXPECT_GT(drawn, 0) << "a blank page";
}

INSTANTIATE_TEST_SUITE_P(
    Files, EpsCorpusTest,
    ::testing::Values(CorpusCase{"1.eps", 72, 48}, CorpusCase{"1_boundingbox_after_imagedata.eps", 72, 48},
                      CorpusCase{"illu10_no_preview.eps", 403, 2448}, CorpusCase{"zero_bb.eps", 460, 352},
                      CorpusCase{"zero_bb_trailer.eps", 460, 352}, CorpusCase{"non_zero_bb.eps", 360, 252},
                      CorpusCase{"reqd_showpage.eps", 553, 475},
                      CorpusCase{"pil_sample_cmyk.eps", 100, 100}));

// An empty box means the text is expected to give no bounding box at all.
struct BoxCase {
    const char* name;
    const char* postScript;
    std::optional<codecs::EpsBoundingBox> box;
};

void PrintTo(const BoxCase& c, std::ostream* os) {
    *os << c.name;
}

class EpsBoundingBoxTest : public ::testing::TestWithParam<BoxCase> {};

TEST_P(EpsBoundingBoxTest, IsFoundAsTheCommentsSay) {
    const std::string text = GetParam().postScript;
    const std::optional<codecs::EpsBoundingBox> box =
        codecs::FindBoundingBox({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
    ASSERT_EQ(box.has_value(), GetParam().box.has_value());
    if (!box) return;
    EXPECT_EQ(box->left, GetParam().box->left);
    EXPECT_EQ(box->bottom, GetParam().box->bottom);
    EXPECT_EQ(box->right, GetParam().box->right);
    EXPECT_EQ(box->top, GetParam().box->top);
}

// Fractions widen outward: 0.5 becomes 0, -0.5 becomes -1 and 99.2 becomes 100, and 48.24 becomes
// 49. With (atend), the last box of the last trailer wins, here 460 352. A box after the header is
// ignored. A zero width, a missing number, text in place of numbers and 1e300 all give no box.
INSTANTIATE_TEST_SUITE_P(
    Comments, EpsBoundingBoxTest,
    ::testing::Values(
        BoxCase{"in the header", "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 10 20 110 70\n%%EndComments\n",
                codecs::EpsBoundingBox{10, 20, 110, 70}},
        BoxCase{"the first of the header", "%!PS-Adobe-3.0\n%%BoundingBox: 1 2 3 4\n%%BoundingBox: 0 0 9 9\n",
                codecs::EpsBoundingBox{1, 2, 3, 4}},
        BoxCase{"CR LF lines, fractions widened",
                "%!PS-Adobe-3.0\r\n%%BoundingBox:\t0.5 -0.5 99.2 50 \r\nx\r\n",
                codecs::EpsBoundingBox{0, -1, 100, 50}},
        BoxCase{
            "(atend): the last of the last trailer",
            "%!PS-Adobe-2.0 EPSF-2.0\n%%BoundingBox: (atend)\n%%EndComments\nshowpage\n%%Trailer\n"
            "%%BoundingBox: 0 0 1 1\nx\n%%Trailer\n%%BoundingBox: 0 0 400 300\n%%BoundingBox: 0 0 460 352\n",
            codecs::EpsBoundingBox{0, 0, 460, 352}},
        BoxCase{"(atend) with no trailer: the high-resolution box",
                "%!PS-Adobe-3.0\n%%BoundingBox: (atend)\n%%HiResBoundingBox: 0 0 72 48.24\n",
                codecs::EpsBoundingBox{0, 0, 72, 49}},
        BoxCase{"none in the header", "%!PS-Adobe-3.0\nshowpage\n%%BoundingBox: 0 0 5 5\n", std::nullopt},
        BoxCase{"no area", "%!PS-Adobe-3.0\n%%BoundingBox: 0 0 0 10\n", std::nullopt},
        BoxCase{"not numbers", "%!PS-Adobe-3.0\n%%BoundingBox: a b c d\n", std::nullopt},
        BoxCase{"three numbers", "%!PS-Adobe-3.0\n%%BoundingBox: 0 0 10\n", std::nullopt},
        BoxCase{"beyond belief", "%!PS-Adobe-3.0\n%%BoundingBox: 0 0 1e300 10\n", std::nullopt},
        BoxCase{"empty text", "", std::nullopt}));

// A DOS EPS file: the 30-byte header, the PostScript, then a (pretend) TIFF preview.
std::vector<std::uint8_t> DosEps(const std::string& postScript, const std::string& preview,
                                 std::uint32_t extraPreviewLength = 0) {
    // The DOS header is 4 signature bytes, six little-endian 32-bit fields and a 2-byte checksum:
    // 4 + 24 + 2 = 30 bytes, so the PostScript starts at offset 30.
    std::vector<std::uint8_t> file = {0xC5, 0xD0, 0xD3, 0xC6};
    // Writes the value least significant byte first, as the header's fields are stored.
    const auto put32 = [&file](std::uint32_t value) {
        for (int shift = 0; shift < 32; shift += 8)
            file.push_back(std::uint8_t(value >> shift));
    };
    put32(30);
    put32(std::uint32_t(postScript.size()));
    // The two zero fields are the offset and length of a metafile preview, which this file does
    // not have.
    put32(0);
    put32(0);
    put32(std::uint32_t(30 + postScript.size()));
    // extraPreviewLength makes the stated preview length larger than the bytes actually appended.
    put32(std::uint32_t(preview.size()) + extraPreviewLength);
    // 0xFFFF as the checksum.
    file.insert(file.end(), {0xFF, 0xFF});
    file.insert(file.end(), postScript.begin(), postScript.end());
    file.insert(file.end(), preview.begin(), preview.end());
    return file;
}

// Copies a byte span into a string so that EXPECT_EQ can print both sides.
std::string Text(codecs::Bytes bytes) {
    return {bytes.begin(), bytes.end()};
}

// Each section must be exactly the bytes that were put in; the preview is plain text and not a
// real TIFF.
TEST(EpsSections, ADosFileSplitsIntoPostScriptAndPreview) {
    const std::vector<std::uint8_t> file = DosEps("%!PS-Adobe-3.0 EPSF-3.0\n", "II*-preview");
    const codecs::EpsSections sections = codecs::SplitEpsFile(file);
    EXPECT_EQ(Text(sections.postScript), "%!PS-Adobe-3.0 EPSF-3.0\n");
    EXPECT_EQ(Text(sections.tiffPreview), "II*-preview");
}

// Without the DOS header, the whole file is PostScript and the preview is empty.
TEST(EpsSections, APlainFileIsAllPostScript) {
    const std::string text = "%!PS-Adobe-3.0 EPSF-3.0\n";
    const codecs::Bytes file(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
    const codecs::EpsSections sections = codecs::SplitEpsFile(file);
    EXPECT_EQ(Text(sections.postScript), text);
    EXPECT_TRUE(sections.tiffPreview.empty());
}

// The PostScript is 24 bytes, so the preview starts at 30 + 24 = 54. Its stated length is 7 + 100
// = 107, so it would end at 161 in a file of only 61 bytes.
TEST(EpsSections, SectionsOutsideTheFileAreRefused) {
    const std::vector<std::uint8_t> file = DosEps("%!PS-Adobe-3.0 EPSF-3.0\n", "preview", 100);
    try {
        codecs::SplitEpsFile(file);
        FAIL() << "the file was split";
    } catch (const EInvalidGraphic& error) {
        EXPECT_NE(std::string(error.what()).find("TIFF preview (107 bytes at offset 54) outside the file"),
                  std::string::npos)
            << error.what();
    }
    // A header cut to 20 bytes, shorter than 30, must be refused as well.
    const std::vector<std::uint8_t> header(file.begin(), file.begin() + 20);
    EXPECT_THROW(codecs::SplitEpsFile(header), EInvalidGraphic);
}

}  // namespace
}  // namespace pixmerge
