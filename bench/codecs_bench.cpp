// Decoding and encoding a 4000 x 3000 photo as JPEG, PNG and LZW TIFF, and whole
// conversions by `pixmerge convert` beside `vips copy` and ImageMagick's
// `convert` doing the same conversion with the same settings, in the same run.

#include "photo.h"
#include "ratio_reporter.h"

#include "codecs/child_process.h"
#include "codecs/image_file.h"
#include "tests/support/scratch_folder.h"

#include <filesystem>
#include <string>
#include <vector>

namespace pixmerge::bench {

namespace {

namespace fs = std::filesystem;

// Each benchmark runs five repetitions of exactly three iterations and reports only the
// aggregates. The time is taken by the wall clock, so work done by child processes is counted too.
void Configure(benchmark::internal::Benchmark* b) {
    b->Unit(benchmark::kMillisecond)
        ->Repetitions(5)
        ->ReportAggregatesOnly(true)
        ->UseRealTime()
        ->Iterations(3);
}

// The photo, written once per run in each format, in a folder removed at exit.
class PhotoFiles {
public:
    // The photo is drawn once and kept in picture_, which the Encode benchmarks reuse. The three
    // input files are written from it here, so picture_ must be assigned before the saves.
    PhotoFiles() {
        TfcBitmap photo;
        FillPhoto(photo, kPhotoWidth, kPhotoHeight);
        picture_.Assign(&photo);
        SaveImageFile(Jpeg(), TImageFileFormat::Jpeg, picture_, JpegSettings());
        SaveImageFile(Png(), TImageFileFormat::Png, picture_, TrueColor());
        SaveImageFile(Tiff(), TImageFileFormat::Tiff, picture_, LzwSettings());
    }
    static PhotoFiles& Get() {
        // This function-local static is built on first use by whichever benchmark comes first.
        // Later benchmarks share the same files instead of writing them again.
        static PhotoFiles files;
        return files;
    }

    const TBitmap& Picture() const { return picture_; }
    std::string Jpeg() const { return folder_.File("photo.jpg"); }
    std::string Png() const { return folder_.File("photo.png"); }
    std::string Tiff() const { return folder_.File("photo.tif"); }
    std::string Out(const std::string& name) const { return folder_.File(name); }

    static TSaveOptions TrueColor() {
        TSaveOptions options;
        options.writeRes = TSaveResolution::sColorTrue;
        return options;
    }
    static TSaveOptions JpegSettings() {
        TSaveOptions options = TrueColor();
        options.jpegQuality = 75;
        return options;
    }
    static TSaveOptions LzwSettings() {
        TSaveOptions options = TrueColor();
        options.tiffCompression = TTiffCompression::sLZW;
        return options;
    }

private:
    const test::ScratchFolder folder_;
    TBitmap picture_;
};

// Here file points to one of the path getters, so one function serves all three formats. Each
// iteration loads the whole file as true colour and passes the result to DoNotOptimize.
void Decode(benchmark::State& state, std::string (PhotoFiles::*file)() const) {
    const std::string path = (PhotoFiles::Get().*file)();
    TLoadOptions options;
    options.readRes = TLoadResolution::lColorTrue;
    for (auto _ : state)
        benchmark::DoNotOptimize(LoadImageFile(path, options));
}
BENCHMARK_CAPTURE(Decode, Jpeg, &PhotoFiles::Jpeg)->Apply(Configure);
BENCHMARK_CAPTURE(Decode, Png, &PhotoFiles::Png)->Apply(Configure);
BENCHMARK_CAPTURE(Decode, TiffLzw, &PhotoFiles::Tiff)->Apply(Configure);

void Encode(benchmark::State& state, TImageFileFormat format, const TSaveOptions& options, const char* name) {
    const PhotoFiles& files = PhotoFiles::Get();
    const std::string path = files.Out(name);
    // Every iteration overwrites the same output file in the scratch folder.
    for (auto _ : state)
        SaveImageFile(path, format, files.Picture(), options);
}
BENCHMARK_CAPTURE(Encode, Jpeg, TImageFileFormat::Jpeg, PhotoFiles::JpegSettings(), "out.jpg")
    ->Apply(Configure);
BENCHMARK_CAPTURE(Encode, Png, TImageFileFormat::Png, PhotoFiles::TrueColor(), "out.png")->Apply(Configure);
BENCHMARK_CAPTURE(Encode, TiffLzw, TImageFileFormat::Tiff, PhotoFiles::LzwSettings(), "out.tif")
    ->Apply(Configure);

// Runs a program with arguments (no shell) and waits for it; a failure stops the benchmark.
void RunProgram(benchmark::State& state, const std::vector<std::string>& arguments) {
    // Any exit status other than zero marks the benchmark as failed, naming the program.
    if (codecs::RunChildProcess(arguments, std::chrono::minutes(10), 4096).exitStatus != 0)
        state.SkipWithError((arguments[0] + " failed or is not installed").c_str());
}

enum class Tool { Pixmerge, Vips, ImageMagick };

// One conversion: JPEG to PNG, PNG to JPEG (quality 75), JPEG to LZW TIFF.
struct Conversion {
    std::string (PhotoFiles::*input)() const;
    const char* to;  // pixmerge's --to word
};

// Every tool reads the same input and writes into the same converted folder, so each run replaces
// the last tool's output. pixmerge is given only the folder, while vips and convert get the full
// photo.<to> path.
std::vector<std::string> CommandFor(Tool tool, const Conversion& conversion) {
    const PhotoFiles& files = PhotoFiles::Get();
    const std::string input = (files.*conversion.input)();
    const std::string to = conversion.to;
    const std::string folder = files.Out("converted");
    const std::string output = folder + "/photo." + to;
    // The folder is created before any command runs, because vips and convert write the output
    // path inside it and do not create folders.
    fs::create_directories(folder);
    switch (tool) {
        case Tool::Pixmerge: {
            std::vector<std::string> command = {PIXMERGE_CLI, "convert",     input,  "--to",
                                                to,           "--out",       folder, "--read-res",
                                                "true",       "--write-res", "true"};
            // Quality 75 and LZW are added only for the target that uses them. These match
            // JpegSettings and LzwSettings, so the conversions compare with the Encode benchmarks.
            if (to == "jpg") command.insert(command.end(), {"--quality", "75"});
            if (to == "tif") command.insert(command.end(), {"--tiff-compression", "LZW"});
            return command;
        }
        case Tool::Vips: {
            // vips reads save options from brackets appended to the output file name. PNG gets
            // none, so the path stays plain.
            const std::string options = to == "jpg" ? "[Q=75]" : to == "tif" ? "[compression=lzw]" : "";
            return {"vips", "copy", input, output + options};
        }
        case Tool::ImageMagick: {
            // An absolute path is used here, so this tool is not looked up on PATH as vips is.
            std::vector<std::string> command = {"/usr/bin/convert", input};
            if (to == "jpg") command.insert(command.end(), {"-quality", "75"});
            if (to == "tif") command.insert(command.end(), {"-compress", "LZW"});
            command.push_back(output);
            return command;
        }
    }
    // This is reached only for a value outside the three enumerators and yields an empty command.
    return {};
}

void Convert(benchmark::State& state, Tool tool, Conversion conversion) {
    // The command is built once, outside the timed loop, so creating the folder and reading the
    // paths are not timed.
    const std::vector<std::string> command = CommandFor(tool, conversion);
    for (auto _ : state)
        RunProgram(state, command);
}

// Both JPEG conversions start from the same photo.jpg, so their times differ only in the output
// format.
constexpr Conversion kJpegToPng{&PhotoFiles::Jpeg, "png"};
constexpr Conversion kPngToJpeg{&PhotoFiles::Png, "jpg"};
constexpr Conversion kJpegToTiff{&PhotoFiles::Jpeg, "tif"};

BENCHMARK_CAPTURE(Convert, JpegToPng_pixmerge, Tool::Pixmerge, kJpegToPng)->Apply(Configure);
BENCHMARK_CAPTURE(Convert, JpegToPng_vips, Tool::Vips, kJpegToPng)->Apply(Configure);
BENCHMARK_CAPTURE(Convert, JpegToPng_imagemagick, Tool::ImageMagick, kJpegToPng)->Apply(Configure);
BENCHMARK_CAPTURE(Convert, PngToJpeg_pixmerge, Tool::Pixmerge, kPngToJpeg)->Apply(Configure);
BENCHMARK_CAPTURE(Convert, PngToJpeg_vips, Tool::Vips, kPngToJpeg)->Apply(Configure);
BENCHMARK_CAPTURE(Convert, PngToJpeg_imagemagick, Tool::ImageMagick, kPngToJpeg)->Apply(Configure);
BENCHMARK_CAPTURE(Convert, JpegToTiff_pixmerge, Tool::Pixmerge, kJpegToTiff)->Apply(Configure);
BENCHMARK_CAPTURE(Convert, JpegToTiff_vips, Tool::Vips, kJpegToTiff)->Apply(Configure);
BENCHMARK_CAPTURE(Convert, JpegToTiff_imagemagick, Tool::ImageMagick, kJpegToTiff)->Apply(Configure);

}  // namespace

}  // namespace pixmerge::bench
