#pragma once
// The operations `pixmerge apply` knows: a word, optionally followed by a colon
// and comma-separated arguments ("resize:640,480,smooth"). Parsing checks every
// argument, so a command line is refused before any file is touched.

#include "engine/fc_bitmap.h"

#include <functional>
#include <string>
#include <vector>

namespace pixmerge::cli {

// One parsed operation, ready to run on a buffer.
struct Operation {
    std::string text;
    std::function<void(TfcBitmap&)> run;
};

// UsageError for an unknown operation or a bad argument.
Operation ParseOperation(const std::string& text);

// Lines for --help: one per operation with its arguments.
std::vector<std::string> OperationHelp();

}  // namespace pixmerge::cli
