// Stored properties: a failing property is skipped and the rest still restored, and a save that cannot
// write throws the platform's error.

#include "platform/component_state.h"
#include "platform/profile_file.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <stdexcept>

namespace pixmerge {
namespace {

TEST(ComponentState, AFailingPropertyLeavesTheOthersRestored) {
    QTemporaryDir dir;
    const QString file = dir.filePath("Trevalo.INI");
    WriteProfileString(file, "Main", "a.Checked", "True");
    WriteProfileString(file, "Main", "b.Checked", "True");
    WriteProfileString(file, "Main", "c.Checked", "True");
    bool b = false, c = false;
    int raised = 0;
    TComponentState state(
        file, "Main",
        {{"a.Checked",
          {"False", "True"},
          [] { return 0; },
          [](int) { throw std::runtime_error("no such control"); }},
         {"b.Checked",
          {"False", "True"},
          []() -> int { throw std::runtime_error("gone"); },
          [&](int) { b = true; }},
         {"c.Checked", {"False", "True"}, [&] { return int(c); }, [&](int i) { c = i == 1; }}});
    state.OnRestoreState = [&] { ++raised; };
    state.Restore();
    EXPECT_FALSE(b);
    EXPECT_TRUE(c);
    EXPECT_EQ(raised, 1);
}

TEST(ComponentState, SaveThatCannotWriteThrows) {
    QTemporaryDir dir;
    const QString file = dir.filePath("settings.ini");
    ASSERT_TRUE(QDir().mkdir(file));  // a folder where the file should be
    TComponentState state(file, "Main", {{"a.Checked", {"False", "True"}, [] { return 1; }, [](int) {}}});
    EXPECT_THROW(state.Save(), EWriteError);
}

}  // namespace
}  // namespace pixmerge
