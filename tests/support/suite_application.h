#pragma once
// A QApplication for one test suite of a program whose other tests run without one: made in
// SetUpTestSuite and dropped in TearDownTestSuite. It runs on Qt's offscreen platform unless the
// environment names another.

#include "tests/support/offscreen_platform.h"

#include <QApplication>

#include <memory>

namespace pixmerge::test {

inline std::unique_ptr<QApplication> SuiteApplication() {
    PreferOffscreenPlatform();
    // QApplication keeps argc and argv for its lifetime.
    static int argc = 1;
    static char name[] = "tests";
    static char* argv[] = {name, nullptr};
    return std::make_unique<QApplication>(argc, argv);
}

}  // namespace pixmerge::test
