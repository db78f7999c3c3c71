#pragma once
// The third-party test pictures (MANIFEST.tsv and the suites beside it). A
// machine without them skips the tests that need them, saying why.

#include <gtest/gtest.h>

#include <filesystem>

namespace pixmerge::testing_support {

inline const std::filesystem::path kTestData = PIXMERGE_TESTDATA;

inline bool HaveTestData() {
    return std::filesystem::exists(kTestData / "MANIFEST.tsv");
}

}  // namespace pixmerge::testing_support

#define SKIP_WITHOUT_TEST_DATA()                                                                       \
    do {                                                                                               \
        if (!::pixmerge::testing_support::HaveTestData())                                              \
            GTEST_SKIP() << "no test pictures at " << ::pixmerge::testing_support::kTestData.string(); \
    } while (false)
