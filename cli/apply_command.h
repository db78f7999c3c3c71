#pragma once
// `pixmerge apply INPUT OUTPUT OP...`: reads INPUT, runs the operations in order
// and writes OUTPUT. Every operation is checked before a file is read; throws
// UsageError for bad usage, file errors propagate.

#include <string>
#include <vector>

namespace pixmerge::cli {

int RunApply(const std::vector<std::string>& args);

}  // namespace pixmerge::cli
