#pragma once
// `pixmerge blend MAIN OUTPUT [options]`: the main window's pipeline as a batch
// command. Throws UsageError for bad usage; file errors propagate.

#include <string>
#include <vector>

namespace pixmerge::cli {

int RunBlend(const std::vector<std::string>& args);

// Lines for --help.
std::vector<std::string> BlendHelp();

}  // namespace pixmerge::cli
