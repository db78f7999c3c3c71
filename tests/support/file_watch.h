#pragma once
// Counts through inotify how often one file is opened and how often it is replaced (a file renamed, linked
// or created under its name), from the moment the watch is made: a test of how often a file is read or
// written that fails by counting, not by timing.

#include <QFile>
#include <QFileInfo>
#include <QString>

#include <stdexcept>

#include <sys/inotify.h>
#include <unistd.h>

namespace pixmerge::test {

class TFileWatch {
public:
    explicit TFileWatch(const QString& file) : name_(QFile::encodeName(QFileInfo(file).fileName())) {
        fd_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        if (fd_ < 0 || inotify_add_watch(fd_, QFile::encodeName(QFileInfo(file).absolutePath()).constData(),
                                         kEvents) < 0)
            throw std::runtime_error("cannot watch the folder of " + file.toStdString());
    }
    ~TFileWatch() { close(fd_); }
    TFileWatch(const TFileWatch&) = delete;
    TFileWatch& operator=(const TFileWatch&) = delete;

    int Opens() {
        Drain();
        return opens_;
    }
    int Replacements() {
        Drain();
        return replacements_;
    }

private:
    // Closes are watched too though not counted: the kernel merges an event into the last one queued when
    // the two are alike, so two opens in a row would count as one without the close between them.
    static constexpr uint32_t kEvents = IN_OPEN | IN_CLOSE | IN_MOVED_TO | IN_CREATE;

    // The kernel queues an event when the call happens, so what has been done is there to read.
    void Drain() {
        alignas(inotify_event) char buffer[4096];
        for (ssize_t size; (size = read(fd_, buffer, sizeof buffer)) > 0;) {
            for (const char* at = buffer; at < buffer + size;) {
                const auto* event = reinterpret_cast<const inotify_event*>(at);
                if (event->len > 0 && name_ == event->name) {
                    if (event->mask & IN_OPEN) ++opens_;
                    if (event->mask & (IN_MOVED_TO | IN_CREATE)) ++replacements_;
                }
                at += sizeof(inotify_event) + event->len;
            }
        }
    }

    QByteArray name_;
    int fd_ = -1;
    int opens_ = 0;
    int replacements_ = 0;
};

}  // namespace pixmerge::test
