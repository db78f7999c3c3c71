/*
 * Works out how many conversion jobs to run: the processors the CPU affinity mask allows (or
 * hardware_concurrency when the mask cannot be read), lowered to the cgroup v2 CPU quota, then
 * clamped to 1..kMaxConversionJobs. CgroupCpuLimit walks from the process's own cgroup up to the
 * root and takes its file reader as a parameter, so the walk needs no real /sys tree;
 * DefaultConversionJobs supplies one that reads cpu.max under /sys/fs/cgroup.
 */
#include "codecs/conversion_jobs.h"

#include <sched.h>

#include <algorithm>
#include <charconv>
#include <fstream>
#include <iterator>
#include <thread>

namespace pixmerge {

namespace {

std::optional<long long> Number(std::string_view text) {
    long long value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Only a text that is wholly a number counts: "100x" gives nothing because end stops short of
    // the text's end.
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

std::optional<std::string> FileText(const std::string& path) {
    std::ifstream file(path);
    if (!file) return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(file), {});
}

int AffinityProcessors() {
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    return sched_getaffinity(0, sizeof allowed, &allowed) == 0 ? CPU_COUNT(&allowed)
                                                               : int(std::thread::hardware_concurrency());
}

}  // namespace

std::optional<int> CpuMaxLimit(std::string_view cpuMax) {
    // Strips the trailing newline, so "200000 100000\n" still splits into two numbers.
    while (!cpuMax.empty() && (cpuMax.back() == '\n' || cpuMax.back() == ' '))
        cpuMax.remove_suffix(1);
    const std::size_t space = cpuMax.find(' ');
    if (space == std::string_view::npos) return std::nullopt;
    const std::optional<long long> quota = Number(cpuMax.substr(0, space)),
                                   period = Number(cpuMax.substr(space + 1));
    if (!quota || !period || *quota <= 0 || *period <= 0) return std::nullopt;
    // Rounds up: "150000 100000" gives (150000 + 99999) / 100000 = 2 processors.
    return int(std::min<long long>((*quota + *period - 1) / *period, kMaxConversionJobs));
}

std::optional<int> CgroupCpuLimit(std::string_view selfCgroup, const CgroupFileReader& readCpuMax) {
    // The cgroup v2 line is "0::/path"; the others belong to v1 hierarchies.
    std::string path;
    for (std::size_t start = 0; start < selfCgroup.size();) {
        const std::size_t end = std::min(selfCgroup.find('\n', start), selfCgroup.size());
        const std::string_view line = selfCgroup.substr(start, end - start);
        // substr(3) keeps the leading slash: "0::/a/b" gives "/a/b"; with several such lines the
        // last one wins.
        if (line.starts_with("0::/")) path = line.substr(3);
        start = end + 1;
    }
    // A process with no v2 line (only v1 hierarchies) gets no limit.
    if (path.empty()) return std::nullopt;
    std::optional<int> limit;
    // A quota on any cgroup above this one binds it too.
    for (;;) {
        if (const std::optional<std::string> text = readCpuMax(path))
            if (const std::optional<int> here = CpuMaxLimit(*text))
                limit = std::min(limit.value_or(*here), *here);
        if (path == "/") return limit;
        const std::size_t slash = path.rfind('/');
        // Climbs one level each pass: "/a/b", then "/a", then "/" (rfind gives 0 for "/a"), where
        // the loop returns.
        path = slash == 0 ? "/" : path.substr(0, slash);
    }
}

int DefaultConversionJobs() {
    int processors = AffinityProcessors();
    if (const std::optional<std::string> self = FileText("/proc/self/cgroup")) {
        const std::optional<int> quota = CgroupCpuLimit(*self, [](const std::string& path) {
            // The root maps to "/sys/fs/cgroup/cpu.max" with no doubled slash.
            return FileText("/sys/fs/cgroup" + (path == "/" ? std::string() : path) + "/cpu.max");
        });
        if (quota) processors = std::min(processors, *quota);
    }
    // The clamp also covers a count of 0, which hardware_concurrency may return.
    return std::clamp(processors, 1, kMaxConversionJobs);
}

}  // namespace pixmerge
