#pragma once
// File names as the commands print them. A name is printed as it is unless it
// holds something a terminal would act on or a reader would misread: a control
// character (a newline could fake a line of the report, an escape sequence
// could set the terminal's title), a C1 control, a byte that is no UTF-8, or a
// mark that turns the direction of the text. Such a name is printed quoted as
// the shell writes it, $'a\nb.png', which pasted back into a shell names the file.

#include <string>
#include <string_view>
#include <vector>

namespace pixmerge::cli {

// The name as it is, or quoted as $'...' with every such character escaped.
std::string ShellQuoted(std::string_view name);

// A message for one line that may hold the names (as the library writes them, with or without double
// quotes around): each name that needs quoting is quoted, and any control character left is printed as "?".
std::string WithNamesQuoted(std::string message, const std::vector<std::string>& names);

}  // namespace pixmerge::cli
