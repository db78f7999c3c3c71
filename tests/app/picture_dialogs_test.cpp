// The main window's picture dialogs: filters from the codecs' formats and the open dialog's preview.

#include "app/picture_dialogs.h"

#include "codecs/image_file.h"
#include "imager/bitmap_image.h"
#include "tests/support/test_data.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <fstream>

namespace pixmerge {
namespace {

TEST(PictureDialogs, FiltersListEveryFormatTheCodecsReadAndWrite) {
    // The open filter starts with one entry for all formats, then one per format, and ends with
    // all files; the save filter lists BMP first and has neither the combined entry nor all files.
    EXPECT_EQ(OpenPictureFilter(),
              "Picture files (*.jpg *.jpeg *.bmp *.pcx *.png *.tga *.tif *.tiff *.eps);;"
              "JPEG files (*.jpg *.jpeg);;BMP files (*.bmp);;PCX files (*.pcx);;PNG files (*.png);;"
              "TGA files (*.tga);;TIFF files (*.tif *.tiff);;EPS files (*.eps);;All files (*)");
    EXPECT_EQ(SavePictureFilter(),
              "BMP files (*.bmp);;JPEG files (*.jpg *.jpeg);;PCX files (*.pcx);;PNG files (*.png);;"
              "TGA files (*.tga);;TIFF files (*.tif *.tiff);;EPS files (*.eps)");
}

TEST(PictureDialogs, PreviewShrinksThePictureIntoTheBoundsAndTellsItsSizeAndDepth) {
    // The test is skipped when the test data folder is missing.
    SKIP_WITHOUT_TEST_DATA();
    const struct {
        const char* file;
        QSize thumbnail;
        const char* text;
    } cases[] = {
        {"jpeg/libjpeg-turbo/testorig.jpg", {200, 131}, "227 x 149, 24 bits"},
        {"bmp/g/pal8-0.bmp", {127, 64}, "127 x 64, 8 bits"},  // small enough as it is
        {"bmp/g/pal4.bmp", {127, 64}, "127 x 64, 4 bits"},
    };
    for (const auto& test : cases) {
        const QString file = QString::fromStdString((testing_support::kTestData / test.file).string());
        const TFilePreview preview = PicturePreview(file, QSize(200, 200));
        EXPECT_EQ(preview.picture.size(), test.thumbnail) << test.file;
        EXPECT_EQ(preview.text, test.text) << test.file;
        // The thumbnail's middle shows the picture's middle.
        const QImage picture = ImageOf(*LoadImageFile(file.toStdString(), TLoadOptions{}));
        const QColor expected = picture.pixelColor(picture.width() / 2, picture.height() / 2);
        const QColor shown =
            preview.picture.pixelColor(test.thumbnail.width() / 2, test.thumbnail.height() / 2);
        // Each channel may be up to 24 off, because shrinking mixes neighbouring pixels and the
        // palettes are compared through RGB.
        for (const auto channel : {&QColor::red, &QColor::green, &QColor::blue})
            EXPECT_NEAR((shown.*channel)(), (expected.*channel)(), 24) << test.file;
    }
}

TEST(PictureDialogs, PreviewOfAFileThatIsNoPictureIsEmpty) {
    QTemporaryDir folder;
    std::ofstream(folder.filePath("notes.jpg").toStdString()) << "no picture";
    // A text file with a picture's extension, a file that does not exist and a folder all give no
    // thumbnail and no text.
    for (const QString& file :
         {folder.filePath("notes.jpg"), folder.filePath("missing.png"), folder.path()}) {
        const TFilePreview preview = PicturePreview(file, QSize(200, 200));
        EXPECT_TRUE(preview.picture.isNull()) << file.toStdString();
        EXPECT_TRUE(preview.text.isEmpty()) << file.toStdString();
    }
}

}  // namespace
}  // namespace pixmerge
