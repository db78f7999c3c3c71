// What a run plans and writes, through a recording stand-in for the file
// converter: the order of the files, the target names and folders, the
// distinct names of clashing sources, what is skipped and why, and what the
// user is asked first.

#include "converter/conversion_plan.h"
#include "converter/conversion_run.h"

#include "engine/errors.h"
#include "tests/support/scratch_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace pixmerge {
namespace {

using TEvents = std::vector<std::string>;

// Records each file written; a source in unreadable fails as an unreadable file does.
class TRecordingConverter {
public:
    // The closure captures this, so the recorder must outlive the run that calls it. Events are
    // appended under the mutex so that calls on more than one thread at a time keep the list
    // whole.
    TFileConverter Converter() {
        return [this](const TPlannedFile& file) {
            // The check comes before the lock and the append, so a refused source leaves no event;
            // PlannedAndWritten relies on events holding only the files that were converted.
            if (unreadable.contains(file.source))
                throw EInvalidGraphic("\"" + file.source + "\": unreadable");
            const std::lock_guard lock(mutex_);
            events.push_back(file.source + " -> " + file.target);
        };
    }
    // Full source paths as they appear in TPlannedFile::source, such as "/src/b.bmp", whose
    // conversion throws EInvalidGraphic.
    std::set<std::string> unreadable;
    // One "source -> target" string per converted file, in the order the converter was called.
    TEvents events;

private:
    std::mutex mutex_;
};

// Ignores progress, so these runs report only through the returned results.
class TNoListener : public TConversionListener {
    void Started(std::size_t) override {}
    void Finished(std::size_t, const TFileResult&) override {}
};

// The plan's refused files and the files written, one at a time, in the run's order.
TEvents PlannedAndWritten(const TConversionRequest& request, const std::set<std::string>& unreadable = {}) {
    // The plan is made once and both the run and the walk below use it, so plan.files and results
    // line up index by index.
    const TConversionPlan plan = PlanConversion(request);
    TRecordingConverter recorder;
    recorder.unreadable = unreadable;
    TNoListener listener;
    const std::vector<TFileResult> results = RunConversion(plan, recorder.Converter(), 1, {}, listener);
    TEvents events;
    std::size_t written = 0;
    // Each converted file takes the next recorded event, and each failed one adds a "fail" line
    // with its reason; skipped files add nothing. For example, with b.bmp unreadable the plan
    // holds b then a: b gives "fail /src/b.bmp: ...", and a takes events[0].
    for (std::size_t i = 0; i < plan.files.size(); ++i) {
        // at() throws if fewer events were recorded than files were converted, which fails the
        // test instead of reading past the end.
        if (results[i].outcome == TFileOutcome::Converted) events.push_back(recorder.events.at(written++));
        if (results[i].outcome == TFileOutcome::Failed)
            events.push_back("fail " + plan.files[i].source + ": " + results[i].reason);
    }
    return events;
}

// Marks every name as selected.
std::vector<TConversionSource> Selected(std::initializer_list<const char*> names) {
    std::vector<TConversionSource> sources;
    for (const char* name : names)
        sources.push_back({name, true});
    return sources;
}

// A path ending in a slash has an empty base, a leading dot counts as the extension (".hidden"
// gives ""), and a dot in a folder name is not an extension ("a.b/c" gives "c"). Blanks are kept
// as they are.
TEST(BaseNameOf, DropsTheFolderAndTheLastExtension) {
    const std::pair<const char*, const char*> cases[] = {
        {"/x/PHOTO.OLD.JPG", "PHOTO.OLD"},
        {"holiday.jpg", "holiday"},
        {"wall", "wall"},
        {"/x/y/", ""},
        {".hidden", ""},
        {"a.b/c", "c"},
        {"   ", "   "},
    };
    for (const auto& [path, base] : cases)
        EXPECT_EQ(BaseNameOf(path), base) << path;
}

// Indexes 0 to 6 map to the formats in this order; anything outside that range throws.
TEST(ConvertToFormat, FollowsTheItemsOfTheFormatGroup) {
    const TImageFileFormat formats[] = {TImageFileFormat::Jpeg, TImageFileFormat::Bmp, TImageFileFormat::Pcx,
                                        TImageFileFormat::Png,  TImageFileFormat::Tga, TImageFileFormat::Tiff,
                                        TImageFileFormat::Eps};
    for (int index = 0; index < 7; ++index)
        EXPECT_EQ(ConvertToFormat(index), formats[index]) << index;
    EXPECT_THROW(ConvertToFormat(-1), std::out_of_range);
    EXPECT_THROW(ConvertToFormat(7), std::out_of_range);
}

// expected holds events in the form PlannedAndWritten returns them.
struct TCase {
    const char* name;
    TConversionRequest request;
    TEvents expected;
};

// Fixed folders let the expected strings spell out full paths. The windows folder only matters for
// a wallpaper.
TConversionRequest ToOut(std::vector<TConversionSource> sources, TImageFileFormat format) {
    TConversionRequest request;
    request.sources = std::move(sources);
    request.sourceFolder = "/src";
    request.format = format;
    request.targetFolder = "/out";
    request.windowsFolder = "/home/Ann/Backgrounds";
    return request;
}

// Hiding the target list is what makes the name edit take effect.
TConversionRequest Named(TConversionRequest request, std::string name) {
    request.targetListVisible = false;
    request.nameEdit = std::move(name);
    return request;
}

TConversionRequest Into(TConversionRequest request, std::string folder) {
    request.targetFolder = std::move(folder);
    return request;
}

TConversionRequest AsWallpaper(TConversionRequest request) {
    request.useAsWallpaper = true;
    return request;
}

// 101 characters, one over the limit of 100; kFolderOf100 is exactly 100, the longest folder that
// is accepted.
const std::string kLongFolder = "/" + std::string(100, 'f');  // 101 characters
const std::string kFolderOf100 = "/" + std::string(99, 'f');

TEST(PlanConversion, FollowsTheRules) {
    const TCase cases[] = {
        {"last to first, unselected skipped",
         ToOut({{"holiday.jpg", true}, {"lake.bmp", false}, {"sunset.pcx", true}}, TImageFileFormat::Png),
         {"/src/sunset.pcx -> /out/SUNSET.PNG", "/src/holiday.jpg -> /out/HOLIDAY.PNG"}},
        {"13 characters kept",
         ToOut(Selected({"summer_holiday_2001.jpg"}), TImageFileFormat::Bmp),
         {"/src/summer_holiday_2001.jpg -> /out/SUMMER_HOLIDA.BMP"}},
        {"characters, not bytes, and only a to z upper-cased",
         ToOut(Selected({"caf\u00e9_au_lait_2.png"}), TImageFileFormat::Tga),
         {"/src/caf\u00e9_au_lait_2.png -> /out/CAF\u00e9_AU_LAIT_.TGA"}},
        {"a clash by the cut: the higher source keeps the name, is written last",
         ToOut(Selected({"summer_holiday_2001.jpg", "summer_holiday_2002.jpg"}), TImageFileFormat::Png),
         {"/src/summer_holiday_2002.jpg -> /out/SUMMER_HOLIDA-2.PNG",
          "/src/summer_holiday_2001.jpg -> /out/SUMMER_HOLIDA.PNG"}},
        {"a clash by letter case",
         ToOut(Selected({"PHOTO.png", "photo.jpg"}), TImageFileFormat::Bmp),
         {"/src/photo.jpg -> /out/PHOTO-2.BMP", "/src/PHOTO.png -> /out/PHOTO.BMP"}},
        {"a number never takes another source's name",
         ToOut(Selected({"a-2.jpg", "a.bmp", "a.png"}), TImageFileFormat::Png),
         {"/src/a.png -> /out/A-3.PNG", "/src/a.bmp -> /out/A.PNG", "/src/a-2.jpg -> /out/A-2.PNG"}},
        {"the name edit for three sources",
         Named(ToOut(Selected({"a.bmp", "b.pcx", "c.png"}), TImageFileFormat::Jpeg), "wall"),
         {"/src/c.png -> /out/WALL-3.JPG", "/src/b.pcx -> /out/WALL-2.JPG", "/src/a.bmp -> /out/WALL.JPG"}},
        {"the name edit with blanks only",
         Named(ToOut(Selected({"a.bmp", "b.pcx"}), TImageFileFormat::Tiff), " \t "),
         {"/src/b.pcx -> /out/B.TIF", "/src/a.bmp -> /out/A.TIF"}},
        {"the name edit's text used unstripped",
         Named(ToOut(Selected({"a.bmp"}), TImageFileFormat::Eps), " my wall"),
         {"/src/a.bmp -> /out/ MY WALL.EPS"}},
        {"the name edit with a folder and extension",
         Named(ToOut(Selected({"a.bmp"}), TImageFileFormat::Pcx), "/x/photo.old.jpg"),
         {"/src/a.bmp -> /out/PHOTO.OLD.PCX"}},
        {"the name edit is ignored while the target list shows",
         [] {
             // targetListVisible is left at its default here, and the expected name ignores
             // "wall".
             TConversionRequest request = ToOut(Selected({"a.bmp"}), TImageFileFormat::Png);
             request.nameEdit = "wall";
             return request;
         }(),
         {"/src/a.bmp -> /out/A.PNG"}},
        {"a wallpaper: the Windows folder in its letter case",
         AsWallpaper(Named(ToOut(Selected({"lake.jpg"}), TImageFileFormat::Bmp), "wall")),
         {"/src/lake.jpg -> /home/Ann/Backgrounds/WALL.BMP"}},
        {"a trailing slash gives one",
         Into(ToOut(Selected({"a.bmp"}), TImageFileFormat::Png), "/out//"),
         {"/src/a.bmp -> /out/A.PNG"}},
        {"the root folder",
         Into(ToOut(Selected({"a.bmp"}), TImageFileFormat::Png), "/"),
         {"/src/a.bmp -> /A.PNG"}},
        {"a folder of 100 characters",
         Into(ToOut(Selected({"a.bmp"}), TImageFileFormat::Png), kFolderOf100),
         {"/src/a.bmp -> " + kFolderOf100 + "/A.PNG"}},
        {"a folder over 100 characters is refused",
         Into(ToOut(Selected({"a.bmp", "b.bmp"}), TImageFileFormat::Png), kLongFolder),
         {"fail /src/b.bmp: the folder \"" + kLongFolder + "\" is longer than 100 characters",
          "fail /src/a.bmp: the folder \"" + kLongFolder + "\" is longer than 100 characters"}},
    };
    // No source is unreadable in these cases.
    for (const TCase& test : cases)
        EXPECT_EQ(PlannedAndWritten(test.request), test.expected) << test.name;
}

// b.bmp fails first because the run goes from last to first, and a.bmp is still written after it.
TEST(RunConversion, AnUnreadableSourceFailsAndTheRunGoesOn) {
    const TEvents expected = {"fail /src/b.bmp: \"/src/b.bmp\": unreadable", "/src/a.bmp -> /out/A.PNG"};
    EXPECT_EQ(PlannedAndWritten(ToOut(Selected({"a.bmp", "b.bmp"}), TImageFileFormat::Png), {"/src/b.bmp"}),
              expected);
}

// Existing files and selected sources, in a real folder.
class ClashTest : public testing::Test {
protected:
    // Writes a small file under each name, so planning sees it as already existing.
    void Existing(std::initializer_list<const char*> names) {
        for (const char* name : names)
            std::ofstream(folder.File(name)) << "picture";
    }
    // The sources and the targets share one folder, so targets can clash with existing files and
    // with the sources themselves.
    TConversionRequest Request(std::vector<TConversionSource> sources, TImageFileFormat format) {
        TConversionRequest request;
        request.sources = std::move(sources);
        request.sourceFolder = folder.Path();
        request.format = format;
        request.targetFolder = folder.Path();
        return request;
    }
    // The full path of a name inside the scratch folder.
    std::string At(const std::string& name) const { return folder.File(name); }

    const test::ScratchFolder folder;
};

TEST_F(ClashTest, AnExistingFileIsAskedAboutOnceAndKeptWhenSkipped) {
    Existing({"photo.png", "PHOTO.JPG", "lake.png"});
    TConversionPlan plan =
        PlanConversion(Request({{"lake.png", true}, {"photo.png", true}}, TImageFileFormat::Jpeg));
    EXPECT_EQ(plan.ExistingTargets(), 1u);
    EXPECT_EQ(PlanQuestion(plan), "1 file of the 2 to be written exists already: PHOTO.JPG.");

    SkipExistingTargets(plan);
    TRecordingConverter recorder;
    TNoListener listener;
    const std::vector<TFileResult> results = RunConversion(plan, recorder.Converter(), 2, {}, listener);
    EXPECT_EQ(recorder.events, TEvents{At("lake.png") + " -> " + At("LAKE.JPG")});
    EXPECT_EQ(results[0].outcome, TFileOutcome::Skipped);
    EXPECT_EQ(results[0].reason, "\"" + At("PHOTO.JPG") + "\" exists already");
}

// "IMG_20240101_" is the 13-character cut shared by all three. The first source keeps
// IMG_20240101_.PNG. The second would take -2, but that file exists, so it gets -3, and the third
// gets -4. Because numbering steers around the existing file, no target exists already.
TEST_F(ClashTest, PhonePhotosGetDistinctNamesAroundAnExistingOne) {
    Existing({"IMG_20240101_-2.PNG"});
    const TConversionPlan plan = PlanConversion(
        Request(Selected({"IMG_20240101_120000.jpg", "IMG_20240101_120105.jpg", "IMG_20240101_123010.jpg"}),
                TImageFileFormat::Png));
    EXPECT_EQ(plan.ExistingTargets(), 0u);
    EXPECT_EQ(plan.RenamedTargets(), 2u);
    EXPECT_EQ(PlanQuestion(plan),
              "2 sources share their target name with a source above in the list, and are written under a "
              "number: IMG_20240101_120105.jpg as IMG_20240101_-3.PNG, IMG_20240101_123010.jpg as "
              "IMG_20240101_-4.PNG.");
}

TEST_F(ClashTest, ASelectedSourceIsNeverWrittenOver) {
    Existing({"A.BMP", "a.png", "C.BMP"});
    // link.bmp points at C.BMP, which is not selected. This checks that LINK.BMP is judged as a
    // file of its own.
    std::filesystem::create_symlink(At("C.BMP"), At("link.bmp"));
    const TConversionRequest request = Request(
        {{"A.BMP", true}, {"C.BMP", false}, {"a.png", true}, {"link.bmp", true}}, TImageFileFormat::Bmp);
    // A.BMP would be written over itself; a.png's name is a selected source's, so it is numbered; LINK.BMP
    // is another file than link.bmp's C.BMP, and new.
    const TEvents expected = {
        At("link.bmp") + " -> " + At("LINK.BMP"),
        At("a.png") + " -> " + At("A-2.BMP"),
        "fail " + At("A.BMP") + ": it would be written over itself",
    };
    EXPECT_EQ(PlannedAndWritten(request), expected);
    // The question names only the renamed source; the failure of A.BMP is not mentioned.
    EXPECT_EQ(
        PlanQuestion(PlanConversion(request)),
        "1 source shares its target name with a source above in the list, and is written under a number: "
        "a.png as A-2.BMP.");
}

// Five targets exist already. The question names three of them and counts the other two.
TEST_F(ClashTest, ManyExistingFilesAreNamedUpToThree) {
    Existing({"A.TGA", "B.TGA", "C.TGA", "D.TGA", "E.TGA"});
    const TConversionPlan plan = PlanConversion(
        Request(Selected({"a.png", "b.png", "c.png", "d.png", "e.png", "f.png"}), TImageFileFormat::Tga));
    EXPECT_EQ(PlanQuestion(plan),
              "5 files of the 6 to be written exist already: A.TGA, B.TGA, C.TGA and 2 more.");
}

}  // namespace
}  // namespace pixmerge
