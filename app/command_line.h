#pragma once
// The window program's command line: up to two picture files, the main picture
// and the overlay (the desktop entry's %F; later files are left out), --help
// and --version. A word after "--" is a file whatever it starts with; before
// it, any other word starting with "-" is an unknown option. Qt's own options
// (-platform, -style, ...) are taken out by the application object before the
// words are read for files.

#include <string>
#include <string_view>
#include <vector>

namespace pixmerge {

struct TCommandLine {
    enum class Action { Open, Help, Version, Fault };
    Action action = Action::Open;
    std::vector<std::string> files;  // for Open
    std::string fault;               // for Fault: what is wrong, in one line
};

// The words after the program's name; --help and --version win over a fault.
TCommandLine ReadCommandLine(const std::vector<std::string>& args);

// Answers Help and Version on standard output (status 0), a Fault with its line and the usage on
// standard error (status 2).
int AnswerCommandLine(const TCommandLine& line, std::string_view version);

}  // namespace pixmerge
