/*
 * Turns a conversion plan into one result per file and reports on them. RunConversion gives
 * ForEachConversionJob the file count and a callback that runs Convert for an index, stores the
 * result at that same index and tells the listener. PictureFileConverter builds the per-file
 * converter as a lambda that holds its own copies of the options. WallpaperAfter and SummaryOf
 * read a finished result list in step with plan.files, so they need one result per planned file.
 */
#include "converter/conversion_run.h"

#include "codecs/conversion_jobs.h"
#include "engine/errors.h"

#include <memory>
#include <new>

namespace pixmerge {
namespace {

TFileResult Convert(const TPlannedFile& file, const TFileConverter& convert, const std::stop_token& stop) {
    // The checks run in order: a refused file fails with its refusal reason even if it is also
    // skipped, and a refused or skipped file never counts as stopped.
    if (!file.refused.empty()) return {TFileOutcome::Failed, file.refused};
    if (file.skipped) return {TFileOutcome::Skipped, "\"" + file.target + "\" exists already"};
    // A file not yet begun when a stop is requested is marked Stopped without calling the
    // converter.
    if (stop.stop_requested()) return {TFileOutcome::Stopped, {}};
    // Handlers are tried in order: EStopped becomes Stopped, bad_alloc gets a fixed message, and
    // any other std::exception fails with its what() text; bad_alloc must come before
    // std::exception, which it derives from.
    try {
        convert(file);
        return {TFileOutcome::Converted, {}};
    } catch (const EStopped&) {
        return {TFileOutcome::Stopped, {}};
    } catch (const std::bad_alloc&) {
        return {TFileOutcome::Failed, "There is not enough memory to convert it."};
    } catch (const std::exception& error) {
        return {TFileOutcome::Failed, error.what()};
    }
}

}  // namespace

TFileConverter PictureFileConverter(const TConversionRequest& request, std::stop_token stop) {
    TLoadOptions load = request.load;
    load.stop = std::move(stop);
    TSaveOptions save = request.save;
    // Saving dithers as loading does, whatever the request's save options held.
    save.dither = load.dither;
    // The lambda captures by value, so the converter does not depend on request after this
    // returns.
    return [format = request.format, load, save](const TPlannedFile& file) {
        const std::unique_ptr<TBitmap> picture = LoadImageFile(file.source, load);
        SaveImageFile(file.target, format, *picture, save);
    };
}

std::vector<TFileResult> RunConversion(const TConversionPlan& plan, const TFileConverter& convert, int jobs,
                                       std::stop_token stop, TConversionListener& listener) {
    // Sized first so that each callback writes only its own element.
    std::vector<TFileResult> results(plan.files.size());
    ForEachConversionJob(plan.files.size(), jobs, [&](std::size_t file) {
        const TPlannedFile& planned = plan.files[file];
        // Mirrors Convert's first three checks, so refused, skipped and already stopped files get
        // only Finished.
        if (planned.refused.empty() && !planned.skipped && !stop.stop_requested()) listener.Started(file);
        results[file] = Convert(plan.files[file], convert, stop);
        listener.Finished(file, results[file]);
    });
    return results;
}

std::optional<std::string> WallpaperAfter(const TConversionRequest& request, const TConversionPlan& plan,
                                          const std::vector<TFileResult>& results) {
    if (!request.useAsWallpaper || plan.format != TImageFileFormat::Bmp) return std::nullopt;
    // Walks backward so that the last converted file wins: the outcomes Converted, Failed,
    // Converted, Stopped give the third file's target.
    for (std::size_t file = plan.files.size(); file-- > 0;)
        if (results[file].outcome == TFileOutcome::Converted) return plan.files[file].target;
    return std::nullopt;
}

TRunSummary SummaryOf(const TConversionPlan& plan, const std::vector<TFileResult>& results) {
    TRunSummary summary;
    // In the list's order, from the top.
    for (std::size_t file = plan.files.size(); file-- > 0;) {
        const TFileResult& result = results[file];
        const std::string& source = plan.files[file].source;
        switch (result.outcome) {
            case TFileOutcome::Converted: ++summary.converted; break;
            case TFileOutcome::Skipped:
                ++summary.skipped;
                summary.details += "Skipped " + source + ": " + result.reason + "\n";
                break;
            case TFileOutcome::Failed:
                ++summary.failed;
                summary.details += "Failed " + source + ": " + result.reason + "\n";
                break;
            case TFileOutcome::Stopped:
                ++summary.stopped;
                summary.details += "Not converted " + source + ": the run was stopped.\n";
                break;
        }
    }
    // For 12 converted, 1 skipped, 2 failed and 3 stopped, the line reads "12 converted, 1
    // skipped, 2 failed, 3 not converted (stopped).".
    summary.line = std::to_string(summary.converted) + " converted, " + std::to_string(summary.skipped) +
                   " skipped, " + std::to_string(summary.failed) + " failed";
    if (summary.stopped > 0)
        summary.line += ", " + std::to_string(summary.stopped) + " not converted (stopped)";
    summary.line += ".";
    return summary;
}

}  // namespace pixmerge
