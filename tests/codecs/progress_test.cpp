// Loading and saving tell their listener how far they have come, in every format,
// without changing a byte of what is written.

#include "codec_test_support.h"
#include "codecs/image_file.h"

#include <gtest/gtest.h>

#include <ostream>
#include <vector>

namespace pixmerge {
namespace {

using codec_test::ReadBytes;
using codec_test::TestPicture;
using test::ScratchFolder;

// One save-and-load setup. The last three fields have defaults, so most cases name only the format
// and the save depth, while png_interlaced has to spell out every field to reach `interlaced`.
struct ProgressCase {
    const char* name;
    TImageFileFormat format;
    TSaveResolution writeRes;
    TLoadResolution readRes = TLoadResolution::lColorTrue;
    TTiffCompression compression = TTiffCompression::sNONE;
    bool interlaced = false;
};

// gtest calls this overload to print a parameter in failure messages, so a failing case shows its
// name rather than the struct's raw bytes.
void PrintTo(const ProgressCase& c, std::ostream* os) {
    *os << c.name;
}

// The percentages start at 0, end at 100, rise at every step and are at least `between` in between.
::testing::AssertionResult RisesFromZeroToHundred(const std::vector<int>& told, std::size_t between) {
    // With between = 5 the list needs at least 7 reports, such as 0 10 30 50 70 90 100. Because &&
    // short-circuits, the size check keeps front() and back() from being called on an empty list.
    // A repeated percentage fails, since each step must be strictly greater than the one before.
    bool rises = told.size() >= between + 2 && told.front() == 0 && told.back() == 100;
    for (std::size_t i = 1; i < told.size(); ++i)
        rises = rises && told[i] > told[i - 1];
    ::testing::AssertionResult result = rises ? ::testing::AssertionSuccess() : ::testing::AssertionFailure();
    // The reported percentages are streamed into the result whether it passes or fails, so a
    // failure always shows the full sequence.
    result << "told:";
    for (const int percent : told)
        result << " " << percent;
    return result;
}

class ProgressTest : public ::testing::TestWithParam<ProgressCase> {};

// The same picture is saved twice, once without a listener and once with one, so comparing the two
// files shows whether listening changes the bytes written.
TEST_P(ProgressTest, RisesWhileSavingAndLoadingAndLeavesTheBytesAsTheyWere) {
    const ProgressCase& c = GetParam();
    ScratchFolder folder;
    const std::unique_ptr<TBitmap> picture = TestPicture(64, 300);
    TSaveOptions options;
    options.writeRes = c.writeRes;
    options.tiffCompression = c.compression;
    options.pngInterlaced = c.interlaced;
    const std::string extension(ExtensionOf(c.format));
    const std::string unheard = folder.File("unheard" + extension), heard = folder.File("heard" + extension);
    // `options.progress` is still unset here, so this first save runs with no listener and its
    // file is the reference for the byte comparison.
    SaveImageFile(unheard, c.format, *picture, options);
    std::vector<int> saving;
    options.progress = [&](int percent) { saving.push_back(percent); };
    SaveImageFile(heard, c.format, *picture, options);
    EXPECT_EQ(ReadBytes(heard), ReadBytes(unheard));
    // Five reports between 0 and 100 means saving must report at least seven times.
    EXPECT_TRUE(RisesFromZeroToHundred(saving, 5));

    // For EPS, loading needs the gs program. Without it the test stops here, after the saving
    // checks above have already been recorded.
    if (c.format == TImageFileFormat::Eps) SKIP_WITHOUT_PROGRAM("gs");
    std::vector<int> loading;
    TLoadOptions load;
    load.readRes = c.readRes;
    load.progress = [&](int percent) { loading.push_back(percent); };
    // `load` reads back the file written with the listener, so both halves check the same bytes.
    LoadImageFile(heard, load);
    // Ghostscript renders in one go: its start and its end are told.
    EXPECT_TRUE(RisesFromZeroToHundred(loading, c.format == TImageFileFormat::Eps ? 2 : 5));
}

using F = TImageFileFormat;
using R = TSaveResolution;
using L = TLoadResolution;
using C = TTiffCompression;

// The name generator below turns each case's `name` into the test's name, so names must stay
// unique and made only of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Formats, ProgressTest,
    ::testing::Values(
        ProgressCase{"jpeg", F::Jpeg, R::sColorTrue}, ProgressCase{"jpeg_grey", F::Jpeg, R::sJpegGray},
        ProgressCase{"bmp_24bit", F::Bmp, R::sColorTrue},
        ProgressCase{"bmp_4bit", F::Bmp, R::sColor16, L::lColor16},
        ProgressCase{"pcx_24bit", F::Pcx, R::sColorTrue}, ProgressCase{"pcx_1bit", F::Pcx, R::sMonoChrome},
        ProgressCase{"png_24bit", F::Png, R::sColorTrue},
        ProgressCase{"png_8bit", F::Png, R::sColor256, L::lColor256},
        ProgressCase{"png_interlaced", F::Png, R::sColorTrue, L::lColorTrue, C::sNONE, true},
        ProgressCase{"tga_24bit", F::Tga, R::sColorTrue}, ProgressCase{"tga_8bit", F::Tga, R::sColor256},
        ProgressCase{"tiff_24bit", F::Tiff, R::sColorTrue},
        ProgressCase{"tiff_lzw_24bit", F::Tiff, R::sColorTrue, L::lColorVga, C::sLZW},
        ProgressCase{"tiff_packbits_8bit", F::Tiff, R::sColor256, L::lColorTrue, C::sPACKBITS},
        ProgressCase{"tiff_group4", F::Tiff, R::sMonoChrome, L::lMonoChrome, C::sFAXCCITT4},
        ProgressCase{"eps", F::Eps, R::sColorTrue}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace pixmerge
