#include "converter/conversion_run.h"

#include "engine/file_io.h"

#include <algorithm>
#include <span>
#include <stdexcept>

namespace pixmerge {
namespace {

constexpr std::size_t kNameCharacters = 13;
constexpr std::size_t kFolderCharacters = 100;

bool IsContinuationByte(char c) {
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

}  // namespace

bool BlankBelow33(const std::string& text) {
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
    if (itemIndex < 0 || std::size_t(itemIndex) >= formats.size())
        throw std::out_of_range("No target format is chosen.");
    return formats[std::size_t(itemIndex)].format;
}

void RunConversion(const TConversionRequest& request, TConversionSteps& steps) {
    const std::string extension(ExtensionOf(request.format));
    const std::string folder =
        WithoutTrailingSlashes(request.useAsWallpaper ? request.windowsFolder : request.targetFolder);
    const std::string typedBase = BaseNameOf(request.nameEdit);

    std::vector<std::string> selectedPaths;
    for (const TConversionSource& source : request.sources)
        if (source.selected) selectedPaths.push_back(request.sourceFolder + "/" + source.name);
    const int count = int(selectedPaths.size());
    const TFileSet selectedFiles(selectedPaths);

    int number = 0;
    for (auto source = request.sources.rbegin(); source != request.sources.rend(); ++source) {
        if (!source->selected) continue;
        steps.Starting(++number, count);
        const std::string sourcePath = request.sourceFolder + "/" + source->name;
        const std::string base =
            request.targetListVisible || BlankBelow33(typedBase) ? BaseNameOf(source->name) : typedBase;
        const std::string target =
            folder + "/" + FirstCharacters(UpperCased(base), kNameCharacters) + extension;
        if (CharacterCount(folder) > kFolderCharacters) {
            steps.Report("The folder \"" + folder + "\" is longer than 100 characters: \"" + sourcePath +
                         "\" is not converted.");
        } else if (selectedFiles.Contains(target)) {
            steps.Report("\"" + target + "\" is one of the files being converted: \"" + sourcePath +
                         "\" is not written over it.");
        } else if (steps.LoadSource(sourcePath) && steps.SaveTarget(request.format, target) &&
                   request.format == TImageFileFormat::Bmp && request.useAsWallpaper) {
            steps.SetWallpaper(target);
        }
        if (steps.CancelRequested()) return;
    }
}

}  // namespace pixmerge
