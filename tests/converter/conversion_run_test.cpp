// The conversion run's rules through a recording stand-in for the window: the
// order of the files, the target names and folders, what is skipped and why.

#include "converter/conversion_run.h"

#include "tests/support/scratch_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

namespace pixmerge {
namespace {

using TEvents = std::vector<std::string>;

class TRecordingSteps : public TConversionSteps {
public:
    void Starting(int number, int count) override {
        events.push_back(std::to_string(number) + "/" + std::to_string(count));
    }
    bool LoadSource(const std::string& path) override {
        events.push_back("load " + path);
        return !unreadable.contains(path);
    }
    bool SaveTarget(TImageFileFormat format, const std::string& path) override {
        events.push_back("save " + std::string(NameOf(format)) + " " + path);
        return !unwritable.contains(path);
    }
    void SetWallpaper(const std::string& path) override { events.push_back("wallpaper " + path); }
    void Report(const std::string& message) override { events.push_back("report " + message); }
    bool CancelRequested() override { return ++asked == cancelAfter; }

    TEvents events;
    std::set<std::string> unreadable, unwritable;
    int cancelAfter = 0;  // the file after which the run is cancelled; 0 for none
    int asked = 0;
};

std::vector<TConversionSource> Selected(std::initializer_list<const char*> names) {
    std::vector<TConversionSource> sources;
    for (const char* name : names)
        sources.push_back({name, true});
    return sources;
}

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

TEST(ConvertToFormat, FollowsTheItemsOfTheFormatGroup) {
    const TImageFileFormat formats[] = {TImageFileFormat::Jpeg, TImageFileFormat::Bmp, TImageFileFormat::Pcx,
                                        TImageFileFormat::Png,  TImageFileFormat::Tga, TImageFileFormat::Tiff,
                                        TImageFileFormat::Eps};
    for (int index = 0; index < 7; ++index)
        EXPECT_EQ(ConvertToFormat(index), formats[index]) << index;
    EXPECT_THROW(ConvertToFormat(-1), std::out_of_range);
    EXPECT_THROW(ConvertToFormat(7), std::out_of_range);
}

struct TCase {
    const char* name;
    TConversionRequest request;
    TEvents expected;
    std::set<std::string> unreadable = {};
    std::set<std::string> unwritable = {};
    int cancelAfter = 0;
};

TConversionRequest ToOut(std::vector<TConversionSource> sources, TImageFileFormat format) {
    TConversionRequest request;
    request.sources = std::move(sources);
    request.sourceFolder = "/src";
    request.format = format;
    request.targetFolder = "/out";
    request.windowsFolder = "/home/Ann/Backgrounds";
    return request;
}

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

const std::string kLongFolder = "/" + std::string(100, 'f');  // 101 characters
const std::string kFolderOf100 = "/" + std::string(99, 'f');

TEST(RunConversion, FollowsTheRules) {
    const TCase cases[] = {
        {"last to first, unselected skipped",
         ToOut({{"holiday.jpg", true}, {"lake.bmp", false}, {"sunset.pcx", true}}, TImageFileFormat::Png),
         {"1/2", "load /src/sunset.pcx", "save PNG /out/SUNSET.PNG", "2/2", "load /src/holiday.jpg",
          "save PNG /out/HOLIDAY.PNG"}},
        {"13 characters kept",
         ToOut(Selected({"summer_holiday_2001.jpg"}), TImageFileFormat::Bmp),
         {"1/1", "load /src/summer_holiday_2001.jpg", "save BMP /out/SUMMER_HOLIDA.BMP"}},
        {"characters, not bytes, and only a to z upper-cased",
         ToOut(Selected({"caf\u00e9_au_lait_2.png"}), TImageFileFormat::Tga),
         {"1/1", "load /src/caf\u00e9_au_lait_2.png", "save TGA /out/CAF\u00e9_AU_LAIT_.TGA"}},
        {"a shared target: the higher source is written last",
         ToOut(Selected({"summer_holiday_2001.jpg", "summer_holiday_2002.jpg"}), TImageFileFormat::Png),
         {"1/2", "load /src/summer_holiday_2002.jpg", "save PNG /out/SUMMER_HOLIDA.PNG", "2/2",
          "load /src/summer_holiday_2001.jpg", "save PNG /out/SUMMER_HOLIDA.PNG"}},
        {"the name edit for three sources",
         Named(ToOut(Selected({"a.bmp", "b.pcx", "c.png"}), TImageFileFormat::Jpeg), "wall"),
         {"1/3", "load /src/c.png", "save JPEG /out/WALL.JPG", "2/3", "load /src/b.pcx",
          "save JPEG /out/WALL.JPG", "3/3", "load /src/a.bmp", "save JPEG /out/WALL.JPG"}},
        {"the name edit with blanks only",
         Named(ToOut(Selected({"a.bmp", "b.pcx"}), TImageFileFormat::Tiff), " \t "),
         {"1/2", "load /src/b.pcx", "save TIFF /out/B.TIF", "2/2", "load /src/a.bmp",
          "save TIFF /out/A.TIF"}},
        {"the name edit's text used unstripped",
         Named(ToOut(Selected({"a.bmp"}), TImageFileFormat::Eps), " my wall"),
         {"1/1", "load /src/a.bmp", "save EPS /out/ MY WALL.EPS"}},
        {"the name edit with a folder and extension",
         Named(ToOut(Selected({"a.bmp"}), TImageFileFormat::Pcx), "/x/photo.old.jpg"),
         {"1/1", "load /src/a.bmp", "save PCX /out/PHOTO.OLD.PCX"}},
        {"the name edit is ignored while the target list shows",
         [] {
             TConversionRequest request = ToOut(Selected({"a.bmp"}), TImageFileFormat::Png);
             request.nameEdit = "wall";
             return request;
         }(),
         {"1/1", "load /src/a.bmp", "save PNG /out/A.PNG"}},
        {"a wallpaper: the Windows folder in its letter case",
         AsWallpaper(Named(ToOut(Selected({"lake.jpg"}), TImageFileFormat::Bmp), "wall")),
         {"1/1", "load /src/lake.jpg", "save BMP /home/Ann/Backgrounds/WALL.BMP",
          "wallpaper /home/Ann/Backgrounds/WALL.BMP"}},
        {"a trailing slash gives one",
         Into(ToOut(Selected({"a.bmp"}), TImageFileFormat::Png), "/out//"),
         {"1/1", "load /src/a.bmp", "save PNG /out/A.PNG"}},
        {"the root folder",
         Into(ToOut(Selected({"a.bmp"}), TImageFileFormat::Png), "/"),
         {"1/1", "load /src/a.bmp", "save PNG /A.PNG"}},
        {"a folder of 100 characters",
         Into(ToOut(Selected({"a.bmp"}), TImageFileFormat::Png), kFolderOf100),
         {"1/1", "load /src/a.bmp", "save PNG " + kFolderOf100 + "/A.PNG"}},
        {"a folder over 100 characters is reported and skipped",
         Into(ToOut(Selected({"a.bmp", "b.bmp"}), TImageFileFormat::Png), kLongFolder),
         {"1/2",
          "report The folder \"" + kLongFolder +
              "\" is longer than 100 characters: \"/src/b.bmp\" is not converted.",
          "2/2",
          "report The folder \"" + kLongFolder +
              "\" is longer than 100 characters: \"/src/a.bmp\" is not converted."}},
        {"an unreadable source is not written",
         ToOut(Selected({"a.bmp", "b.bmp"}), TImageFileFormat::Png),
         {"1/2", "load /src/b.bmp", "2/2", "load /src/a.bmp", "save PNG /out/A.PNG"},
         {"/src/b.bmp"}},
        {"no wallpaper after a failed save",
         AsWallpaper(Named(ToOut(Selected({"a.bmp"}), TImageFileFormat::Bmp), "wall")),
         {"1/1", "load /src/a.bmp", "save BMP /home/Ann/Backgrounds/WALL.BMP"},
         {},
         {"/home/Ann/Backgrounds/WALL.BMP"}},
        {"cancelled after the first file",
         ToOut(Selected({"a.bmp", "b.bmp"}), TImageFileFormat::Png),
         {"1/2", "load /src/b.bmp", "save PNG /out/B.PNG"},
         {},
         {},
         1},
    };
    for (const TCase& test : cases) {
        TRecordingSteps steps;
        steps.unreadable = test.unreadable;
        steps.unwritable = test.unwritable;
        steps.cancelAfter = test.cancelAfter;
        RunConversion(test.request, steps);
        EXPECT_EQ(steps.events, test.expected) << test.name;
    }
}

TEST(RunConversion, NeverWritesOverASelectedSource) {
    const test::ScratchFolder folder;
    for (const char* name : {"A.BMP", "b.bmp", "C.BMP"})
        std::ofstream(folder.File(name)) << "picture";
    std::filesystem::create_symlink(folder.File("C.BMP"), folder.File("link.bmp"));
    TConversionRequest request;
    request.sources = {{"A.BMP", true}, {"b.bmp", true}, {"C.BMP", false}, {"link.bmp", true}};
    request.sourceFolder = folder.Path();
    request.format = TImageFileFormat::Bmp;
    request.targetFolder = folder.Path() + "/";
    TRecordingSteps steps;
    RunConversion(request, steps);
    const std::string at = folder.Path();
    // b.bmp becomes another file, B.BMP; LINK.BMP does not exist and is not C.BMP.
    const TEvents expected = {
        "1/3",
        "load " + at + "/link.bmp",
        "save BMP " + at + "/LINK.BMP",
        "2/3",
        "load " + at + "/b.bmp",
        "save BMP " + at + "/B.BMP",
        "3/3",
        "report \"" + at + "/A.BMP\" is one of the files being converted: \"" + at +
            "/A.BMP\" is not written over it.",
    };
    EXPECT_EQ(steps.events, expected);
}

}  // namespace
}  // namespace pixmerge
