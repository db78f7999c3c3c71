#pragma once
// `pixmerge --help`: the commands, the operations of apply and the options of
// blend and convert.

#include <string>
#include <vector>

namespace pixmerge::cli {

// Prints the help text to standard output; the arguments are ignored.
int RunHelp(const std::vector<std::string>& args);

}  // namespace pixmerge::cli
