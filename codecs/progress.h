#pragma once
// How far a load or a save has come, told to its listener (TProgress) in whole
// percent. The meter passes on only percentages that rise, so a codec may report
// as often as it likes (once a row, say) and in any order of its parts; a span
// maps the steps of one piece of work onto a stretch of the percentages.

#include "image_file.h"

#include <algorithm>
#include <cstdint>

namespace pixmerge::codecs {

class ProgressMeter {
public:
    explicit ProgressMeter(const TProgress& listener) : listener_(listener) {}
    ProgressMeter(const ProgressMeter&) = delete;
    ProgressMeter& operator=(const ProgressMeter&) = delete;

    // Tells the listener the percentage (0 to 100) when it is above the last one told.
    void Report(int percent) {
        percent = std::clamp(percent, 0, 100);
        if (percent <= reported_ || !listener_) return;
        reported_ = percent;
        listener_(percent);
    }

private:
    const TProgress& listener_;
    int reported_ = -1;
};

// A stretch of a meter's percentages, first to last, for one piece of work; without a
// meter it tells nobody.
struct ProgressSpan {
    ProgressMeter* meter = nullptr;
    int first = 0;
    int last = 100;

    // done of total steps (rows, strips, passes) are done.
    void Step(std::int64_t done, std::int64_t total) const {
        if (meter && total > 0)
            meter->Report(first + int((last - first) * std::clamp<std::int64_t>(done, 0, total) / total));
    }

    // The part of this span from one percentage of it to another.
    ProgressSpan Part(int from, int to) const {
        return {meter, first + (last - first) * from / 100, first + (last - first) * to / 100};
    }
};

}  // namespace pixmerge::codecs
