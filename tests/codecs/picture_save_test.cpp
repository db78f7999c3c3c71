// Saving a whole picture by its file's extension: the format and options each extension gives, and what
// the files written hold.

#include "codecs/picture_save.h"

#include "codec_test_support.h"
#include "engine/color.h"

#include <gtest/gtest.h>

#include <ostream>
#include <utility>

namespace pixmerge {
namespace {

using codec_test::kPillowPython;
using codec_test::ReadBytes;
using codec_test::RunProgram;
using test::ScratchFolder;

// An output path, the format its extension must select, and the JPEG quality expected in the
// options.
struct ExtensionCase {
    const char* path;
    TImageFileFormat format;
    int jpegQuality;  // the codecs' 25 for every format but JPEG, which has no use for it
};

void PrintTo(const ExtensionCase& c, std::ostream* out) {
    *out << c.path;
}

class PictureSaveForTest : public testing::TestWithParam<ExtensionCase> {};

// Whatever the extension, the depth is 24 bits and every other option has the same fixed value;
// only the format and the JPEG quality vary.
TEST_P(PictureSaveForTest, GivesTheFormatAndItsOptionsAt24Bits) {
    const ExtensionCase& c = GetParam();
    const TPictureSave save = PictureSaveFor(c.path);
    EXPECT_EQ(save.format, c.format);
    EXPECT_EQ(save.options.writeRes, TSaveResolution::sColorTrue);
    EXPECT_EQ(save.options.jpegQuality, c.jpegQuality);
    EXPECT_EQ(save.options.jpegSmooth, 5);
    EXPECT_FALSE(save.options.dither);
    EXPECT_FALSE(save.options.pngInterlaced);
    EXPECT_EQ(save.options.tiffCompression, TTiffCompression::sNONE);
    EXPECT_FALSE(save.options.tiffAppend);
}

// The extension is matched ignoring case and only in the last path component. An unknown
// extension, no extension, a name that is only a dot-extension, or a dot in a folder name all give
// BMP.
INSTANTIATE_TEST_SUITE_P(Extensions, PictureSaveForTest,
                         testing::Values(ExtensionCase{"out.jpg", TImageFileFormat::Jpeg, 90},
                                         ExtensionCase{"/a/b/OUT.JPEG", TImageFileFormat::Jpeg, 90},
                                         ExtensionCase{"out.bmp", TImageFileFormat::Bmp, 25},
                                         ExtensionCase{"out.pcx", TImageFileFormat::Pcx, 25},
                                         ExtensionCase{"out.Png", TImageFileFormat::Png, 25},
                                         ExtensionCase{"out.tga", TImageFileFormat::Tga, 25},
                                         ExtensionCase{"out.tif", TImageFileFormat::Tiff, 25},
                                         ExtensionCase{"out.TIFF", TImageFileFormat::Tiff, 25},
                                         ExtensionCase{"out.eps", TImageFileFormat::Eps, 25},
                                         // No format named: BMP.
                                         ExtensionCase{"out.gif", TImageFileFormat::Bmp, 25},
                                         ExtensionCase{"out", TImageFileFormat::Bmp, 25},
                                         ExtensionCase{".jpg", TImageFileFormat::Bmp,
                                                       25},  // a hidden file without extension
                                         ExtensionCase{"pictures.jpg/out", TImageFileFormat::Bmp, 25}));

// A 5 x 3 picture of 15 colours at the depth.
void DrawPicture(TfcBitmap& bitmap, TPixelFormat depth) {
    // The pixels are drawn at the bitmap's full depth before the depth is set. Red steps by 50
    // across and green by 100 down, so (2, 1) is 100, 100, 200 and all 15 colours differ.
    bitmap.SetSize(5, 3);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
            bitmap.ScanLine(y)[x] = MakePixel(std::uint8_t(50 * x), std::uint8_t(100 * y), 200);
    bitmap.SetPixelFormat(depth);
}

// Uses at() so that a file shorter than expected throws out_of_range instead of reading past the
// vector.
int LittleEndian16(const std::vector<std::uint8_t>& bytes, std::size_t at) {
    return bytes.at(at) | bytes.at(at + 1) << 8;
}

// BMP keeps the bitmap's own 8-bit depth, and so do a .gif name and a name with no extension, so
// all three files must match the bitmap's own SaveToFile byte for byte.
TEST(SavePicture, WritesBmpAtTheBitmapsDepthAndAnUnknownExtensionAsBmp) {
    ScratchFolder folder;
    TfcBitmap bitmap;
    DrawPicture(bitmap, TPixelFormat::pf8bit);
    bitmap.SaveToFile(folder.File("own.bmp"));
    for (const char* name : {"out.bmp", "out.gif", "out"}) {
        SavePicture(folder.File(name), bitmap);
        const std::vector<std::uint8_t> bytes = ReadBytes(folder.File(name));
        // The BMP file header is 14 bytes, so offset 28 is 14 bytes into the info header, where
        // the bit count is stored.
        EXPECT_EQ(LittleEndian16(bytes, 28), 8) << name;  // biBitCount
        EXPECT_EQ(bytes, ReadBytes(folder.File("own.bmp"))) << name;
    }
}

TEST(SavePicture, WritesTheOtherFormatsAt24Bits) {
    ScratchFolder folder;
    TfcBitmap bitmap;
    DrawPicture(bitmap, TPixelFormat::pf8bit);
    SavePicture(folder.File("out.png"), bitmap);
    const std::vector<std::uint8_t> png = ReadBytes(folder.File("out.png"));
    // The 8-byte signature, 8 bytes of chunk length and type, and 4 bytes each of width and height
    // put IHDR's bit depth at 24 and colour type at 25.
    EXPECT_EQ(png.at(24), 8);  // bits per sample
    EXPECT_EQ(png.at(25), 2);  // colour type: RGB
}

TEST(SavePicture, WritesJpegAtQuality90) {
    ScratchFolder folder;
    TfcBitmap bitmap;
    DrawPicture(bitmap, TPixelFormat::pf24bit);
    SavePicture(folder.File("out.jpg"), bitmap);
    // Pillow prints the first entry of the first quantization table, which the quality scales.
    const codec_test::ProgramResult pillow =
        RunProgram({kPillowPython, "-c",
                    "import sys\nfrom PIL import Image\nprint(Image.open(sys.argv[1]).quantization[0][0])",
                    folder.File("out.jpg")});
    ASSERT_EQ(pillow.exitStatus, 0) << pillow.output;
    EXPECT_EQ(std::stoi(pillow.output), 3);  // libjpeg's 16 scaled by quality 90; 32 at 25
}

// A bitmap handed over gives the same file as one lent.
TEST(SavePicture, AHandedOverBitmapGivesTheSameFile) {
    ScratchFolder folder;
    // The bitmap is declared inside the loop, so each case starts fresh and nothing reads it after
    // it is moved.
    for (const TPixelFormat depth : {TPixelFormat::pf24bit, TPixelFormat::pf8bit}) {
        for (const std::string name : {"out.png", "out.bmp", "out.jpg"}) {
            SCOPED_TRACE(name + " at " + std::to_string(BitCountOf(depth)) + " bits");
            TfcBitmap bitmap;
            DrawPicture(bitmap, depth);
            SavePicture(folder.File("lent-" + name), bitmap);
            // The lent save comes first, because after the move the bitmap may no longer hold the
            // picture.
            SavePicture(folder.File(name), std::move(bitmap));
            EXPECT_EQ(ReadBytes(folder.File(name)), ReadBytes(folder.File("lent-" + name)));
        }
    }
}

}  // namespace
}  // namespace pixmerge
