/*
 * Runs the sample command. Options are applied first, leaving the positional words, which must be
 * an output name alone or followed by a width and a height. The picture is drawn at that size and
 * passed to SavePicture in the format the options chose.
 */
#include "sample_command.h"

#include "artwork/artwork.h"
#include "cli/arguments.h"
#include "cli/picture_files.h"
#include "cli/printed_names.h"

#include <iostream>
#include <optional>
#include <utility>

namespace pixmerge::cli {

int RunSample(const std::vector<std::string>& args) {
    OutputFormatRequest request;
    std::vector<std::string> words;
    ApplyOptions(args, OutputFormatOptions(), request, words);
    if (words.size() != 1 && words.size() != 3) throw UsageError("sample needs OUTPUT, or OUTPUT W H");
    int width = 640, height = 480;
    if (words.size() == 3) {
        const std::optional<int> givenWidth = WholeNumber(words[1]), givenHeight = WholeNumber(words[2]);
        if (!givenWidth || !givenHeight) throw UsageError("sample: W and H must be whole numbers");
        width = *givenWidth;
        height = *givenHeight;
        // Each side must stay within 1..20000, so 0 or 20001 is a usage error before anything is
        // drawn.
        if (width < 1 || height < 1 || width > 20000 || height > 20000)
            throw UsageError("sample: W and H must be 1..20000");
    }
    const PictureOutput output = CheckedOutput(words[0], request.format);
    TfcBitmap bitmap;
    artwork::DrawSamplePicture(bitmap, width, height);
    SavePicture(output, std::move(bitmap));
    // The confirmation line is printed only for a named output, with its path shell-quoted.
    if (output.path != kStandardStream)
        std::cout << "Wrote a " << width << " x " << height << " sample picture to "
                  << ShellQuoted(output.path) << "\n";
    return 0;
}

}  // namespace pixmerge::cli
