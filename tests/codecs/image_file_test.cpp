// Choosing the format of a file, and what loading and saving promise whatever the format.

#include "codecs/image_file.h"
#include "codec_test_support.h"
#include "engine/errors.h"

#include <gtest/gtest.h>

namespace pixmerge {
namespace {

using codec_test::ReadBytes;
using codec_test::SamePixels;
using codec_test::TestPicture;
using codec_test::WriteBytes;
using test::ScratchFolder;

TEST(FormatForExtension, KnowsEveryExtensionInAnyLetterCase) {
    const std::vector<std::pair<std::string, TImageFileFormat>> known = {
        {".jpg", TImageFileFormat::Jpeg}, {".JPEG", TImageFileFormat::Jpeg}, {".Bmp", TImageFileFormat::Bmp},
        {".pcx", TImageFileFormat::Pcx},  {".PNG", TImageFileFormat::Png},   {".tga", TImageFileFormat::Tga},
        {".TIF", TImageFileFormat::Tiff}, {".tiff", TImageFileFormat::Tiff}, {".eps", TImageFileFormat::Eps}};
    for (const auto& [extension, format] : known)
        EXPECT_EQ(FormatForExtension(extension), format) << extension;
    for (const char* unknown : {"", ".gif", ".jp", "jpg", ".tiff2"})
        EXPECT_FALSE(FormatForExtension(unknown)) << unknown;
    EXPECT_EQ(ExtensionOf(TImageFileFormat::Tiff), ".TIF");
    EXPECT_EQ(ExtensionOf(TImageFileFormat::Jpeg), ".JPG");
}

TEST(LoadImageFile, ReadsTheFormatTheBytesShowWhateverTheExtension) {
    ScratchFolder folder;
    const std::unique_ptr<TBitmap> picture = TestPicture();
    const std::string bmp = folder.File("picture.bmp");
    SaveImageFile(bmp, TImageFileFormat::Bmp, *picture, {});
    const std::string misnamed = folder.File("picture.png");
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
    const std::string unknown = folder.File("notes.txt");
    WriteBytes(unknown, {'h', 'e', 'l', 'l', 'o'});
    EXPECT_THROW(LoadImageFile(unknown, {}), EInvalidGraphic);
}

TEST(SaveImageFile, AFailedSaveLeavesTheOldFileAsItWas) {
    ScratchFolder folder;
    const std::string target = folder.File("kept.bmp");
    WriteBytes(target, {1, 2, 3});
    const TBitmap empty;
    EXPECT_THROW(SaveImageFile(target, TImageFileFormat::Bmp, empty, {}), EInvalidGraphic);
    EXPECT_EQ(ReadBytes(target), (std::vector<std::uint8_t>{1, 2, 3}));
    EXPECT_THROW(
        SaveImageFile(folder.File("no-such-folder/new.bmp"), TImageFileFormat::Bmp, *TestPicture(), {}),
        EInvalidGraphic);
}

TEST(SaveImageFile, ReplacesAnExistingFile) {
    ScratchFolder folder;
    const std::string target = folder.File("replaced.bmp");
    WriteBytes(target, {1, 2, 3});
    const std::unique_ptr<TBitmap> picture = TestPicture();
    SaveImageFile(target, TImageFileFormat::Bmp, *picture, {TSaveResolution::sColorTrue});
    TLoadOptions options;
    options.readRes = TLoadResolution::lColorTrue;
    EXPECT_TRUE(SamePixels(*picture, *LoadImageFile(target, options)));
}

}  // namespace
}  // namespace pixmerge
