// Choosing the format of a file, and what loading and saving promise whatever the format.

#include "codecs/image_file.h"
#include "codec_test_support.h"
#include "engine/errors.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>

namespace pixmerge {
namespace {

using codec_test::ReadBytes;
using codec_test::SamePixels;
using codec_test::TestPicture;
using codec_test::WriteBytes;
using test::ScratchFolder;

// FormatForExtension matches the whole extension, leading dot included, and ignores letter case.
// So "jpg" without its dot, the prefix ".jp" and the longer ".tiff2" are all unknown, and an
// unknown extension gives a result that tests false.
TEST(FormatForExtension, KnowsEveryExtensionInAnyLetterCase) {
    const std::vector<std::pair<std::string, TImageFileFormat>> known = {
        {".jpg", TImageFileFormat::Jpeg}, {".JPEG", TImageFileFormat::Jpeg}, {".Bmp", TImageFileFormat::Bmp},
        {".pcx", TImageFileFormat::Pcx},  {".PNG", TImageFileFormat::Png},   {".tga", TImageFileFormat::Tga},
        {".TIF", TImageFileFormat::Tiff}, {".tiff", TImageFileFormat::Tiff}, {".eps", TImageFileFormat::Eps}};
    for (const auto& [extension, format] : known)
        EXPECT_EQ(FormatForExtension(extension), format) << extension;
    for (const char* unknown : {"", ".gif", ".jp", "jpg", ".tiff2"})
        EXPECT_FALSE(FormatForExtension(unknown)) << unknown;
    // The extensions converted files are given.
    const std::vector<std::pair<TImageFileFormat, std::string>> given = {
        {TImageFileFormat::Jpeg, ".JPG"}, {TImageFileFormat::Bmp, ".BMP"}, {TImageFileFormat::Pcx, ".PCX"},
        {TImageFileFormat::Png, ".PNG"},  {TImageFileFormat::Tga, ".TGA"}, {TImageFileFormat::Tiff, ".TIF"},
        {TImageFileFormat::Eps, ".EPS"}};
    // For each of the seven formats ExtensionOf gives a single upper-case spelling, the short one
    // where there are two: ".JPG" rather than ".JPEG", ".TIF" rather than ".TIFF".
    for (const auto& [format, extension] : given)
        EXPECT_EQ(ExtensionOf(format), extension);
}

// TPicture reads the codecs' formats at 24 bits, and BMP files still at their own depth.
TEST(RegisterPictureFileFormats, LetsTPictureReadTheCodecsFormats) {
    // Registration comes first so that TPicture::LoadFromFile below can reach the codecs' readers.
    RegisterPictureFileFormats();
    ScratchFolder folder;
    const std::unique_ptr<TBitmap> picture = TestPicture();
    TSaveOptions eightBits;
    eightBits.writeRes = TSaveResolution::sColor256;
    // Both files are saved at 256 colours, so the depth TPicture reports shows which route read
    // them: the TIFF comes back widened to 24 bits, the BMP at its own 8. The mixed-case ".Tiff"
    // name also checks that the registered extension is matched without regard to case.
    SaveImageFile(folder.File("picture.Tiff"), TImageFileFormat::Tiff, *picture, eightBits);
    SaveImageFile(folder.File("picture.bmp"), TImageFileFormat::Bmp, *picture, eightBits);
    const struct {
        const char* name;
        TPixelFormat depth;
    } cases[] = {{"picture.Tiff", TPixelFormat::pf24bit}, {"picture.bmp", TPixelFormat::pf8bit}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TPicture loaded;
        loaded.LoadFromFile(folder.File(c.name));
        // The graphic must be a TBitmap; a null result stops this case before the depth and pixel
        // checks.
        const auto* bitmap = dynamic_cast<const TBitmap*>(loaded.Graphic());
        ASSERT_NE(bitmap, nullptr);
        EXPECT_EQ(bitmap->PixelFormat(), c.depth);
        // Whatever the depth, the pixels must equal those LoadImageFile reads from the same file.
        EXPECT_TRUE(SamePixels(*LoadImageFile(folder.File(c.name), {}), *bitmap));
    }
}

TEST(LoadImageFile, ReadsTheFormatTheBytesShowWhateverTheExtension) {
    ScratchFolder folder;
    const std::unique_ptr<TBitmap> picture = TestPicture();
    const std::string bmp = folder.File("picture.bmp");
    SaveImageFile(bmp, TImageFileFormat::Bmp, *picture, {});
    const std::string misnamed = folder.File("picture.png");
    // These are BMP bytes under a .png name. The reader must be picked from the content, so the
    // load still succeeds with the original pixels.
    WriteBytes(misnamed, ReadBytes(bmp));
    EXPECT_TRUE(SamePixels(*picture, *LoadImageFile(misnamed, {})));
}

TEST(LoadImageFile, NamesTheFileWhenItCannotBeRead) {
    ScratchFolder folder;
    const std::string missing = folder.File("missing.bmp");
    EXPECT_THROW(
        {
            try {
                LoadImageFile(missing, {});
            } catch (const EInvalidGraphic& error) {
                EXPECT_NE(std::string(error.what()).find("missing.bmp"), std::string::npos) << error.what();
                throw;
            }
        },
        EInvalidGraphic);
    // Five bytes of text match no format's content, so the load is refused with the same error
    // type.
    const std::string unknown = folder.File("notes.txt");
    WriteBytes(unknown, {'h', 'e', 'l', 'l', 'o'});
    EXPECT_THROW(LoadImageFile(unknown, {}), EInvalidGraphic);
}

TEST(SaveImageFile, AFailedSaveLeavesTheOldFileAsItWas) {
    ScratchFolder folder;
    const std::string target = folder.File("kept.bmp");
    WriteBytes(target, {1, 2, 3});
    // A default-constructed TBitmap has no pixels, so the BMP writer must refuse it.
    const TBitmap empty;
    EXPECT_THROW(SaveImageFile(target, TImageFileFormat::Bmp, empty, {}), EInvalidGraphic);
    // The target's three bytes must still be there, so a refused save must neither truncate nor
    // overwrite an existing file.
    EXPECT_EQ(ReadBytes(target), (std::vector<std::uint8_t>{1, 2, 3}));
    // A folder that does not exist must also surface as EInvalidGraphic, not as some other
    // exception type.
    EXPECT_THROW(
        SaveImageFile(folder.File("no-such-folder/new.bmp"), TImageFileFormat::Bmp, *TestPicture(), {}),
        EInvalidGraphic);
}

TEST(SaveImageFile, ReplacesAnExistingFile) {
    ScratchFolder folder;
    const std::string target = folder.File("replaced.bmp");
    WriteBytes(target, {1, 2, 3});
    const std::unique_ptr<TBitmap> picture = TestPicture();
    // The three placeholder bytes are replaced by a true-colour BMP, which must load back at true
    // colour with the same pixels.
    SaveImageFile(target, TImageFileFormat::Bmp, *picture, {TSaveResolution::sColorTrue});
    TLoadOptions options;
    options.readRes = TLoadResolution::lColorTrue;
    EXPECT_TRUE(SamePixels(*picture, *LoadImageFile(target, options)));
}

// ---- The bytes each writer makes --------------------------------------------

// FNV-1a over the bytes: a short fingerprint of a whole file.
std::uint64_t Fingerprint(const std::vector<std::uint8_t>& bytes) {
    // Each byte is XORed into the hash before the multiply, so both the byte values and their
    // order change the result; an empty file returns the starting value.
    std::uint64_t hash = 0xcbf29ce484222325u;
    for (const std::uint8_t byte : bytes)
        hash = (hash ^ byte) * 0x100000001b3u;
    return hash;
}

// One expected file: what is written (format, save depth, picture size), then the length and
// fingerprint the written bytes must have.
struct WrittenCase {
    const char* name;
    TImageFileFormat format;
    TSaveResolution resolution;
    int width, height;
    std::size_t size;
    std::uint64_t fingerprint;
};

// Lets gtest name a failing case by its name instead of dumping the struct's raw bytes.
void PrintTo(const WrittenCase& c, std::ostream* os) {
    *os << c.name;
}

class WrittenBytesTest : public ::testing::TestWithParam<WrittenCase> {};

// The files of the formats written by our own code are the same, byte for byte, as
// when each writer built its whole file in memory before it was written (JPEG, PNG
// and TIFF bytes follow their libraries' versions, so they are not held here; the
// TIFF tests check the pixels and tags of what is written).
TEST_P(WrittenBytesTest, AreTheBytesWrittenBefore) {
    const WrittenCase& c = GetParam();
    ScratchFolder folder;
    // The file takes the extension its format is given, for example "written.BMP" for the BMP
    // cases.
    const std::string path = folder.File("written" + std::string(ExtensionOf(c.format)));
    TSaveOptions options;
    options.writeRes = c.resolution;
    SaveImageFile(path, c.format, *TestPicture(c.width, c.height), options);
    const std::vector<std::uint8_t> bytes = ReadBytes(path);
    EXPECT_EQ(bytes.size(), c.size);
    // The actual fingerprint is printed in hex, the form the table below uses, so a mismatch can
    // be compared at a glance.
    EXPECT_EQ(Fingerprint(bytes), c.fingerprint) << std::hex << Fingerprint(bytes);
}

using R = TSaveResolution;
using F = TImageFileFormat;

// Worked size for bmp_24bit: each of the 23 rows holds 37 × 3 = 111 bytes, padded to 112, and 23 ×
// 112 = 2576 plus a 54-byte header gives 2630. For bmp_4bit, 37 pixels at 4 bits need 19 bytes,
// padded to 20; 23 × 20 = 460, plus the 54-byte header and 16 palette entries of 4 bytes, gives
// 578. The lambda turns each case name into the test name, so names must be distinct.
INSTANTIATE_TEST_SUITE_P(
    Formats, WrittenBytesTest,
    ::testing::Values(WrittenCase{"bmp_24bit", F::Bmp, R::sColorTrue, 37, 23, 2630, 0x89d1f73dca9b8066u},
                      WrittenCase{"bmp_4bit", F::Bmp, R::sColor16, 37, 23, 578, 0x9640d9400bdc469eu},
                      WrittenCase{"pcx_24bit", F::Pcx, R::sColorTrue, 37, 23, 2403, 0xe120b3e564dff5a5u},
                      WrittenCase{"pcx_8bit", F::Pcx, R::sColor256, 37, 23, 1835, 0xbbc60af8f550a43au},
                      WrittenCase{"tga_24bit", F::Tga, R::sColorTrue, 37, 23, 2452, 0x14d20210e0b0d558u},
                      WrittenCase{"tga_8bit", F::Tga, R::sColor256, 37, 23, 1638, 0x2af5209f6078caa1u},
                      WrittenCase{"eps_24bit", F::Eps, R::sColorTrue, 37, 23, 5456, 0x8097cc9816c1f617u},
                      WrittenCase{"eps_grey", F::Eps, R::sJpegGray, 37, 23, 2012, 0xf4e522600c550c63u},
                      WrittenCase{"eps_24bit_large", F::Eps, R::sColorTrue, 301, 250, 455349,
                                  0xebb90ec5ba8fb1f9u},
                      WrittenCase{"eps_1bit", F::Eps, R::sMonoChrome, 37, 23, 527, 0xb511a0c2c67691d8u}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace pixmerge
