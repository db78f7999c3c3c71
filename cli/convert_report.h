#pragma once
// What a conversion run prints while its files convert on several threads: each
// message one whole line (results on standard output, failures on standard
// error), a progress line redrawn in place below them when standard error is a
// terminal, and a summary line at the end.

#include <chrono>
#include <cstddef>
#include <mutex>
#include <string>

namespace pixmerge::cli {

class ConvertReport {
public:
    ConvertReport(std::size_t total, bool showProgress);

    // An input whose conversion begins (its name as printed): the current file of the progress line.
    void Started(const std::string& input);
    // A finished input, with its message line (without the newline).
    void Converted(const std::string& line);
    void Failed(const std::string& line);
    // An input whose output is kept as it is.
    void Skipped(const std::string& line);
    // Clears the progress line and prints "Converted N files, M failed." ("Converted N files, S skipped, M
    // failed." when some were skipped).
    void Summarize();

    std::size_t Failures() const { return failed_; }

private:
    void Print(std::ostream& stream, const std::string& line);
    void DrawProgress();
    void ClearProgress();

    std::mutex mutex_;
    const std::size_t total_;
    const bool showProgress_;
    const std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
    std::size_t converted_ = 0, failed_ = 0, skipped_ = 0;
    std::string current_;
};

}  // namespace pixmerge::cli
