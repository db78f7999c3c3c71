/*
 * Estimates the time a run has left by scaling the elapsed time by the ratio of files left to
 * files done.
 */
#include "converter/conversion_progress.h"

#include <algorithm>
#include <cstdint>

namespace pixmerge {

std::string TimeLeftText(std::chrono::milliseconds elapsed, std::size_t done, std::size_t total) {
    if (done == 0 || done >= total) return {};
    const auto left = elapsed * std::int64_t(total - done) / std::int64_t(done);
    const std::int64_t seconds = std::chrono::ceil<std::chrono::seconds>(left).count();
    if (seconds < 60) return "about " + std::to_string(std::max<std::int64_t>(seconds, 1)) + " s left";
    // Rounds to the nearest minute: 150 s gives (150 + 30) / 60 = 3.
    return "about " + std::to_string((seconds + 30) / 60) + " min left";
}

}  // namespace pixmerge
