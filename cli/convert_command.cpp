#include "convert_command.h"

#include "cli/arguments.h"
#include "codecs/image_file.h"
#include "engine/errors.h"
#include "engine/graphic.h"

#include <unistd.h>

#include <filesystem>
#include <functional>
#include <iostream>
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
    TSaveOptions save;
    bool force = false;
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
         {true, "--quality N            JPEG quality 1..100 (other values 0..255 give 25)",
          [](ConvertRequest& r, const std::string& o, const std::string& v) {
              r.save.jpegQuality = ParseInteger(o, v, 0, 255);
          }}},
        {"--smooth",
         {true, "--smooth N             JPEG smoothing 1..100 (other values 0..255 give 5)",
          [](ConvertRequest& r, const std::string& o, const std::string& v) {
              r.save.jpegSmooth = ParseInteger(o, v, 0, 255);
          }}},
        {"--interlaced",
         {false, "--interlaced           write PNG files interlaced (Adam7)",
          [](ConvertRequest& r, const std::string&, const std::string&) { r.save.pngInterlaced = true; }}},
        {"--tiff-compression",
         {true, "--tiff-compression NONE|CCITT|FAXCCITT3|FAXCCITT4|LZW|PACKBITS  (default NONE)",
          [](ConvertRequest& r, const std::string& o, const std::string& v) {
              r.save.tiffCompression = Choice<TTiffCompression>(o, v,
                                                                {{"NONE", TTiffCompression::sNONE},
                                                                 {"CCITT", TTiffCompression::sCCITT},
                                                                 {"FAXCCITT3", TTiffCompression::sFAXCCITT3},
                                                                 {"FAXCCITT4", TTiffCompression::sFAXCCITT4},
                                                                 {"LZW", TTiffCompression::sLZW},
                                                                 {"PACKBITS", TTiffCompression::sPACKBITS}});
          }}},
        {"--read-res",
         {true, "--read-res vga|mono|16|256|true|auto  the depth pictures are loaded at (default auto)",
          [](ConvertRequest& r, const std::string& o, const std::string& v) {
              r.load.readRes = Choice<TLoadResolution>(o, v,
                                                       {{"vga", TLoadResolution::lColorVga},
                                                        {"mono", TLoadResolution::lMonoChrome},
                                                        {"16", TLoadResolution::lColor16},
                                                        {"256", TLoadResolution::lColor256},
                                                        {"true", TLoadResolution::lColorTrue},
                                                        {"auto", TLoadResolution::lAutoMatic}});
          }}},
        {"--write-res",
         {true, "--write-res vga|mono|16|256|true|gray|auto  the depth files are written at (default auto)",
          [](ConvertRequest& r, const std::string& o, const std::string& v) {
              r.save.writeRes = Choice<TSaveResolution>(o, v,
                                                        {{"vga", TSaveResolution::sColorVga},
                                                         {"mono", TSaveResolution::sMonoChrome},
                                                         {"16", TSaveResolution::sColor16},
                                                         {"256", TSaveResolution::sColor256},
                                                         {"true", TSaveResolution::sColorTrue},
                                                         {"gray", TSaveResolution::sJpegGray},
                                                         {"auto", TSaveResolution::sAutoMatic}});
          }}},
        {"--force",
         {false, "--force                replace an output that an earlier input of the run wrote",
          [](ConvertRequest& r, const std::string&, const std::string&) { r.force = true; }}},
        {"--dither",
         {false, "--dither               dither when colours are reduced",
          [](ConvertRequest& r, const std::string&, const std::string&) {
              r.load.dither = true;
              r.save.dither = true;
          }}},
    };
    return options;
}

ConvertRequest ParseRequest(const std::vector<std::string>& args) {
    ConvertRequest request;
    ApplyOptions(args, 0, Options(), request, &request.inputs);
    if (request.inputs.empty()) throw UsageError("convert needs at least one INPUT");
    if (!request.format) throw UsageError("convert needs --to FORMAT");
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
bool ConvertOne(const ConvertRequest& request, const std::string& input, const std::string& output) {
    try {
        const std::unique_ptr<TBitmap> picture = LoadImageFile(input, request.load);
        SaveImageFile(output, *request.format, *picture, request.save);
        std::cout << "Converted " << input << " to " << output << "\n";
        return true;
    } catch (const EPixmergeError& error) {
        std::cerr << "pixmerge: " << error.what() << "\n";
    } catch (const std::bad_alloc&) {
        std::cerr << "pixmerge: " << input << ": not enough memory to convert it\n";
    } catch (const std::exception& error) {
        std::cerr << "pixmerge: " << input << ": " << error.what() << "\n";
    }
    return false;
}

}  // namespace

std::vector<std::string> ConvertHelp() {
    return OptionHelp(Options());
}

int RunConvert(const std::vector<std::string>& args) {
    const ConvertRequest request = ParseRequest(args);
    const bool showProgress = isatty(STDERR_FILENO) != 0;
    // An output written by one input is not replaced by a later one, unless --force.
    std::map<std::string, std::string> writtenFor;
    int failures = 0;
    for (std::size_t i = 0; i < request.inputs.size(); ++i) {
        const std::string& input = request.inputs[i];
        const std::string output = OutputPath(input, *request.format, request.folder);
        if (showProgress)
            std::cerr << "[" << i + 1 << "/" << request.inputs.size() << "] " << input << " -> " << output
                      << "\n";
        const std::string key = SameFileKey(output);
        const auto written = writtenFor.find(key);
        if (written != writtenFor.end() && !request.force) {
            std::cerr << "pixmerge: " << input << ": not converted, since " << output << " was written for "
                      << written->second << " (--force replaces it)\n";
            ++failures;
        } else if (ConvertOne(request, input, output)) {
            writtenFor.try_emplace(key, input);
        } else {
            ++failures;
        }
    }
    return failures == 0 ? 0 : 1;
}

}  // namespace pixmerge::cli
