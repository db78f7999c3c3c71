// Carrying out a run: several files at once give the bytes of one at a time, a
// stop ends it, and what the user reads afterwards (summary, wallpaper, time
// left).

#include "converter/conversion_run.h"
#include "converter/conversion_progress.h"

#include "engine/errors.h"
#include "tests/support/pictures.h"
#include "tests/support/scratch_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace pixmerge {
namespace {

// Reads the whole file in binary mode, so no newline translation touches the bytes being compared.
// A file that cannot be opened gives an empty range and so an empty string.
std::string Bytes(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), {}};
}

// Counts the listener calls made during a run. The counters are atomics so the counts stay exact
// if the run reports from several threads at once.
class TCountingListener : public TConversionListener {
public:
    void Started(std::size_t) override { ++started; }
    void Finished(std::size_t, const TFileResult&) override { ++finished; }
    std::atomic<int> started = 0, finished = 0;
};

// Builds a plan entry with only the source and target paths set; every other field keeps its
// default.
TPlannedFile Planned(const std::string& source, const std::string& target) {
    TPlannedFile file;
    file.source = source;
    file.target = target;
    return file;
}

// Eight BMPs of widths 300, 307 … 349 are converted twice from one request, first with one job
// into "one" and then with four jobs into "many". Every pair of outputs must be byte for byte
// equal, so running jobs side by side must not change what any file holds.
TEST(RunConversion, SeveralJobsWriteTheBytesOfOneAtATime) {
    const test::ScratchFolder folder;
    std::filesystem::create_directories(folder.File("one"));
    std::filesystem::create_directories(folder.File("many"));
    TConversionRequest request;
    request.sourceFolder = folder.Path();
    request.format = TImageFileFormat::Png;
    request.save.pngInterlaced = true;
    // Each picture's pattern depends on i, so no two sources share their bytes, and a per-file
    // mix-up in the parallel run would show up as a mismatch.
    for (int i = 0; i < 8; ++i) {
        const std::string name = std::to_string(i) + ".bmp";
        const auto picture = test::PaintedPicture(
            300 + 7 * i, 200, [i](int x, int y) { return std::uint32_t((x * (i + 1)) ^ (y * 3) ^ (x * y)); });
        picture->SaveToFile(folder.File(name));
        request.sources.push_back({name, true});
    }
    // Only the target folder changes between the two passes, so the plans differ only in where
    // they write.
    for (const auto& [subfolder, jobs] : {std::pair{"one", 1}, std::pair{"many", 4}}) {
        request.targetFolder = folder.File(subfolder);
        const TConversionPlan plan = PlanConversion(request);
        TCountingListener listener;
        const std::vector<TFileResult> results =
            RunConversion(plan, PictureFileConverter(request, {}), jobs, {}, listener);
        EXPECT_EQ(SummaryOf(plan, results).converted, 8u) << jobs;
        EXPECT_EQ(listener.started, 8);
        EXPECT_EQ(listener.finished, 8);
    }
    for (int i = 0; i < 8; ++i) {
        // The plan names each target by the source's stem with an upper-case PNG extension; for
        // example, 3.bmp becomes 3.PNG.
        const std::string name = std::to_string(i) + ".PNG";
        const std::string written = Bytes(folder.File("one/" + name));
        // A missing file reads as empty, so this check also proves that the one-job pass wrote the
        // file.
        EXPECT_FALSE(written.empty()) << name;
        EXPECT_EQ(Bytes(folder.File("many/" + name)), written) << name;
    }
}

// The picture converter writes each format, with the request's options; a failed write leaves no file.
TEST(PictureFileConverter, WritesEveryFormatWithTheRequestsOptions) {
    const test::ScratchFolder folder;
    const std::string source = folder.File("source.bmp");
    test::PaintedPicture(64, 48, [](int x, int y) {
        return std::uint32_t((x * 37) % 256 << 16 | (y * 53) % 256 << 8 | 90);
    })->SaveToFile(source);
    // Converts the single BMP source to the named file in the scratch folder and returns the bytes
    // written, so each check sees exactly what one request produced.
    const auto write = [&](const TConversionRequest& request, const std::string& name) {
        const TPlannedFile file = Planned(source, folder.File(name));
        PictureFileConverter(request, {})(file);
        return Bytes(file.target);
    };
    const struct {
        TImageFileFormat format;
        std::vector<std::string> signatures;  // any one of them starts the file; none for TGA
    } formats[] = {
        {TImageFileFormat::Jpeg, {"\xFF\xD8"}},
        {TImageFileFormat::Bmp, {"BM"}},
        {TImageFileFormat::Pcx, {"\x0A"}},
        {TImageFileFormat::Png, {"\x89PNG"}},
        {TImageFileFormat::Tga, {""}},
        {TImageFileFormat::Tiff, {std::string("II*\0", 4), std::string("MM\0*", 4)}},
        {TImageFileFormat::Eps, {"%!PS", "\xC5\xD0\xD3\xC6"}},
    };
    TConversionRequest request;
    // Each format's output must begin with one of its listed signatures and must load back at the
    // source width of 64. TGA's empty signature matches any output, so for TGA only the read-back
    // counts.
    for (const auto& [format, signatures] : formats) {
        request.format = format;
        const std::string name = "out" + std::string(ExtensionOf(format));
        const std::string bytes = write(request, name);
        EXPECT_TRUE(std::ranges::any_of(signatures, [&](const std::string& s) {
            return bytes.starts_with(s);
        })) << name;
        EXPECT_EQ(LoadImageFile(folder.File(name), {})->Width(), 64) << name;
    }

    // The same picture is saved at quality 95 and then at 5; the finer file must be the larger
    // one.
    request.format = TImageFileFormat::Jpeg;
    request.save.jpegQuality = 95;
    const std::size_t fine = write(request, "fine.jpg").size();
    request.save.jpegQuality = 5;
    EXPECT_GT(fine, write(request, "coarse.jpg").size());
    request.format = TImageFileFormat::Png;
    request.save.pngInterlaced = true;
    // Offset 28 is eight signature bytes, then the IHDR chunk's length and type (eight more), then
    // width, height, depth, colour type, compression and filter (twelve), which puts the interlace
    // byte at 28.
    EXPECT_EQ(write(request, "laced.png").at(28), 1);  // IHDR interlace method: Adam7
    request.format = TImageFileFormat::Bmp;
    request.save.writeRes = TSaveResolution::sMonoChrome;
    // In a BMP, the 14-byte file header plus the info header's size, width, height and planes
    // fields (4+4+4+2) put the bits-per-pixel field at offset 28.
    EXPECT_EQ(write(request, "mono.bmp").at(28), 1);  // bits per pixel

    // The target's folder does not exist. The converter must throw EInvalidGraphic without
    // creating that folder, and the request here is still the BMP one.
    const TPlannedFile nowhere = Planned(source, folder.File("no-such-folder/out.png"));
    EXPECT_THROW(PictureFileConverter(request, {})(nowhere), EInvalidGraphic);
    EXPECT_FALSE(std::filesystem::exists(folder.File("no-such-folder")));
}

// With one job, the converter asks for a stop during its first file, so the run must check the
// token before each later file. Files b, c and d come out Stopped and are never handed to the
// converter.
TEST(RunConversion, AStopEndsTheRunAndNothingMoreIsWritten) {
    TConversionPlan plan;
    plan.files = {Planned("/src/a", "/out/A"), Planned("/src/b", "/out/B"), Planned("/src/c", "/out/C"),
                  Planned("/src/d", "/out/D")};
    std::stop_source stop;
    int converted = 0;
    const TFileConverter convert = [&](const TPlannedFile&) {
        ++converted;
        stop.request_stop();
    };
    TCountingListener listener;
    const std::vector<TFileResult> results = RunConversion(plan, convert, 1, stop.get_token(), listener);
    EXPECT_EQ(converted, 1);
    EXPECT_EQ(results[0].outcome, TFileOutcome::Converted);
    for (std::size_t i = 1; i < 4; ++i)
        EXPECT_EQ(results[i].outcome, TFileOutcome::Stopped) << i;
    // Started fires only for a file that is actually begun, while Finished fires for all four, the
    // stopped ones included.
    EXPECT_EQ(listener.started, 1);
    EXPECT_EQ(listener.finished, 4);

    // A render stopped inside the codec counts as not converted, not as a failure.
    const TFileConverter stopped = [](const TPlannedFile&) { throw EStopped("The reading was stopped."); };
    // The same listener is reused here, so its counts keep growing; only the first outcome is
    // checked.
    EXPECT_EQ(RunConversion(plan, stopped, 1, {}, listener)[0].outcome, TFileOutcome::Stopped);
}

// The results line up with the plan by index: d is Stopped, c Failed, b Skipped and a Converted.
// The line counts each outcome in a fixed order.
TEST(SummaryOf, CountsAndListsWhatWasNotConverted) {
    TConversionPlan plan;
    plan.files = {Planned("/src/d.png", "/out/D.BMP"), Planned("/src/c.png", "/out/C.BMP"),
                  Planned("/src/b.png", "/out/B.BMP"), Planned("/src/a.png", "/out/A.BMP")};
    const std::vector<TFileResult> results = {{TFileOutcome::Stopped, {}},
                                              {TFileOutcome::Failed, "\"/src/c.png\" (PNG): broken"},
                                              {TFileOutcome::Skipped, "\"/out/B.BMP\" exists already"},
                                              {TFileOutcome::Converted, {}}};
    const TRunSummary summary = SummaryOf(plan, results);
    EXPECT_EQ(summary.line, "1 converted, 1 skipped, 1 failed, 1 not converted (stopped).");
    // In the list's order, from the top.
    EXPECT_EQ(summary.details,
              "Skipped /src/b.png: \"/out/B.BMP\" exists already\n"
              "Failed /src/c.png: \"/src/c.png\" (PNG): broken\n"
              "Not converted /src/d.png: the run was stopped.\n");
}

// The wallpaper is the last converted target in plan order, and only when the request asks for it
// and the plan writes BMP. When the last file failed, the earlier WALL-2.BMP wins; with none
// converted, or with PNG, or with the flag off, there is none.
TEST(WallpaperAfter, IsTheLastBitmapWritten) {
    TConversionRequest request;
    request.useAsWallpaper = true;
    TConversionPlan plan;
    plan.format = TImageFileFormat::Bmp;
    plan.files = {Planned("/s/b", "/w/WALL-2.BMP"), Planned("/s/a", "/w/WALL.BMP")};
    const TFileResult converted{TFileOutcome::Converted, {}}, failed{TFileOutcome::Failed, "no"};
    EXPECT_EQ(WallpaperAfter(request, plan, {converted, converted}), "/w/WALL.BMP");
    EXPECT_EQ(WallpaperAfter(request, plan, {converted, failed}), "/w/WALL-2.BMP");
    EXPECT_EQ(WallpaperAfter(request, plan, {failed, failed}), std::nullopt);
    request.useAsWallpaper = false;
    EXPECT_EQ(WallpaperAfter(request, plan, {converted, converted}), std::nullopt);
    request.useAsWallpaper = true;
    plan.format = TImageFileFormat::Png;
    EXPECT_EQ(WallpaperAfter(request, plan, {converted, converted}), std::nullopt);
}

TEST(TimeLeftText, EstimatesFromTheFilesDone) {
    using std::chrono::milliseconds;
    // The estimate is the mean time per finished file times the files still to do. For example,
    // 2000 ms for 1 file leaves 10 × 2 s = 20 s, and 30000 ms for 1 of 4 leaves 90 s, shown as
    // about 2 min. 1400 ms for 7 of 12 leaves 5 × 200 ms = 1 s, and 100 ms for 1 of 2 still shows
    // 1 s. With nothing done, or all done, the text is empty.
    const struct {
        milliseconds elapsed;
        std::size_t done, total;
        const char* expected;
    } cases[] = {
        {milliseconds(5000), 0, 10, ""},
        {milliseconds(2000), 1, 11, "about 20 s left"},
        {milliseconds(100), 1, 2, "about 1 s left"},
        {milliseconds(1400), 7, 12, "about 1 s left"},
        {milliseconds(30000), 1, 4, "about 2 min left"},
        {milliseconds(9000), 3, 3, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TimeLeftText(c.elapsed, c.done, c.total), c.expected) << c.done << "/" << c.total;
}

}  // namespace
}  // namespace pixmerge
