/*
 * Runs the convert command, which turns each picture file into the --to format with the
 * converter's load and save options. ParseRequest turns the arguments, and any --files-from list,
 * into a ConvertRequest. PlanJobs groups the inputs by the file they would write. RunConvert then
 * runs those groups on several threads. Every group reports through one shared ConvertReport,
 * whose failure count sets the exit status. Usage errors are thrown before any file is read or
 * written.
 */
#include "convert_command.h"

#include "cli/arguments.h"
#include "cli/convert_report.h"
#include "cli/picture_files.h"
#include "cli/printed_names.h"
#include "codecs/conversion_jobs.h"
#include "codecs/image_file.h"
#include "codecs/option_names.h"
#include "codecs/picture_save.h"
#include "engine/errors.h"
#include "engine/file_io.h"
#include "engine/graphic.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <iterator>
#include <map>
#include <new>
#include <optional>

namespace pixmerge::cli {

namespace {

// Everything the command line asks for; ParseRequest fills it and it is only read once the jobs
// start.
struct ConvertRequest {
    std::vector<std::string> inputs;
    std::optional<TImageFileFormat> format;
    std::optional<std::string> folder;
    TLoadOptions load;
    // The options given, applied in order to the format's default options once --to is known.
    std::vector<std::function<void(TSaveOptions&)>> saveSettings;
    TSaveOptions save;
    bool force = false, skipExisting = false;
    // Replaced by -j, which accepts only 1..kMaxConversionJobs.
    int jobs = DefaultConversionJobs();
    std::optional<std::string> filesFrom;
    // Becomes '\0' with --null or -0, so that a list can hold names that contain newlines.
    char listSeparator = '\n';
};

// Copies the option's word/value pairs into a table, so the shared Choice can match the word given
// and throw a UsageError naming the option when nothing matches.
template <typename T, std::size_t N>
T Choice(const std::string& option, const std::string& word, const std::array<TOptionName<T>, N>& names) {
    std::vector<std::pair<std::string, T>> table;
    table.reserve(N);
    for (const TOptionName<T>& name : names)
        table.emplace_back(name.word, name.value);
    return cli::Choice(option, word, table);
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

// --null and -0 share this one option body, so both spellings always set the same separator.
CommandOption<ConvertRequest> NulSeparatedOption(std::string help) {
    return {false, std::move(help),
            [](ConvertRequest& r, const std::string&, const std::string&) { r.listSeparator = '\0'; }};
}

// Built once, on first use; the map's order is also the order in which --help lists the options.
const CommandOptions<ConvertRequest>& Options() {
    static const CommandOptions<ConvertRequest> options = {
        {"--to", FormatOption<ConvertRequest>("--to " + FormatWordList() + "  the format to write")},
        {"--out",
         {true, "--out DIR              the folder to write into (default: each input's folder)",
          [](ConvertRequest& r, const std::string&, const std::string& v) { r.folder = v; }}},
        {"--quality",
         {true, "--quality N            JPEG quality 1..100 (default 90; other values 0..255 give 25)",
          [](ConvertRequest& r, const std::string& o, const std::string& v) {
              // Only checked against 0..255 here; what each value means is left to the JPEG
              // writer.
              const int quality = ParseInteger(o, v, 0, 255);
              // The value is captured by copy, so the setting still holds after the option's word
              // is gone; when an option is given twice, the later setting runs last and wins.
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
              // An unknown word throws here, while the arguments are still being read, and not
              // later when files are written.
              const TTiffCompression compression = Choice(o, v, kTiffCompressionNames);
              r.saveSettings.emplace_back([=](TSaveOptions& save) { save.tiffCompression = compression; });
          }}},
        {"--read-res",
         {true,
          "--read-res " + Words(kLoadResolutionNames) + "  the depth pictures are loaded at (default auto)",
          [](ConvertRequest& r, const std::string& o, const std::string& v) {
              // Load options need no format, so they go straight into the request.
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
          "-j N                   convert N files at once (default: one per processor it may use, here " +
              std::to_string(DefaultConversionJobs()) + ")",
          [](ConvertRequest& r, const std::string& o, const std::string& v) {
              r.jobs = ParseInteger(o, v, 1, kMaxConversionJobs);
          }}},
        {"--force",
         {false,
          "--force                replace an output that an earlier input of the run wrote, or that is "
          "one of its inputs",
          [](ConvertRequest& r, const std::string&, const std::string&) { r.force = true; }}},
        {"--skip-existing",
         {false,
          "--skip-existing        keep an output that exists and reads as a whole picture (resumes a run)",
          [](ConvertRequest& r, const std::string&, const std::string&) { r.skipExisting = true; }}},
        {"--files-from",
         {true,
          "--files-from FILE      convert the files FILE names too, one a line (- reads standard input)",
          [](ConvertRequest& r, const std::string&, const std::string& v) { r.filesFrom = v; }}},
        {"--null",
         NulSeparatedOption("--null                 with --files-from: the names end in NUL, not newline")},
        {"-0", NulSeparatedOption("-0                     the same as --null")},
        {"--dither",
         {false, "--dither               dither when colours are reduced",
          [](ConvertRequest& r, const std::string&, const std::string&) {
              // Dithering applies both when pictures are loaded and when they are saved, so it is
              // recorded in both places.
              r.load.dither = true;
              r.saveSettings.emplace_back([](TSaveOptions& save) { save.dither = true; });
          }}},
    };
    return options;
}

// The names a list holds, each ending in the separator (the last one may end with the text); empty ones are
// left out.
std::vector<std::string> ListedNames(const std::string& list, char separator) {
    std::vector<std::string> names;
    std::size_t start = 0;
    while (start < list.size()) {
        // find returns npos when no separator is left; taking the minimum with the size ends the
        // last name at the end of the text. For "a\n\nb" the loop gives "a", skips the empty name
        // between the two separators, and then gives "b".
        const std::size_t end = std::min(list.find(separator, start), list.size());
        if (end > start) names.push_back(list.substr(start, end - start));
        start = end + 1;
    }
    return names;
}

std::string ReadList(const std::string& path) {
    // The whole list is read into memory before any name is split off; a file that cannot be
    // opened is a usage error, so the run stops before any conversion starts.
    if (path == kStandardStream) return {std::istreambuf_iterator<char>(std::cin), {}};
    std::ifstream file(path, std::ios::binary);
    if (!file) throw UsageError("--files-from: cannot read \"" + path + "\"");
    return {std::istreambuf_iterator<char>(file), {}};
}

ConvertRequest ParseRequest(const std::vector<std::string>& args) {
    ConvertRequest request;
    // The options fill in the request and the other words are collected in request.inputs.
    ApplyOptions(args, Options(), request, request.inputs);
    // Listed names come after the command-line inputs, so they convert and claim outputs after
    // those.
    if (request.filesFrom)
        std::ranges::move(ListedNames(ReadList(*request.filesFrom), request.listSeparator),
                          std::back_inserter(request.inputs));
    // Checked only after the list has been read, so that a run whose inputs all come from
    // --files-from is accepted.
    if (request.inputs.empty()) throw UsageError("convert needs at least one INPUT");
    if (!request.format) throw UsageError("convert needs --to FORMAT");
    request.save = DefaultSaveOptions(*request.format);
    // Applied in command-line order on top of the format's defaults.
    for (const auto& setting : request.saveSettings)
        setting(request.save);
    return request;
}

// The input's name with the format's extension, in the output folder or beside the input.
std::string OutputPath(const std::string& input, TImageFileFormat format,
                       const std::optional<std::string>& folder) {
    namespace fs = std::filesystem;
    // stem drops only the last extension, so "a.tar.png" keeps "a.tar"; the name's letter case and
    // length stay as given.
    const fs::path name = fs::path(input).stem().string() + LowerCase(ExtensionOf(format));
    // An input with no folder part, such as "pic.png", has an empty parent path, so the output is
    // written in the current directory.
    return ((folder ? fs::path(*folder) : fs::path(input).parent_path()) / name).string();
}

// Two spellings of one file ("o/pic.png", "./o//pic.png", through a linked folder) compare equal.
std::string SameFileKey(const std::string& path) {
    std::error_code ignored;
    // weakly_canonical resolves links and "." or ".." through the part of the path that exists; on
    // error it returns an empty path, and the spelling as given is used instead.
    const std::filesystem::path absolute = std::filesystem::weakly_canonical(path, ignored);
    return (absolute.empty() ? std::filesystem::path(path) : absolute).lexically_normal().string();
}

// Converts one input; every failure, of whatever kind, is reported with the input's name.
bool ConvertOne(const ConvertRequest& request, const std::string& input, const std::string& output,
                ConvertReport& report) {
    // Every failure message goes through here, so the input and output names are quoted the same
    // way in all of them.
    const auto failed = [&](const std::string& message) {
        report.Failed("pixmerge: " + WithNamesQuoted(message, {input, output}));
    };
    try {
        // A picture that loads but fails to save still reaches the handlers below, so a
        // half-finished conversion is reported as a failure.
        const std::unique_ptr<TBitmap> picture = LoadImageFile(input, request.load);
        SaveImageFile(output, *request.format, *picture, request.save);
        report.Converted("Converted " + ShellQuoted(input) + " to " + ShellQuoted(output));
        return true;
    } catch (const EPixmergeError& error) {
        failed(error.what());
    } catch (const std::bad_alloc&) {
        failed(input + ": not enough memory to convert it");
    } catch (const std::exception& error) {
        failed(input + ": " + error.what());
    }
    // Only reached after a failure has been reported, so the caller never records this input as
    // the one that wrote the output.
    return false;
}

// Whether the file exists and reads as a whole picture: what a run stopped midway leaves is never that,
// since each output is renamed into place once it is complete.
bool IsCompletePicture(const std::string& path) {
    // The error_code overload makes an unreadable folder count as "not there" instead of throwing.
    std::error_code unknown;
    if (!std::filesystem::exists(path, unknown)) return false;
    try {
        TLoadOptions options;
        // The file is loaded at full colour only to check that it reads completely; the picture is
        // not used afterwards.
        options.readRes = TLoadResolution::lColorTrue;
        return !LoadImageFile(path, options)->Empty();
    } catch (const std::exception&) {
        return false;
    }
}

// The inputs that would be written to one output file, in the order given; they
// convert one after another, so that which of them is written does not depend on
// the number of jobs.
struct OutputJob {
    // The output spelled as the first input that maps to it; later inputs reach the same job
    // through SameFileKey.
    std::string output;
    std::vector<std::string> inputs;
    bool replacesInput = false;  // the output is one of the run's input files
};

std::vector<OutputJob> PlanJobs(const ConvertRequest& request) {
    // Built once from all the inputs, so that each output can be checked against every input of
    // the run.
    const TFileSet inputFiles(request.inputs);
    std::vector<OutputJob> jobs;
    std::map<std::string, std::size_t> jobFor;
    for (const std::string& input : request.inputs) {
        const std::string output = OutputPath(input, *request.format, request.folder);
        // Keyed by SameFileKey, so "a.png" and "a.bmp" both giving "a.jpg" (or "./a.jpg") join one
        // job; the map holds an index into jobs, so the jobs keep the order of first appearance.
        const auto [job, added] = jobFor.try_emplace(SameFileKey(output), jobs.size());
        if (added) jobs.push_back({output, {}, inputFiles.Contains(output)});
        jobs[job->second].inputs.push_back(input);
    }
    return jobs;
}

void RunJob(const ConvertRequest& request, const OutputJob& job, ConvertReport& report) {
    // Points to the input whose conversion wrote the output; the pointer stays valid because
    // job.inputs outlives the loop.
    const std::string* writtenFor = nullptr;
    for (const std::string& input : job.inputs) {
        const std::string inputName = ShellQuoted(input), outputName = ShellQuoted(job.output);
        report.Started(inputName);
        // The order of these checks matters. A second input to an output that was written is
        // refused first. With --skip-existing, a skipped input leaves writtenFor unset, so the
        // next input is skipped too. A complete output that is also an input is skipped rather
        // than refused.
        if (writtenFor && !request.force)
            report.Failed("pixmerge: " + inputName + ": not converted, since " + outputName +
                          " was written for " + ShellQuoted(*writtenFor) + " (--force replaces it)");
        else if (request.skipExisting && IsCompletePicture(job.output))
            report.Skipped("Skipped " + inputName + ", since " + outputName + " exists");
        else if (job.replacesInput && !request.force)
            report.Failed("pixmerge: " + inputName + ": not converted, since " + outputName +
                          " is an input of this run (--force replaces it)");
        else if (ConvertOne(request, input, job.output, report))
            writtenFor = &input;
    }
}

}  // namespace

// Read from the same table that parses the options, so the help cannot list an option the parser
// lacks.
std::vector<std::string> ConvertHelp() {
    return OptionHelp(Options());
}

int RunConvert(const std::vector<std::string>& args) {
    const ConvertRequest request = ParseRequest(args);
    const std::vector<OutputJob> jobs = PlanJobs(request);
    // The progress line is drawn only when standard error is a terminal; redirected runs print
    // result lines only.
    ConvertReport report(request.inputs.size(), isatty(STDERR_FILENO) != 0);
    // Inputs that share an output stay in one job and run one after another, so the input that
    // writes a shared output is always the same, whatever the number of jobs.
    ForEachConversionJob(jobs.size(), request.jobs,
                         [&](std::size_t job) { RunJob(request, jobs[job], report); });
    report.Summarize();
    // A skipped input is not a failure; any refused or failed input makes the status 1.
    return report.Failures() == 0 ? 0 : 1;
}

}  // namespace pixmerge::cli
