/*
 * Prints the usage and help text, either for all commands or for one. Each command lists its usage
 * line and sections; a section's lines come from a function that is called only when the section
 * is printed. The full help prints a section that several commands share only once, and then adds
 * the notes on files and on convert.
 */
#include "help.h"

#include "cli/apply_command.h"
#include "cli/blend_command.h"
#include "cli/convert_command.h"
#include "cli/operations.h"
#include "codecs/image_file.h"

#include <algorithm>
#include <iostream>

namespace pixmerge::cli {

namespace {

struct HelpSection {
    std::string title;
    // Called each time the section is printed, so the lines come straight from the commands' own
    // option tables.
    std::vector<std::string> (*lines)();
};

// A command's line of the usage and its sections of the help.
struct CommandHelp {
    std::string name, usage;
    std::vector<HelpSection> sections;
};

// Shared by apply and sample; RunHelp prints it only once because the titles match.
const HelpSection kOutputOptions{"Options of apply and sample:", ApplyHelp};

const std::vector<CommandHelp>& Commands() {
    // The order here is the order of the usage lines and sections in the full help.
    static const std::vector<CommandHelp> commands = {
        {"apply",
         "pixmerge apply INPUT OUTPUT OP... [--to FORMAT]  read INPUT, apply the operations in order, write "
         "OUTPUT",
         {{"Operations (OP):", OperationHelp}, kOutputOptions}},
        {"blend",
         "pixmerge blend MAIN OUTPUT [options]  the main window's effects on MAIN, written to OUTPUT",
         {{"Options of blend:", BlendHelp}}},
        {"convert",
         "pixmerge convert INPUT... --to FORMAT [options]  convert picture files",
         {{"Options of convert:", ConvertHelp}}},
        {"sample",
         "pixmerge sample OUTPUT [W H] [--to FORMAT]  write a generated sample picture (default 640 x 480)",
         {kOutputOptions}},
    };
    return commands;
}

void PrintSection(const HelpSection& section) {
    std::cout << "\n" << section.title << "\n";
    for (const std::string& line : section.lines())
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

void PrintFileDetails() {
    std::cout
        << "\nINPUT, MAIN and the overlay may be " << FormatNames()
        << " files; OUTPUT is\n"
           "written in the format --to names, or else the one its extension names (BMP at the input's "
           "depth,\n"
           "JPEG at quality 90); an OUTPUT whose extension names no format is refused. \"-\" as INPUT, MAIN "
           "or\n"
           "the overlay reads the picture from standard input (its format told by its bytes); \"-\" as "
           "OUTPUT\n"
           "writes it to standard output, which needs --to, and then nothing else goes there. On any error\n"
           "of apply, blend or sample, one line goes to standard error, the exit status is 2 and OUTPUT is\n"
           "not written (an existing OUTPUT is left as it was).\n"
           "An option's value follows it (--to png, -j 4) or is joined to it (--to=png, -j4); \"--\" ends "
           "the\n"
           "options, so that a file whose name starts with \"-\" can follow. The words of --to and of the\n"
           "format options may be given in any letter case. A file name that holds control characters is\n"
           "printed quoted as the shell would quote it ($'a\\nb.png').\n";
}

void PrintConvertDetails() {
    std::cout
        << "convert writes each INPUT beside it (or into --out) with the format's extension, several\n"
           "files at once (-j); a file that fails is reported and the others go on; the exit status is\n"
           "then 1 (2 for bad usage). An output that would replace one of the run's inputs is refused\n"
           "for that input unless --force. A line per file and a closing \"Converted N files, M failed.\"\n"
           "go to standard output; on a terminal, a progress line on standard error shows the files\n"
           "done, the current file, and the time taken and left. --files-from reads more INPUTs from a\n"
           "file or standard input; with --skip-existing an output that already reads as a whole picture\n"
           "is kept and its input reported as skipped, so that a stopped run can be started again.\n";
}

}  // namespace

int RunHelp(const std::vector<std::string>&) {
    std::cout << "Usage:\n";
    for (const CommandHelp& command : Commands())
        std::cout << "  " << command.usage << "\n";
    std::cout << "  pixmerge COMMAND --help             show the part of this text about COMMAND\n"
                 "  pixmerge --help                     show this text\n"
                 "  pixmerge --version                  show the program's version\n";
    // Titles already printed; the check by title keeps a shared section such as kOutputOptions
    // from appearing twice.
    std::vector<std::string> printed;
    for (const CommandHelp& command : Commands())
        for (const HelpSection& section : command.sections)
            if (std::ranges::find(printed, section.title) == printed.end()) {
                PrintSection(section);
                printed.push_back(section.title);
            }
    PrintFileDetails();
    PrintConvertDetails();
    return 0;
}

// Returns false when no command has this name, so the caller can decide how to report it.
bool RunCommandHelp(const std::string& name) {
    for (const CommandHelp& command : Commands()) {
        if (command.name != name) continue;
        std::cout << "Usage:\n  " << command.usage << "\n";
        for (const HelpSection& section : command.sections)
            PrintSection(section);
        PrintFileDetails();
        // Only convert's help adds the convert notes; the other commands end with the file notes.
        if (name == "convert") PrintConvertDetails();
        return true;
    }
    return false;
}

}  // namespace pixmerge::cli
