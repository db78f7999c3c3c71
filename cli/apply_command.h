#pragma once
// `pixmerge apply INPUT OUTPUT OP... [--to FORMAT]`: reads INPUT, runs the
// operations in order and writes OUTPUT. Every operation and the output's format
// are checked before a file is read; throws UsageError for bad usage, file errors
// propagate.

#include <string>
#include <vector>

namespace pixmerge::cli {

int RunApply(const std::vector<std::string>& args);

// Lines for --help.
std::vector<std::string> ApplyHelp();

}  // namespace pixmerge::cli
