// Files that once broke a reader (found by the fuzz targets), kept under the
// name of their fault, and crafted files of the same kind: each must now be
// refused cleanly (with one of our own errors), in bounded memory.

#include "codec_test_support.h"

#include "codecs/image_file.h"
#include "engine/errors.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace pixmerge {
namespace {

const std::filesystem::path kFindings = PIXMERGE_FUZZ_FINDINGS;

std::vector<std::string> FindingNames() {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(kFindings))
        names.push_back(entry.path().filename().string());
    return names;
}

class FuzzFinding : public testing::TestWithParam<std::string> {};

TEST_P(FuzzFinding, IsRefusedInBoundedMemory) {
    const std::string path = (kFindings / GetParam()).string();
    EXPECT_THROW(LoadImageFile(path, {}), EPixmergeError);
    EXPECT_LT(codec_test::PeakMemoryMegabytes(), 512) << "megabytes at the peak";
}

INSTANTIATE_TEST_SUITE_P(Kept, FuzzFinding, testing::ValuesIn(FindingNames()),
                         [](const testing::TestParamInfo<std::string>& info) {
                             return codec_test::AsTestName(info.param);
                         });

}  // namespace
}  // namespace pixmerge
