/*
 * Reads pictures from files or standard input into a TPicture or a TfcBitmap, and writes a
 * TfcBitmap to a file or to standard output. Standard input is read whole to end of file, and its
 * format is judged from the bytes: BMP goes to the engine's stream reader and anything else to the
 * codecs at true colour. CheckedOutput fixes the output's path and format before work starts.
 * SavePicture then either saves to the file or encodes into memory and writes the result with a
 * loop that handles partial writes. FormatWords builds, once, the table that both --to and the
 * extension error messages use.
 */
#include "picture_files.h"

#include "cli/arguments.h"
#include "codecs/picture_save.h"
#include "engine/errors.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <sstream>
#include <vector>

namespace pixmerge::cli {

namespace {

std::vector<std::uint8_t> ReadStandardInput() {
    // Refused before reading, since a terminal would otherwise wait for typed input.
    if (isatty(STDIN_FILENO)) throw UsageError("standard input is a terminal: pipe a picture into it");
    std::vector<std::uint8_t> bytes;
    // A 65536-byte chunk on the stack; the vector grows by each chunk actually read.
    std::uint8_t buffer[1 << 16];
    for (;;) {
        const ssize_t count = ::read(STDIN_FILENO, buffer, sizeof buffer);
        // A read cut short by a signal is retried rather than reported.
        if (count < 0 && errno == EINTR) continue;
        if (count < 0)
            throw EInvalidGraphic(std::string("Cannot read standard input: ") + std::strerror(errno));
        // End of input. An empty input returns an empty vector and is left for the format check to
        // judge.
        if (count == 0) return bytes;
        bytes.insert(bytes.end(), buffer, buffer + count);
    }
}

// The picture on standard input: BMP by the engine at the file's depth, as a BMP file is read, the other
// formats by the codecs at 24 bits.
template <typename Graphic>
void LoadStandardInput(Graphic& graphic) {
    const std::vector<std::uint8_t> bytes = ReadStandardInput();
    if (FormatOfBytes(bytes) == TImageFileFormat::Bmp) {
        std::istringstream stream(std::string(bytes.begin(), bytes.end()));
        try {
            graphic.LoadFromStream(stream);
        } catch (const EInvalidGraphic& error) {
            // The message is prefixed with "-" in quotes so that it names the source, as a file's
            // message names the file.
            throw EInvalidGraphic(std::string("\"-\": ") + error.what());
        }
        return;
    }
    TLoadOptions options;
    // Non-BMP input is decoded at true colour, matching how files of those formats are read.
    options.readRes = TLoadResolution::lColorTrue;
    const std::unique_ptr<TBitmap> picture = LoadImageBytes(bytes, kStandardStream, options);
    graphic.Assign(picture.get());
}

void WriteStandardOutput(const std::string& bytes) {
    // write may take fewer bytes than offered, so the loop resumes at done until every byte is
    // out.
    for (std::size_t done = 0; done < bytes.size();) {
        const ssize_t count = ::write(STDOUT_FILENO, bytes.data() + done, bytes.size() - done);
        if (count < 0 && errno == EINTR) continue;
        if (count < 0)
            throw EInvalidGraphic(std::string("Cannot write standard output: ") + std::strerror(errno));
        done += std::size_t(count);
    }
}

}  // namespace

void LoadPicture(const std::string& path, TPicture& picture) {
    if (path != kStandardStream) {
        picture.LoadFromFile(path);
        return;
    }
    // Standard input goes through a TBitmap, which the picture then copies.
    TBitmap bitmap;
    LoadStandardInput(bitmap);
    picture.Assign(&bitmap);
}

void LoadPicture(const std::string& path, TfcBitmap& bitmap) {
    if (path == kStandardStream) {
        LoadStandardInput(bitmap);
        return;
    }
    // The engine's reader, straight into the buffer: no second copy of the pixels.
    if (FormatForExtension(FileExtension(path)) == TImageFileFormat::Bmp) {
        bitmap.LoadFromFile(path);
        return;
    }
    TPicture picture;
    LoadPicture(path, picture);
    bitmap.Assign(picture.Graphic());
}

PictureOutput CheckedOutput(const std::string& path, std::optional<TImageFileFormat> named) {
    if (path == kStandardStream) {
        // Standard output has no extension to judge by, so --to is required. The terminal check
        // follows, so the format error comes first.
        if (!named) throw UsageError("writing to standard output (-) needs --to FORMAT");
        if (isatty(STDOUT_FILENO))
            throw UsageError("standard output is a terminal: send the picture into a file or a pipe");
        return {path, *named};
    }
    // A format named with --to wins over the extension. For example, out.png with --to jpg is
    // written as JPEG.
    const std::optional<TImageFileFormat> format = named ? named : FormatForExtension(FileExtension(path));
    if (!format)
        throw UsageError("\"" + path + "\": its extension names no picture format (one of " +
                         FormatWordList() + "; or give --to FORMAT)");
    return {path, *format};
}

void SavePicture(const PictureOutput& output, TfcBitmap&& bitmap) {
    if (output.path != kStandardStream) {
        pixmerge::SavePicture(output.path, output.format, std::move(bitmap));
        return;
    }
    // Encoded into memory first, so standard output receives the picture whole or, if encoding
    // throws, nothing.
    std::stringstream buffer;
    WritePicture(buffer, output.path, output.format, std::move(bitmap));
    WriteStandardOutput(std::move(buffer).str());
}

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

std::string FormatWordList() {
    std::string words;
    for (const auto& [word, format] : FormatWords())
        words += (words.empty() ? "" : "|") + word;
    return words;
}

const CommandOptions<OutputFormatRequest>& OutputFormatOptions() {
    static const CommandOptions<OutputFormatRequest> options = {
        {"--to", FormatOption<OutputFormatRequest>(kOutputFormatHelp)},
    };
    return options;
}

}  // namespace pixmerge::cli
