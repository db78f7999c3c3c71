#pragma once
// The hourglass for as long as a TWaitCursor lives, also when the work it
// covers ends in an exception.

#include <QGuiApplication>

namespace pixmerge {

class TWaitCursor {
public:
    TWaitCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~TWaitCursor() { QGuiApplication::restoreOverrideCursor(); }
    TWaitCursor(const TWaitCursor&) = delete;
    TWaitCursor& operator=(const TWaitCursor&) = delete;
};

}  // namespace pixmerge
