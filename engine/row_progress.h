#pragma once
// Which rows of an in-place pass are done, for passes whose rows are shared among threads and
// read other rows' new values: the thread doing a row marks it done, and a thread that must
// read it waits until it is.

#include <atomic>
#include <cstddef>
#include <memory>

namespace pixmerge {

class RowProgress {
public:
    // No row is done yet.
    explicit RowProgress(int rows) : done_(std::make_unique<std::atomic<int>[]>(std::size_t(rows))) {}

    // The row is written; what was written becomes visible to WaitFor.
    void MarkDone(int row) {
        std::atomic<int>& done = done_[std::size_t(row)];
        done.store(1, std::memory_order_release);
        done.notify_all();
    }

    // Returns once the row is done, with what was written visible. Spins for a short wait, then
    // sleeps, leaving the core to whoever is still working.
    void WaitFor(int row) const {
        const std::atomic<int>& done = done_[std::size_t(row)];
        for (int spins = 0; spins < kSpins; ++spins)
            if (done.load(std::memory_order_acquire)) return;
        while (!done.load(std::memory_order_acquire))
            done.wait(0, std::memory_order_acquire);
    }

private:
    static constexpr int kSpins = 1000;
    std::unique_ptr<std::atomic<int>[]> done_;
};

}  // namespace pixmerge
