#pragma once
// Carrying out a planned conversion: several files at once on threads of the
// run's own (the bytes are those of one file at a time), what came of each
// file, the wallpaper it leaves, and the summary a user reads afterwards. A
// stop ends the run once the files being converted are written; an EPS render
// ends at once.

#include "converter/conversion_plan.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

namespace pixmerge {

enum class TFileOutcome { Converted, Skipped, Failed, Stopped };

struct TFileResult {
    TFileOutcome outcome = TFileOutcome::Stopped;
    std::string reason;  // why it was skipped or failed
};

// Told from the run's threads, as each file of the plan starts and ends (refused and skipped ones only end).
class TConversionListener {
public:
    virtual ~TConversionListener() = default;
    virtual void Started(std::size_t file) = 0;
    virtual void Finished(std::size_t file, const TFileResult& result) = 0;
};

// Converts one planned file, writing nothing when it fails; throws what it fails with (EStopped when asked to
// stop).
using TFileConverter = std::function<void(const TPlannedFile& file)>;

// Loads the source with the request's load options and writes the target in the plan's format with its
// save options (dithering as the load's); an EPS render ends when the stop is requested.
TFileConverter PictureFileConverter(const TConversionRequest& request, std::stop_token stop);

// Converts the plan's files, jobs at once; what came of each, in the plan's order.
std::vector<TFileResult> RunConversion(const TConversionPlan& plan, const TFileConverter& convert, int jobs,
                                       std::stop_token stop, TConversionListener& listener);

// The file the desktop wallpaper becomes after the run, when bitmaps are made the wallpaper: the last one
// written in the plan's order (the source highest in the list).
std::optional<std::string> WallpaperAfter(const TConversionRequest& request, const TConversionPlan& plan,
                                          const std::vector<TFileResult>& results);

// What the run did, as a line ("12 converted, 1 skipped, 2 failed.") and the files that were not converted,
// each with its reason, one to a line.
struct TRunSummary {
    std::size_t converted = 0, skipped = 0, failed = 0, stopped = 0;
    std::string line;
    std::string details;
};
TRunSummary SummaryOf(const TConversionPlan& plan, const std::vector<TFileResult>& results);

}  // namespace pixmerge
