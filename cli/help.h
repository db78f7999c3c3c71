#pragma once
// `pixmerge --help`: the commands, the operations of apply and the options of
// blend, convert, apply and sample; `pixmerge COMMAND --help`: one command's part.

#include <string>
#include <vector>

namespace pixmerge::cli {

// Prints the help text to standard output; the arguments are ignored.
int RunHelp(const std::vector<std::string>& args);

// Prints the command's usage line, its section and the notes that concern it; false for an unknown
// command.
bool RunCommandHelp(const std::string& command);

}  // namespace pixmerge::cli
