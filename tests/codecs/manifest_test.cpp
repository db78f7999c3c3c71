// Every file of the third-party corpus through LoadImageFile: good files decode to
// the size the manifest gives; questionable and bad files may decode or fail
// cleanly, and which of the two happens is kept in a snapshot
// (manifest_outcomes.tsv), so a change of behaviour shows. Each file runs as its
// own test process under ctest's time limit; the peak memory is checked too.

#include "codec_test_support.h"

#include "codecs/image_file.h"
#include "engine/errors.h"
#include "engine/graphic.h"
#include "tests/support/manifest.h"
#include "tests/support/test_data.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace pixmerge {
namespace {

using testing_support::kTestData;
using testing_support::ManifestRow;

std::vector<ManifestRow> CorpusRows() {
    std::vector<ManifestRow> rows = testing_support::ReadManifest();
    // Without the corpus, one row that the test skips.
    if (rows.empty()) rows.push_back({"(no corpus)", "", "", 0, 0, ""});
    return rows;
}

// Snapshot of the outcomes of questionable and bad files: path, then "WxH" or "error".
std::map<std::string, std::string> ReadOutcomes() {
    std::map<std::string, std::string> outcomes;
    std::ifstream file(PIXMERGE_CODEC_TEST_DIR "/manifest_outcomes.tsv");
    for (std::string line; std::getline(file, line);) {
        const std::vector<std::string> f = testing_support::SplitText(line, '\t');
        if (f.size() == 2 && !line.starts_with('#')) outcomes[f[0]] = f[1];
    }
    return outcomes;
}

class ManifestFile : public testing::TestWithParam<ManifestRow> {};

TEST_P(ManifestFile, DecodesAsItsClassSays) {
    SKIP_WITHOUT_TEST_DATA();
    const ManifestRow& row = GetParam();
    if (row.format == "eps" && !codec_test::HaveProgram("gs")) GTEST_SKIP() << "Ghostscript is not installed";

    std::string outcome;
    try {
        TLoadOptions options;
        options.readRes = TLoadResolution::lColorTrue;
        const std::unique_ptr<TBitmap> picture = LoadImageFile((kTestData / row.path).string(), options);
        outcome = std::to_string(picture->Width()) + "x" + std::to_string(picture->Height());
    } catch (const EPixmergeError& error) {
        outcome = "error";
        if (row.expected == "good") ADD_FAILURE() << error.what();
        EXPECT_NE(std::string(error.what()).find(row.path.substr(row.path.rfind('/') + 1)), std::string::npos)
            << "the message names the file: " << error.what();
    }
    EXPECT_LT(codec_test::PeakMemoryMegabytes(), 2048);

    if (row.expected == "good") {
        if (outcome == "error") return;
        const int width = std::stoi(outcome), height = std::stoi(outcome.substr(outcome.find('x') + 1));
        // EPS: Ghostscript may round the bounding box either way. EXIF or TIFF orientation
        // may turn the picture, which the manifest gives as stored.
        const int slack = row.format == "eps" ? 1 : 0;
        const auto fits = [&](int w, int h) {
            return std::abs(w - row.width) <= slack && std::abs(h - row.height) <= slack;
        };
        const bool turned =
            LowerCase(row.note).find("orientation") != std::string::npos && fits(height, width);
        EXPECT_TRUE(fits(width, height) || turned)
            << "decoded " << outcome << ", manifest " << row.width << "x" << row.height;
        return;
    }
    static const std::map<std::string, std::string> outcomes = ReadOutcomes();
    const auto recorded = outcomes.find(row.path);
    ASSERT_TRUE(recorded != outcomes.end())
        << "no recorded outcome; add this line to manifest_outcomes.tsv:\n"
        << row.path << "\t" << outcome;
    EXPECT_EQ(outcome, recorded->second) << "the outcome of this " << row.expected << " file changed";
}

INSTANTIATE_TEST_SUITE_P(Corpus, ManifestFile, testing::ValuesIn(CorpusRows()),
                         [](const testing::TestParamInfo<ManifestRow>& info) {
                             return codec_test::AsTestName(info.param.path);
                         });

}  // namespace
}  // namespace pixmerge
