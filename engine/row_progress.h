#pragma once
// How far each row of an in-place pass has got, for passes whose rows read pieces of other
// rows and are shared among threads: the thread doing a row publishes how many of its pieces
// are finished (left to right), and a thread that must read them waits until they are.

#include <atomic>
#include <cstddef>
#include <memory>

namespace pixmerge {

class RowProgress {
public:
    // Every row starts with no piece finished.
    explicit RowProgress(int rows) : finished_(std::make_unique<std::atomic<int>[]>(std::size_t(rows))) {}

    // The first pieces of the row are written; what they wrote becomes visible to WaitFor.
    void Publish(int row, int pieces) {
        std::atomic<int>& finished = finished_[std::size_t(row)];
        finished.store(pieces, std::memory_order_release);
        finished.notify_all();
    }

    // Returns once the first pieces of the row are finished, with what they wrote visible.
    // Spins for a short wait, then sleeps, leaving the core to whoever is still working.
    void WaitFor(int row, int pieces) const {
        const std::atomic<int>& finished = finished_[std::size_t(row)];
        for (int spins = 0; spins < kSpins; ++spins) {
            if (finished.load(std::memory_order_acquire) >= pieces) return;
        }
        for (int seen; (seen = finished.load(std::memory_order_acquire)) < pieces;)
            finished.wait(seen, std::memory_order_acquire);
    }

private:
    static constexpr int kSpins = 1000;
    std::unique_ptr<std::atomic<int>[]> finished_;
};

}  // namespace pixmerge
