#pragma once
// Running several pixel-local operations strip by strip, so that a strip of rows stays in the
// cache from one operation to the next instead of the whole picture passing through memory once
// per operation. Only for operations whose every pixel depends on nothing but itself (the colour
// adjustments and AlphaBlend): then the order of strips cannot change a byte.

#include "parallel.h"

#include <algorithm>
#include <cstdint>
#include <exception>

namespace pixmerge {

// The rows [first, last) that pixel-local operations called on this thread touch, while a
// ForEachRowStrip call has one open; then they also stay on this thread.
struct TRowWindow {
    int first, last;
    static const TRowWindow*& Current() {
        thread_local const TRowWindow* current = nullptr;
        return current;
    }
};

// What a pixel-local operation calls instead of ForEachRowBand(0, height, ...): the open window's
// rows on this thread, else all rows shared among the cores.
template <typename Band>
void ForEachPixelRowBand(int height, std::int64_t bytesOfWork, Band band) {
    if (const TRowWindow* window = TRowWindow::Current()) {
        const int first = std::max(window->first, 0), last = std::min(window->last, height);
        if (first < last) band(first, last);
        return;
    }
    ForEachRowBand(0, height, bytesOfWork, band);
}

// Strips of about this many bytes of a picture stay in a core's cache with an overlay's strip.
constexpr std::int64_t kRowStripBytes = 256 * 1024;

// Calls operations() once per strip of a picture of height rows with that window open, the strips
// shared among the cores; a picture of less than two strips gets one call without a window. The
// first exception thrown is rethrown once every strip has ended.
template <typename Operations>
void ForEachRowStrip(int height, int bytesPerRow, Operations operations) {
    const std::int64_t imageBytes = std::int64_t(height) * bytesPerRow;
    if (imageBytes < 2 * kRowStripBytes || bytesPerRow <= 0) return operations();
    const int rows = int(std::max<std::int64_t>(1, kRowStripBytes / bytesPerRow));
    const int strips = (height + rows - 1) / rows;
    std::exception_ptr failure;
#pragma omp parallel for schedule(dynamic) num_threads(omp_get_max_threads())
    for (int i = 0; i < strips; ++i) {
        const TRowWindow window{i * rows, std::min(height, (i + 1) * rows)};
        TRowWindow::Current() = &window;
        try {
            operations();
        } catch (...) {
#pragma omp critical(row_strip_failure)
            if (!failure) failure = std::current_exception();
        }
        TRowWindow::Current() = nullptr;
    }
    if (failure) std::rethrow_exception(failure);
}

}  // namespace pixmerge
