#pragma once
// A runner of the effect pipeline on a thread of its own, so that the thread
// of the settings (the user interface) never waits for a run.
//
// Only the last request counts: requests made before a run starts replace
// each other, and the next run applies the latest. The host starts the runs:
// by starting them once its current event is handled, it lets the several
// settings one user action makes (the blend amount set to 0, then to its
// value) become one run. A finished run's
// result waits until the settings' thread collects it: Collect swaps it into
// the target, without a copy, and raises OnChange there, so the events keep
// the order of the runs and none follows a failed run. The result being built
// is the worker's own buffer; the kept image of the pipeline is too.

#include "imager/bitmap_options.h"

#include <condition_variable>
#include <exception>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

namespace pixmerge {

class TPipelineWorker : public TfcPipelineRunner {
public:
    // requested is called on the settings' thread when a request waits for Start; resultReady on the
    // worker's thread whenever a result waits for Collect.
    TPipelineWorker(TfcBitmapOptions& options, std::function<void()> requested,
                    std::function<void()> resultReady);
    // Lets a run under way end, and drops what waits.
    ~TPipelineWorker() override;
    TPipelineWorker(const TPipelineWorker&) = delete;
    TPipelineWorker& operator=(const TPipelineWorker&) = delete;

    void Request(TEffectSettings settings) override;
    // Lets the worker run the latest request.
    void Start();
    // Collects results until the last request's is in the target; a failed run's error is thrown.
    void Finish() override;
    // On the settings' thread: a waiting result into the target, then OnChange; a failed run's
    // error is thrown instead. Nothing when no result waits, or when the target has been resized
    // since the request (a later request has the new size).
    void Collect();
    // Whether a run is requested, under way, or its result waits for Collect.
    bool Busy();

private:
    void Work(const std::stop_token& stop);

    TfcBitmapOptions& options_;
    std::function<void()> requested_;
    std::function<void()> resultReady_;
    std::mutex mutex_;
    std::condition_variable_any changed_;
    std::optional<TEffectSettings> pending_;
    bool started_ = false;  // the pending request may run
    bool running_ = false;
    bool ready_ = false;  // a result (or error_) waits for Collect
    std::exception_ptr error_;
    TfcBitmap result_;
    TEffectPipeline pipeline_;
    std::jthread thread_;  // last: starts once the members it uses exist
};

}  // namespace pixmerge
