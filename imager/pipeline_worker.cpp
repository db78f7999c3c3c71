/*
 * Runs the effect pipeline on a worker thread, with one mutex and condition variable shared by
 * both threads. Request stores the latest settings in pending_, and Start marks them runnable.
 * Work takes them, runs the pipeline into result_, sets ready_ and calls resultReady_. On the
 * settings' thread, Collect swaps result_ into the target and calls options_.Delivered(). Finish
 * repeats Collect until nothing is pending or running.
 */
#include "pipeline_worker.h"

#include <utility>

namespace pixmerge {

TPipelineWorker::TPipelineWorker(TfcBitmapOptions& options, std::function<void()> requested,
                                 std::function<void()> resultReady)
    : options_(options),
      requested_(std::move(requested)),
      resultReady_(std::move(resultReady)),
      thread_([this](const std::stop_token& stop) { Work(stop); }) {}

TPipelineWorker::~TPipelineWorker() {
    // The stop request wakes the wait in Work, and join lets a run under way end; a pending
    // request is never taken.
    thread_.request_stop();
    thread_.join();
}

void TPipelineWorker::Request(TEffectSettings settings) {
    bool told = false;
    {
        const std::lock_guard lock(mutex_);
        // For example, two Requests before Start call requested_ once. A Request made after Start,
        // but before the worker takes the settings, calls requested_ again, since started_ is
        // true.
        told = pending_ && !started_;  // the host knows of a request that waits already
        pending_ = std::move(settings);
    }
    if (!told) requested_();
}

void TPipelineWorker::Start() {
    {
        const std::lock_guard lock(mutex_);
        // With nothing pending, started_ stays false, so the worker does not wake to run.
        started_ = pending_.has_value();
    }
    changed_.notify_all();
}

void TPipelineWorker::Finish() {
    Start();
    std::unique_lock lock(mutex_);
    while (true) {
        // A collected result may be followed by another run, so the loop collects again until no
        // result waits and none is pending or running.
        changed_.wait(lock, [this] { return ready_ || (!pending_ && !running_); });
        if (!ready_) return;
        lock.unlock();
        Collect();
        lock.lock();
    }
}

void TPipelineWorker::Collect() {
    std::exception_ptr error;
    bool current = false;
    {
        const std::lock_guard lock(mutex_);
        if (!ready_) return;
        error = std::exchange(error_, nullptr);
        // The target was resized after the request: a request for the new size follows, and this
        // result is dropped.
        TfcBitmap& target = *options_.TargetBitmap();
        current = !error && result_.Width() == target.Width() && result_.Height() == target.Height();
        if (current) target.SwapPicture(result_);
        ready_ = false;
    }
    changed_.notify_all();
    // The error is thrown only after ready_ is cleared and waiters are notified, so Finish and
    // Work do not stay blocked.
    if (error) std::rethrow_exception(error);
    if (current) options_.Delivered();
}

bool TPipelineWorker::Busy() {
    const std::lock_guard lock(mutex_);
    return pending_ || running_ || ready_;
}

void TPipelineWorker::Work(const std::stop_token& stop) {
    std::unique_lock lock(mutex_);
    // The wait returns false once a stop is requested. It also waits while ready_ is set, so
    // result_ is not overwritten before Collect takes it.
    while (changed_.wait(lock, stop, [this] { return pending_ && started_ && !ready_; })) {
        const TEffectSettings settings = std::move(*pending_);
        pending_.reset();
        started_ = false;
        running_ = true;
        // Unlocked during the run, so Request, Start and Busy do not wait for it.
        lock.unlock();
        std::exception_ptr error;
        try {
            pipeline_.Run(settings, result_);
        } catch (...) {
            error = std::current_exception();
        }
        lock.lock();
        running_ = false;
        ready_ = true;
        error_ = error;
        changed_.notify_all();
        // Unlocked before the callback, so it can call Busy or Collect without deadlock.
        lock.unlock();
        resultReady_();
        lock.lock();
    }
}

}  // namespace pixmerge
