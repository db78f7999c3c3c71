#pragma once
// `pixmerge sample OUTPUT [W H] [--to FORMAT]`: writes the generated sample
// picture (640 x 480 unless W and H are given). Throws UsageError for bad usage.

#include <string>
#include <vector>

namespace pixmerge::cli {

int RunSample(const std::vector<std::string>& args);

}  // namespace pixmerge::cli
