/*
 * Runs the apply command: options fill an OutputFormatRequest, the first two words are INPUT and
 * OUTPUT, and each later word is parsed into an Operation before LoadPicture reads INPUT. The
 * operations then run on the bitmap in the order written, and the result is saved.
 */
#include "apply_command.h"

#include "cli/arguments.h"
#include "cli/operations.h"
#include "cli/picture_files.h"
#include "cli/printed_names.h"

#include <iostream>
#include <utility>

namespace pixmerge::cli {

std::vector<std::string> ApplyHelp() {
    return OptionHelp(OutputFormatOptions());
}

int RunApply(const std::vector<std::string>& args) {
    OutputFormatRequest request;
    std::vector<std::string> words;
    ApplyOptions(args, OutputFormatOptions(), request, words);
    if (words.size() < 2) throw UsageError("apply needs INPUT and OUTPUT");
    const PictureOutput output = CheckedOutput(words[1], request.format);
    std::vector<Operation> operations;
    for (std::size_t i = 2; i < words.size(); ++i)
        operations.push_back(ParseOperation(words[i]));

    TfcBitmap bitmap;
    LoadPicture(words[0], bitmap);
    for (const Operation& operation : operations)
        operation.run(bitmap);
    // Width and height are read before the move, since the bitmap is handed over to SavePicture.
    const int width = bitmap.Width(), height = bitmap.Height();
    SavePicture(output, std::move(bitmap));
    if (output.path != kStandardStream)
        std::cout << "Applied " << operations.size() << " operation(s) to " << ShellQuoted(words[0])
                  << "; wrote " << width << " x " << height << " pixels to " << ShellQuoted(output.path)
                  << "\n";
    return 0;
}

}  // namespace pixmerge::cli
