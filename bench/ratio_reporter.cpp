/*
 * Registers the memcpy reference benchmark and a console reporter that, besides its usual output,
 * keeps the median row of each benchmark. Finalize prints all kept medians in milliseconds with
 * their ratio to the memcpy's median, and RunWithRatios runs the registered benchmarks through
 * that reporter.
 */
#include "ratio_reporter.h"

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace pixmerge::bench {

namespace {

constexpr const char* kMemcpyName = "Memcpy36MB";

// The memcpy every figure is divided by.
void Memcpy36MB(benchmark::State& state) {
    // 4000 * 3000 * 3 = 36,000,000 bytes, one three-byte-per-pixel picture, hence the name.
    const std::size_t bytes = std::size_t(kPhotoWidth) * kPhotoHeight * 3;
    // Both buffers are written in full at construction, so their memory is touched before the
    // first timed copy.
    std::vector<char> from(bytes, 1), to(bytes, 0);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), bytes);
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(Memcpy36MB)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true)
    ->UseRealTime();

class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median") {
                // The adjusted time is in the run's own unit; for example, 12.5 in kMillisecond
                // gives 12.5 * 1e-3 * 1e3 = 12.5 ms.
                const double ms = run.GetAdjustedRealTime() * UnitToSeconds(run.time_unit) * 1e3;
                medians_.emplace_back(run.run_name.str(), ms);
            }
    }

    void Finalize() override {
        ConsoleReporter::Finalize();
        double memcpyMs = 0;
        for (const auto& [name, ms] : medians_)
            if (name.rfind(kMemcpyName, 0) == 0) memcpyMs = ms;
        std::printf("\n%-60s %10s %8s\n", "benchmark (median)", "ms", "ratio");
        for (const auto& [name, ms] : medians_)
            std::printf("%-60s %10.2f %8.2f\n", name.c_str(), ms, memcpyMs > 0 ? ms / memcpyMs : 0.0);
        std::fflush(stdout);
    }

private:
    static double UnitToSeconds(benchmark::TimeUnit unit) {
        switch (unit) {
            case benchmark::kNanosecond: return 1e-9;
            case benchmark::kMicrosecond: return 1e-6;
            case benchmark::kMillisecond: return 1e-3;
            case benchmark::kSecond: return 1.0;
        }
        return 1.0;
    }

    std::vector<std::pair<std::string, double>> medians_;
};

}  // namespace

int RunWithRatios(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    // Arguments left over after Initialize has removed its own flags end the program with 1 before
    // any benchmark runs.
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}

}  // namespace pixmerge::bench
