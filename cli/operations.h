#pragma once
// The operations `pixmerge apply` knows: a word, optionally followed by a colon
// and comma-separated arguments ("resize:640,480,smooth"). Parsing checks every
// argument, so a command line is refused before any file is touched.

#include "engine/fc_bitmap.h"

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace pixmerge::cli {

// Bad usage: an unknown operation or a bad argument. The message is one line for the user.
class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// One parsed operation, ready to run on a buffer.
struct Operation {
    std::string text;
    std::function<void(TfcBitmap&)> run;
};

// "a,b,,c" -> {"a", "b", "", "c"}; an empty text gives one empty part.
std::vector<std::string> SplitCommas(const std::string& text);

// The whole number an option's text gives, in low..high; UsageError otherwise.
int ParseInteger(const std::string& option, const std::string& text, int low, int high);

Operation ParseOperation(const std::string& text);

// Lines for --help: one per operation with its arguments.
std::vector<std::string> OperationHelp();

}  // namespace pixmerge::cli
