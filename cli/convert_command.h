#pragma once
// `pixmerge convert INPUT... --to FORMAT [options]`: converts picture files with
// the converter's codecs and options, several files at once (-j); more INPUTs
// may come from a list (--files-from), and outputs that are already whole
// pictures may be kept (--skip-existing). A file that
// fails, or whose output would replace an input of the run, is reported on
// standard error and the others still convert. Returns 0, or 1 when any file
// failed; throws UsageError for bad usage before any file is touched.
//
// An output keeps its input's name, letter case and length as they are, with
// only the last extension replaced by the format's in lower case ("My Photo.png"
// gives "My Photo.jpg"), beside the input or in --out: a script finds the file
// it expects. The converter window's run upper-cases the name and cuts it to 13
// characters, as that window's users expect; on the command line that would
// rename files behind the script and make inputs that differ only in case or
// after the 13th character write one file.

#include <string>
#include <vector>

namespace pixmerge::cli {

int RunConvert(const std::vector<std::string>& args);

// Lines for --help.
std::vector<std::string> ConvertHelp();

}  // namespace pixmerge::cli
