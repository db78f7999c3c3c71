#pragma once
// What a conversion run will do, settled before it starts: which selected
// source file is written to which target path, in which order, and which are
// refused and why; and what the user is asked first.
//
// Paths use "/". A target's name is the upper-cased base name cut to 13
// characters; its folder keeps its letter case (on Linux another case names
// another folder) and is joined with exactly one "/". A folder longer than 100
// characters is not cut (the cut would name another folder): its files are
// refused.
//
// No result of the run is written over by another: when several sources get
// one target name, the source highest in the list keeps it and the others, from
// the top down, get "-2", "-3", ... after the name (IMG_20240101_.PNG,
// IMG_20240101_-2.PNG), each number the first that names no other target of the
// run and no existing file. A target that is one of the selected sources is
// never written: a source that would be written over itself is refused.

#include "codecs/image_file.h"

#include <cstddef>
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
    TLoadOptions load;
    TSaveOptions save;
};

// One selected source of a run.
struct TPlannedFile {
    std::string source;
    std::string target;
    bool targetExisted = false;  // a file of the target's name was there before the run
    bool renamed = false;        // numbered, since a source higher in the list has the target's name
    std::string refused;         // why it cannot be converted; empty when it can
    bool skipped = false;        // its target existed, and the user chose to keep it
};

struct TConversionPlan {
    TImageFileFormat format = TImageFileFormat::Jpeg;
    // From the last selected source in the list to the first, so that the first comes last.
    std::vector<TPlannedFile> files;

    std::size_t ExistingTargets() const;
    std::size_t RenamedTargets() const;
};

TConversionPlan PlanConversion(const TConversionRequest& request);

// The question asked before a run whose targets exist or were renamed (empty when there is none): how many,
// the first few by name.
std::string PlanQuestion(const TConversionPlan& plan);

// Marks the files whose target existed as skipped, so that nothing there is replaced.
void SkipExistingTargets(TConversionPlan& plan);

}  // namespace pixmerge
