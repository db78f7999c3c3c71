/*
 * Prints a conversion run's result lines, progress line and closing summary while jobs call it
 * from several threads. Each public method takes the mutex, updates a counter, then goes through
 * Print, so the progress line is cleared, the message written whole and the line redrawn. Counts,
 * the current file and the start time together feed the progress estimate.
 */
#include "convert_report.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <iostream>

namespace pixmerge::cli {

namespace {

// "1:05", or "1:02:03" past an hour.
std::string Clock(std::chrono::seconds time) {
    const long long s = time.count();
    char text[32];
    // For 3723 seconds this gives "1:02:03"; below an hour, 65 seconds gives "1:05".
    if (s >= 3600)
        std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", s / 3600, s / 60 % 60, s % 60);
    else
        std::snprintf(text, sizeof text, "%lld:%02lld", s / 60, s % 60);
    return text;
}

// The terminal's width; a line as wide would wrap and could no longer be redrawn in place.
std::size_t TerminalColumns() {
    winsize size{};
    // 80 columns are assumed when standard error is not a terminal or reports a width of zero.
    return ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0 ? size.ws_col : 80;
}

std::string FilesText(std::size_t count) {
    return std::to_string(count) + (count == 1 ? " file" : " files");
}

}  // namespace

ConvertReport::ConvertReport(std::size_t total, bool showProgress)
    : total_(total), showProgress_(showProgress) {}

void ConvertReport::Started(const std::string& input) {
    std::lock_guard lock(mutex_);
    current_ = input;
    DrawProgress();
}

void ConvertReport::Converted(const std::string& line) {
    std::lock_guard lock(mutex_);
    ++converted_;
    Print(std::cout, line);
}

void ConvertReport::Failed(const std::string& line) {
    std::lock_guard lock(mutex_);
    ++failed_;
    Print(std::cerr, line);
}

void ConvertReport::Skipped(const std::string& line) {
    std::lock_guard lock(mutex_);
    ++skipped_;
    Print(std::cout, line);
}

void ConvertReport::Summarize() {
    std::lock_guard lock(mutex_);
    ClearProgress();
    std::cout << "Converted " << FilesText(converted_) << ", ";
    if (skipped_ > 0) std::cout << skipped_ << " skipped, ";
    std::cout << failed_ << " failed." << std::endl;
}

void ConvertReport::Print(std::ostream& stream, const std::string& line) {
    // The progress line is erased before the message and redrawn after it, so the message starts
    // at column one and the progress line always stays below it.
    ClearProgress();
    stream << line << std::endl;
    DrawProgress();
}

void ConvertReport::DrawProgress() {
    if (!showProgress_) return;
    using namespace std::chrono;
    const std::size_t done = converted_ + failed_ + skipped_;
    const auto elapsed = steady_clock::now() - start_;
    std::string line = std::to_string(done) + "/" + std::to_string(total_) + " done, " +
                       Clock(duration_cast<seconds>(elapsed)) + " elapsed";
    if (done > 0)
        line += ", about " + Clock(duration_cast<seconds>(elapsed * (total_ - done) / done)) + " left";
    if (done < total_) line += ": " + current_;
    // One column is left free so that the line never wraps, which keeps "\r" able to return to its
    // start.
    line.resize(std::min(line.size(), TerminalColumns() - 1));
    // "\r" returns to column one and "\033[K" erases the old line before the new one is written.
    std::cerr << "\r\033[K" << line << std::flush;
}

void ConvertReport::ClearProgress() {
    if (showProgress_) std::cerr << "\r\033[K" << std::flush;
}

}  // namespace pixmerge::cli
