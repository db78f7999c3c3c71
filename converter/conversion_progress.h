#pragma once
// How far a run has come, as its status bar tells it: the time left, estimated
// from the files done so far.

#include <chrono>
#include <cstddef>
#include <string>

namespace pixmerge {

// "about 40 s left", "about 3 min left"; empty until a file is done, and once all are.
std::string TimeLeftText(std::chrono::milliseconds elapsed, std::size_t done, std::size_t total);

}  // namespace pixmerge
