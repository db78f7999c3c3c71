#pragma once
// The conversion run's rules, apart from any window: which selected source file
// is written to which target path, in which order, and which are skipped. The
// window carries out each step (load, save, wallpaper, messages) through
// TConversionSteps.
//
// Paths use "/". The target's name is the upper-cased base name cut to 13
// characters; its folder keeps its letter case (on Linux another case names
// another folder) and is joined with exactly one "/". A folder longer than 100
// characters is not cut (the cut would name another folder): its items are
// reported and skipped.

#include "codecs/image_file.h"

#include <string>
#include <vector>

namespace pixmerge {

// The part of a path after its last "/", without its last "." and what follows: /x/PHOTO.OLD.JPG gives
// PHOTO.OLD.
std::string BaseNameOf(const std::string& path);

// Whether the text holds only characters below 33 (blanks and control characters), or nothing.
bool BlankBelow33(const std::string& text);

// The format of an item of the converter's format group: 0 JPEG, 1 BMP, 2 PCX, 3 PNG, 4 TGA, 5 TIFF, 6 EPS.
TImageFileFormat ConvertToFormat(int itemIndex);

struct TConversionSource {
    std::string name;  // a bare file name, as listed
    bool selected = false;
};

// What the run reads from the window as it starts.
struct TConversionRequest {
    std::vector<TConversionSource> sources;  // sorted as listed
    std::string sourceFolder;
    TImageFileFormat format = TImageFileFormat::Jpeg;
    bool targetListVisible = true;  // else the target's name comes from nameEdit
    std::string nameEdit;
    bool useAsWallpaper = false;  // write to windowsFolder, and a bitmap becomes the wallpaper
    std::string windowsFolder;
    std::string targetFolder;
};

// The window's side of a run.
class TConversionSteps {
public:
    virtual ~TConversionSteps() = default;
    // The number-th of count selected files is about to be converted.
    virtual void Starting(int number, int count) = 0;
    // Reads the file as the picture to write; false when it cannot be read, after telling the user why.
    virtual bool LoadSource(const std::string& path) = 0;
    // Writes the picture; false when it cannot, after telling the user why.
    virtual bool SaveTarget(TImageFileFormat format, const std::string& path) = 0;
    virtual void SetWallpaper(const std::string& path) = 0;
    // A file the run skips, and why.
    virtual void Report(const std::string& message) = 0;
    // Asked after each file: whether the run ends there.
    virtual bool CancelRequested() = 0;
};

// Visits the sources from the last to the first and converts each selected one: the one higher in the
// list is written last, so it remains when two map to the same target. A source that cannot be read, a
// target that is one of the selected sources, and a target folder too long are skipped; the wallpaper is
// set only after its file was written.
void RunConversion(const TConversionRequest& request, TConversionSteps& steps);

}  // namespace pixmerge
