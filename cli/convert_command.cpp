#include "convert_command.h"

#include "cli/arguments.h"
#include "cli/convert_report.h"
#include "codecs/conversion_jobs.h"
#include "codecs/image_file.h"
#include "codecs/option_names.h"
#include "codecs/picture_save.h"
#include "engine/errors.h"
#include "engine/file_io.h"
#include "engine/graphic.h"

#include <unistd.h>

#include <array>
#include <filesystem>
#include <functional>
#include <map>
#include <new>
#include <optional>

namespace pixmerge::cli {

namespace {

struct ConvertRequest {
    std::vector<std::string> inputs;
    std::optional<TImageFileFormat> format;
    std::optional<std::string> folder;
    TLoadOptions load;
    // The options given, applied in order to the format's default options once --to is known.
    std::vector<std::function<void(TSaveOptions&)>> saveSettings;
    TSaveOptions save;
    bool force = false;
    int jobs = DefaultConversionJobs();
};

// The value of the word in the table; UsageError naming the words otherwise.
template <typename T>
T Choice(const std::string& option, const std::string& word,
         const std::vector<std::pair<std::string, T>>& table) {
    std::string words;
    for (const auto& [name, value] : table) {
        if (name == word) return value;
        words += (words.empty() ? "" : ", ") + name;
    }
    throw UsageError(option + ": \"" + word + "\" is not one of " + words);
}

template <typename T, std::size_t N>
T Choice(const std::string& option, const std::string& word, const std::array<TOptionName<T>, N>& names) {
    std::vector<std::pair<std::string, T>> table;
    table.reserve(N);
    for (const TOptionName<T>& name : names)
        table.emplace_back(name.word, name.value);
    return Choice(option, word, table);
}

// "NONE|CCITT|...": an option's words for the help.
template <typename T, std::size_t N>
std::string Words(const std::array<TOptionName<T>, N>& names) {
    std::string words;
    for (const TOptionName<T>& name : names) {
        if (!words.empty()) words += '|';
        words += name.word;
    }
    return words;
}

// The words of --to: each format's extensions without the dot ("jpg", "jpeg", "bmp", ...).
const std::vector<std::pair<std::string, TImageFileFormat>>& FormatWords() {
    static const std::vector<std::pair<std::string, TImageFileFormat>> words = [] {
        std::vector<std::pair<std::string, TImageFileFormat>> table;
        for (const TImageFileFormatInfo& info : ImageFileFormats())
            for (const std::string_view extension : info.extensions)
                table.emplace_back(extension.substr(1), info.format);
        return table;
    }();
    return words;
}

std::string FormatWordsHelp() {
    std::string words;
    for (const auto& [word, format] : FormatWords())
        words += (words.empty() ? "" : "|") + word;
    return "--to " + words + "  the format to write";
}

const CommandOptions<ConvertRequest>& Options() {
    static const CommandOptions<ConvertRequest> options = {
        {"--to",
         {true, FormatWordsHelp(),
          [](ConvertRequest& r, const std::string& o, const std::string& v) {
              r.format = Choice(o, v, FormatWords());
          }}},
        {"--out",
         {true, "--out DIR              the folder to write into (default: each input's folder)",
          [](ConvertRequest& r, const std::string&, const std::string& v) { r.folder = v; }}},
        {"--quality",
         {true, "--quality N            JPEG quality 1..100 (default 90; other values 0..255 give 25)",
          [](ConvertRequest& r, const std::string& o, const std::string& v) {
              const int quality = ParseInteger(o, v, 0, 255);
              r.saveSettings.emplace_back([=](TSaveOptions& save) { save.jpegQuality = quality; });
          }}},
        {"--smooth",
         {true, "--smooth N             JPEG smoothing 1..100 (other values 0..255 give 5)",
          [](ConvertRequest& r, const std::string& o, const std::string& v) {
              const int smoothing = ParseInteger(o, v, 0, 255);
              r.saveSettings.emplace_back([=](TSaveOptions& save) { save.jpegSmooth = smoothing; });
          }}},
        {"--interlaced",
         {false, "--interlaced           write PNG files interlaced (Adam7)",
          [](ConvertRequest& r, const std::string&, const std::string&) {
              r.saveSettings.emplace_back([](TSaveOptions& save) { save.pngInterlaced = true; });
          }}},
        {"--tiff-compression",
         {true, "--tiff-compression " + Words(kTiffCompressionNames) + "  (default NONE)",
          [](ConvertRequest& r, const std::string& o, const std::string& v) {
              const TTiffCompression compression = Choice(o, v, kTiffCompressionNames);
              r.saveSettings.emplace_back([=](TSaveOptions& save) { save.tiffCompression = compression; });
          }}},
        {"--read-res",
         {true,
          "--read-res " + Words(kLoadResolutionNames) + "  the depth pictures are loaded at (default auto)",
          [](ConvertRequest& r, const std::string& o, const std::string& v) {
              r.load.readRes = Choice(o, v, kLoadResolutionNames);
          }}},
        {"--write-res",
         {true,
          "--write-res " + Words(kSaveResolutionNames) + "  the depth files are written at (default true)",
          [](ConvertRequest& r, const std::string& o, const std::string& v) {
              const TSaveResolution resolution = Choice(o, v, kSaveResolutionNames);
              r.saveSettings.emplace_back([=](TSaveOptions& save) { save.writeRes = resolution; });
          }}},
        {"-j",
         {true,
          "-j N                   convert N files at once (default: one per core, here " +
              std::to_string(DefaultConversionJobs()) + ")",
          [](ConvertRequest& r, const std::string& o, const std::string& v) {
              r.jobs = ParseInteger(o, v, 1, kMaxConversionJobs);
          }}},
        {"--force",
         {false,
          "--force                replace an output that an earlier input of the run wrote, or that is "
          "one of its inputs",
          [](ConvertRequest& r, const std::string&, const std::string&) { r.force = true; }}},
        {"--dither",
         {false, "--dither               dither when colours are reduced",
          [](ConvertRequest& r, const std::string&, const std::string&) {
              r.load.dither = true;
              r.saveSettings.emplace_back([](TSaveOptions& save) { save.dither = true; });
          }}},
    };
    return options;
}

ConvertRequest ParseRequest(const std::vector<std::string>& args) {
    ConvertRequest request;
    ApplyOptions(args, 0, Options(), request, &request.inputs);
    if (request.inputs.empty()) throw UsageError("convert needs at least one INPUT");
    if (!request.format) throw UsageError("convert needs --to FORMAT");
    request.save = DefaultSaveOptions(*request.format);
    for (const auto& setting : request.saveSettings)
        setting(request.save);
    return request;
}

// The input's name with the format's extension, in the output folder or beside the input.
std::string OutputPath(const std::string& input, TImageFileFormat format,
                       const std::optional<std::string>& folder) {
    namespace fs = std::filesystem;
    const fs::path name = fs::path(input).stem().string() + LowerCase(ExtensionOf(format));
    return ((folder ? fs::path(*folder) : fs::path(input).parent_path()) / name).string();
}

// Two spellings of one file ("o/pic.png", "./o//pic.png", through a linked folder) compare equal.
std::string SameFileKey(const std::string& path) {
    std::error_code ignored;
    const std::filesystem::path absolute = std::filesystem::weakly_canonical(path, ignored);
    return (absolute.empty() ? std::filesystem::path(path) : absolute).lexically_normal().string();
}

// Converts one input; every failure, of whatever kind, is reported with the input's name.
bool ConvertOne(const ConvertRequest& request, const std::string& input, const std::string& output,
                ConvertReport& report) {
    try {
        const std::unique_ptr<TBitmap> picture = LoadImageFile(input, request.load);
        SaveImageFile(output, *request.format, *picture, request.save);
        report.Converted("Converted " + input + " to " + output);
        return true;
    } catch (const EPixmergeError& error) {
        report.Failed("pixmerge: " + std::string(error.what()));
    } catch (const std::bad_alloc&) {
        report.Failed("pixmerge: " + input + ": not enough memory to convert it");
    } catch (const std::exception& error) {
        report.Failed("pixmerge: " + input + ": " + error.what());
    }
    return false;
}

// The inputs that would be written to one output file, in the order given; they
// convert one after another, so that which of them is written does not depend on
// the number of jobs.
struct OutputJob {
    std::string output;
    std::vector<std::string> inputs;
    bool replacesInput = false;  // the output is one of the run's input files
};

std::vector<OutputJob> PlanJobs(const ConvertRequest& request) {
    const TFileSet inputFiles(request.inputs);
    std::vector<OutputJob> jobs;
    std::map<std::string, std::size_t> jobFor;
    for (const std::string& input : request.inputs) {
        const std::string output = OutputPath(input, *request.format, request.folder);
        const auto [job, added] = jobFor.try_emplace(SameFileKey(output), jobs.size());
        if (added) jobs.push_back({output, {}, inputFiles.Contains(output)});
        jobs[job->second].inputs.push_back(input);
    }
    return jobs;
}

void RunJob(const ConvertRequest& request, const OutputJob& job, ConvertReport& report) {
    const std::string* writtenFor = nullptr;
    for (const std::string& input : job.inputs) {
        report.Started(input);
        if (job.replacesInput && !request.force)
            report.Failed("pixmerge: " + input + ": not converted, since " + job.output +
                          " is an input of this run (--force replaces it)");
        else if (writtenFor && !request.force)
            report.Failed("pixmerge: " + input + ": not converted, since " + job.output +
                          " was written for " + *writtenFor + " (--force replaces it)");
        else if (ConvertOne(request, input, job.output, report))
            writtenFor = &input;
    }
}

}  // namespace

std::vector<std::string> ConvertHelp() {
    return OptionHelp(Options());
}

int RunConvert(const std::vector<std::string>& args) {
    const ConvertRequest request = ParseRequest(args);
    const std::vector<OutputJob> jobs = PlanJobs(request);
    ConvertReport report(request.inputs.size(), isatty(STDERR_FILENO) != 0);
    ForEachConversionJob(jobs.size(), request.jobs,
                         [&](std::size_t job) { RunJob(request, jobs[job], report); });
    report.Summarize();
    return report.Failures() == 0 ? 0 : 1;
}

}  // namespace pixmerge::cli
