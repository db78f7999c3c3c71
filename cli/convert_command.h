#pragma once
// `pixmerge convert INPUT... --to FORMAT [options]`: converts picture files with
// the converter's codecs and options, several files at once (-j). A file that
// fails, or whose output would replace an input of the run, is reported on
// standard error and the others still convert. Returns 0, or 1 when any file
// failed; throws UsageError for bad usage before any file is touched.

#include <string>
#include <vector>

namespace pixmerge::cli {

int RunConvert(const std::vector<std::string>& args);

// Lines for --help.
std::vector<std::string> ConvertHelp();

}  // namespace pixmerge::cli
