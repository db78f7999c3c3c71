/*
 * Settles a conversion run before it starts: PlanConversion turns the request's selected sources
 * into planned files, each with a target path or a refusal, and returns them with the last
 * selected source first. A first pass collects every selected source's target name, so that a
 * numbered name never takes a name another source will want. A second pass claims names from the
 * top of the list down. PlanQuestion reads the finished plan back in list order to word what is
 * asked, and SkipExistingTargets records the answer in that same plan.
 */
#include "converter/conversion_plan.h"

#include "engine/file_io.h"

#include <algorithm>
#include <filesystem>
#include <set>
#include <span>
#include <stdexcept>

namespace pixmerge {
namespace {

// Both limits count UTF-8 characters, not bytes, through CharacterCount and FirstCharacters.
constexpr std::size_t kNameCharacters = 13;
constexpr std::size_t kFolderCharacters = 100;
constexpr std::size_t kNamesShown = 3;  // of the existing and renamed targets, in the question

bool IsContinuationByte(char c) {
    // Bytes of the form 10xxxxxx continue a UTF-8 character; every other byte starts one.
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// Characters, not bytes: names are UTF-8.
std::size_t CharacterCount(const std::string& text) {
    return std::size_t(
        std::count_if(text.begin(), text.end(), [](char c) { return !IsContinuationByte(c); }));
}

std::string FirstCharacters(const std::string& text, std::size_t count) {
    std::size_t end = 0;
    for (std::size_t characters = 0; end < text.size(); ++end) {
        // Stops at the lead byte of the character numbered count (counting from 0), so that
        // character and all after it are cut: "ABC" with count 2 breaks at end 2 and gives "AB". A
        // text of count characters or fewer is kept whole.
        if (!IsContinuationByte(text[end]) && characters++ == count) break;
    }
    return text.substr(0, end);
}

// Only a to z change.
std::string UpperCased(std::string text) {
    for (char& c : text)
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    return text;
}

std::string WithoutTrailingSlashes(std::string folder) {
    while (!folder.empty() && folder.back() == '/')
        folder.pop_back();
    return folder;
}

bool Exists(const std::string& path) {
    std::error_code error;
    // symlink_status looks at a link itself, so a link to nothing still counts as existing; the
    // error_code overload gives false instead of throwing when the status cannot be read.
    return std::filesystem::exists(std::filesystem::symlink_status(path, error));
}

std::string Plural(std::size_t count, const std::string& one, const std::string& many) {
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

// The first few texts, ", " between them, and how many more there are.
std::string FirstFew(const std::vector<std::string>& texts) {
    std::string list;
    for (std::size_t i = 0; i < std::min(texts.size(), kNamesShown); ++i)
        list += (i == 0 ? "" : ", ") + texts[i];
    if (texts.size() > kNamesShown) list += " and " + std::to_string(texts.size() - kNamesShown) + " more";
    return list;
}

std::string NameOf(const std::string& path) {
    // With no "/", npos + 1 wraps to 0 and the whole path is the name.
    return path.substr(path.find_last_of('/') + 1);
}

}  // namespace

bool BlankBelow33(const std::string& text) {
    // An empty text gives true, as all_of does on an empty range.
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 33; });
}

std::string BaseNameOf(const std::string& path) {
    const std::string name = path.substr(path.find_last_of('/') + 1);
    const std::size_t dot = name.find_last_of('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}

TImageFileFormat ConvertToFormat(int itemIndex) {
    // The format group lists the formats in the format table's order.
    const std::span<const TImageFileFormatInfo> formats = ImageFileFormats();
    // An index of -1 or past the table throws instead of being clamped.
    if (itemIndex < 0 || std::size_t(itemIndex) >= formats.size())
        throw std::out_of_range("No target format is chosen.");
    return formats[std::size_t(itemIndex)].format;
}

std::size_t TConversionPlan::ExistingTargets() const {
    // Refused files are left out, since nothing is written for them.
    return std::size_t(std::ranges::count_if(
        files, [](const TPlannedFile& file) { return file.targetExisted && file.refused.empty(); }));
}

std::size_t TConversionPlan::RenamedTargets() const {
    return std::size_t(std::ranges::count_if(files, [](const TPlannedFile& file) { return file.renamed; }));
}

TConversionPlan PlanConversion(const TConversionRequest& request) {
    const std::string extension(ExtensionOf(request.format));
    const std::string folder =
        WithoutTrailingSlashes(request.useAsWallpaper ? request.windowsFolder : request.targetFolder);
    const std::string typedBase = BaseNameOf(request.nameEdit);
    const auto nameFor = [&](const TConversionSource& source) {
        const std::string base =
            request.targetListVisible || BlankBelow33(typedBase) ? BaseNameOf(source.name) : typedBase;
        return FirstCharacters(UpperCased(base), kNameCharacters);
    };

    // From the top of the list down: the first source to a name keeps it.
    std::vector<TPlannedFile> files;
    std::vector<std::string> selectedPaths;
    // Holds the names of all selected sources, including those further down the list, so a
    // numbered name cannot take a name that a later source will claim.
    std::set<std::string> names;
    for (const TConversionSource& source : request.sources) {
        if (!source.selected) continue;
        selectedPaths.push_back(request.sourceFolder + "/" + source.name);
        names.insert(nameFor(source));
    }
    const TFileSet selectedFiles(selectedPaths);
    std::set<std::string> claimed;
    const auto free = [&](const std::string& name) {
        return !names.contains(name) && !claimed.contains(name) && !Exists(folder + "/" + name + extension);
    };
    for (const TConversionSource& source : request.sources) {
        if (!source.selected) continue;
        TPlannedFile& file = files.emplace_back();
        file.source = request.sourceFolder + "/" + source.name;
        std::string name = nameFor(source);
        file.target = folder + "/" + name + extension;
        // The refusal comes before claimed.insert, so a refused source leaves its name to the
        // sources below it.
        if (CharacterCount(folder) > kFolderCharacters) {
            file.refused = "the folder \"" + folder + "\" is longer than 100 characters";
            continue;
        }
        if (TFileSet({file.source}).Contains(file.target)) {
            file.refused = "it would be written over itself";
            continue;
        }
        // Example: A.JPG and A.PNG give the same name A. The first claims A, and the second gets
        // A-2 if no selected source is named A-2 and no A-2 file with the extension is in the
        // folder. Otherwise it tries A-3, and so on.
        if (claimed.contains(name) || selectedFiles.Contains(file.target)) {
            const std::string taken = name;
            for (int number = 2; !free(name = taken + "-" + std::to_string(number)); ++number) {
            }
            file.target = folder + "/" + name + extension;
            file.renamed = true;
        }
        claimed.insert(name);
        file.targetExisted = Exists(file.target);
    }
    // Reversed so the source highest in the list comes last, as TConversionPlan's files comment
    // states.
    std::ranges::reverse(files);
    return {request.format, std::move(files)};
}

std::string PlanQuestion(const TConversionPlan& plan) {
    std::vector<std::string> existing, renamed;
    // In the list's order, from the top.
    for (auto file = plan.files.rbegin(); file != plan.files.rend(); ++file) {
        if (!file->refused.empty()) continue;
        if (file->targetExisted) existing.push_back(NameOf(file->target));
        if (file->renamed) renamed.push_back(NameOf(file->source) + " as " + NameOf(file->target));
    }
    std::string question;
    if (!existing.empty()) {
        // Counts refused files out of the total, matching how the existing files were gathered
        // above.
        const std::size_t toWrite = std::size_t(
            std::ranges::count_if(plan.files, [](const TPlannedFile& file) { return file.refused.empty(); }));
        question += Plural(existing.size(), "file", "files") + " of the " + std::to_string(toWrite) +
                    (existing.size() == 1 ? " to be written exists" : " to be written exist") +
                    " already: " + FirstFew(existing) + ".";
    }
    if (!renamed.empty()) {
        question += std::string(question.empty() ? "" : "\n\n") +
                    Plural(renamed.size(), "source shares its", "sources share their") +
                    " target name with a source above in the list, and " +
                    (renamed.size() == 1 ? "is" : "are") + " written under a number: " + FirstFew(renamed) +
                    ".";
    }
    return question;
}

void SkipExistingTargets(TConversionPlan& plan) {
    for (TPlannedFile& file : plan.files)
        file.skipped = file.targetExisted && file.refused.empty();
}

}  // namespace pixmerge
