// How many files convert at once: the CPU quota of the process's cgroups, read from their files' texts.

#include "codecs/conversion_jobs.h"

#include <gtest/gtest.h>

#include <map>

namespace pixmerge {
namespace {

// The limit is quota / period rounded up: 150000 / 100000 = 1.5 gives 2, 100001 / 100000 gives 2
// and 50000 / 100000 gives 1. A million CPUs is capped at kMaxConversionJobs. "max", a zero quota
// or period, a single number, non-numbers and empty text all give no limit.
TEST(CpuMaxLimit, RoundsTheQuotaUpAndReadsNoLimitFromMaxOrBadText) {
    const struct {
        const char* text;
        std::optional<int> limit;
    } cases[] = {
        {"max 100000\n", std::nullopt},
        {"200000 100000\n", 2},
        {"150000 100000\n", 2},
        {"50000 100000", 1},
        {"100001 100000\n", 2},
        {"1000000000 1000", kMaxConversionJobs},
        {"0 100000\n", std::nullopt},
        {"100000 0\n", std::nullopt},
        {"100000\n", std::nullopt},
        {"abc 100000\n", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CpuMaxLimit(c.text), c.limit) << c.text;
}

// The smallest limit on the path to the root wins: task's 1.5 (2) beats job's 3. A cgroup with no
// cpu.max of its own, such as /job/step/other, gets job's 3. Only "0::" lines are read.
TEST(CgroupCpuLimit, TakesTheSmallestQuotaOfTheCgroupAndThoseAboveIt) {
    const std::map<std::string, std::string> files = {
        {"/", "max 100000\n"},         {"/job", "300000 100000\n"},
        {"/job/step", "max 100000\n"}, {"/job/step/task", "150000 100000\n"},
        {"/free", "max 100000\n"},
    };
    const CgroupFileReader read = [&](const std::string& path) -> std::optional<std::string> {
        const auto found = files.find(path);
        return found == files.end() ? std::nullopt : std::optional(found->second);
    };
    const struct {
        const char* selfCgroup;
        std::optional<int> limit;
    } cases[] = {
        {"0::/job/step/task\n", 2},
        {"0::/job/step\n", 3},
        {"0::/job/step/other\n", 3},  // no cpu.max of its own
        {"0::/free\n", std::nullopt},
        {"0::/\n", std::nullopt},
        // A hybrid system: the v1 lines are left alone.
        {"12:cpu,cpuacct:/job\n0::/job/step/task\n", 2},
        {"4:cpu:/job\n", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CgroupCpuLimit(c.selfCgroup, read), c.limit) << c.selfCgroup;
}

}  // namespace
}  // namespace pixmerge
