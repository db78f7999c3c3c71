// The widget tests need one QApplication, on Qt's offscreen platform, and
// settings and wallpaper folders of their own, away from the user's and
// emptied before each test, since windows keep their settings when they close.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

namespace {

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

}  // namespace

int main(int argc, char** argv) {
    // Listing the tests at build time happens without a display too.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home;
    qputenv("XDG_CONFIG_HOME", home.filePath("config").toUtf8());
    qputenv("XDG_DATA_HOME", home.filePath("data").toUtf8());
    testing::InitGoogleTest(&argc, argv);
    testing::UnitTest::GetInstance()->listeners().Append(new TFreshFolders(home));
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
