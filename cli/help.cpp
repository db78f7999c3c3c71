#include "help.h"

#include "cli/blend_command.h"
#include "cli/convert_command.h"
#include "cli/operations.h"
#include "codecs/image_file.h"

#include <iostream>

namespace pixmerge::cli {

namespace {

void PrintLines(const std::vector<std::string>& lines) {
    for (const std::string& line : lines)
        std::cout << "  " << line << "\n";
}

// "JPEG, BMP, ..., TIFF or EPS"
std::string FormatNames() {
    const auto formats = ImageFileFormats();
    std::string names;
    for (std::size_t i = 0; i < formats.size(); ++i)
        names += (i == 0 ? "" : i + 1 == formats.size() ? " or " : ", ") + std::string(formats[i].name);
    return names;
}

}  // namespace

int RunHelp(const std::vector<std::string>&) {
    std::cout
        << "Usage:\n"
           "  pixmerge apply INPUT OUTPUT OP...   read INPUT, apply the operations in order, write OUTPUT\n"
           "  pixmerge blend MAIN OUTPUT [options]  the main window's effects on MAIN, written to OUTPUT\n"
           "  pixmerge convert INPUT... --to FORMAT [options]  convert picture files\n"
           "  pixmerge sample OUTPUT [W H]        write a generated sample picture (default 640 x 480)\n"
           "  pixmerge --help                     show this text\n"
           "\nOperations (OP):\n";
    PrintLines(OperationHelp());
    std::cout << "\nOptions of blend:\n";
    PrintLines(BlendHelp());
    std::cout << "\nOptions of convert:\n";
    PrintLines(ConvertHelp());
    std::cout
        << "\nINPUT, MAIN and the overlay may be " << FormatNames()
        << " files; OUTPUT is\n"
           "written in the format its extension names (BMP at the input's depth, JPEG at quality 90;\n"
           "BMP for an unknown extension). On any error of apply, blend or sample, one line goes to\n"
           "standard error, the exit status is 2 and OUTPUT is not written (an existing OUTPUT is left\n"
           "as it was).\n"
           "convert writes each INPUT beside it (or into --out) with the format's extension, several\n"
           "files at once (-j); a file that fails is reported and the others go on; the exit status is\n"
           "then 1 (2 for bad usage). An output that would replace one of the run's inputs is refused\n"
           "for that input unless --force. A line per file and a closing \"Converted N files, M failed.\"\n"
           "go to standard output; on a terminal, a progress line on standard error shows the files\n"
           "done, the current file, and the time taken and left.\n";
    return 0;
}

}  // namespace pixmerge::cli
