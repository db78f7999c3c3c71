#pragma once
// The entry of a Qt test program: one application object, on Qt's offscreen platform unless the
// environment names another, and settings and data folders of the program's own, away from the user's
// and emptied before each test, since windows keep their settings when they close.

#include "tests/support/offscreen_platform.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

namespace pixmerge::test {

class TFreshFolders : public testing::EmptyTestEventListener {
public:
    explicit TFreshFolders(const QTemporaryDir& home) : home_(home) {}

    void OnTestStart(const testing::TestInfo&) override {
        for (const char* folder : {"config", "data"})
            QDir(home_.filePath(folder)).removeRecursively();
    }

private:
    const QTemporaryDir& home_;
};

// Runs the program's tests with an application object of the given class.
template <typename Application = QApplication>
int RunQtTests(int argc, char** argv) {
    // Listing the tests at build time happens without a display too.
    PreferOffscreenPlatform();
    const QTemporaryDir home;
    qputenv("XDG_CONFIG_HOME", home.filePath("config").toUtf8());
    qputenv("XDG_DATA_HOME", home.filePath("data").toUtf8());
    testing::InitGoogleTest(&argc, argv);
    testing::UnitTest::GetInstance()->listeners().Append(new TFreshFolders(home));
    Application application(argc, argv);
    return RUN_ALL_TESTS();
}

}  // namespace pixmerge::test
