#pragma once
// Picture files for the commands, all read one way: through TPicture's readers,
// BMP by the engine at the file's depth and the codecs' other formats at 24 bits
// (the program registers them with RegisterPictureFileFormats at its start); an
// unknown extension is refused. Files are written by SavePicture
// (codecs/picture_save.h) in the format --to or the output's extension names.
//
// "-" is standard input or output, where one picture flows: the input's format
// is told by its bytes; the output's must be named with --to. The picture goes
// to standard output whole once it is ready, so that a command that fails
// writes nothing there. A terminal is refused either way.

#include "cli/arguments.h"
#include "codecs/image_file.h"
#include "engine/fc_bitmap.h"
#include "engine/graphic.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace pixmerge::cli {

inline constexpr const char* kStandardStream = "-";

void LoadPicture(const std::string& path, TPicture& picture);
void LoadPicture(const std::string& path, TfcBitmap& bitmap);

// Where and in which format an output is written, checked before any file is read.
struct PictureOutput {
    std::string path;
    TImageFileFormat format;
};

// The output's format: the one --to named, or its extension's. UsageError when neither names one, or when
// the output is standard output and that is a terminal.
PictureOutput CheckedOutput(const std::string& path, std::optional<TImageFileFormat> named);

// Writes the bitmap, which it leaves empty.
void SavePicture(const PictureOutput& output, TfcBitmap&& bitmap);

// The words of --to: each format's extensions without the dot ("jpg", "jpeg", "bmp", ...).
const std::vector<std::pair<std::string, TImageFileFormat>>& FormatWords();
// "jpg|jpeg|bmp|..."
std::string FormatWordList();

// The help of --to for a command with one OUTPUT.
inline constexpr const char* kOutputFormatHelp = "--to FORMAT            the format of OUTPUT (needed for -)";

// --to FORMAT, which sets the request's format (letter case ignored).
template <typename Request>
CommandOption<Request> FormatOption(std::string help) {
    return {true, std::move(help), [](Request& request, const std::string& option, const std::string& value) {
                request.format = Choice(option, value, FormatWords());
            }};
}

// A command whose only option is --to (apply, sample).
struct OutputFormatRequest {
    std::optional<TImageFileFormat> format;
};
const CommandOptions<OutputFormatRequest>& OutputFormatOptions();

}  // namespace pixmerge::cli
