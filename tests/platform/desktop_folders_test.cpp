// The per-user folders follow the XDG variables when they are absolute paths, and the home folder
// otherwise.

#include "platform/desktop_folders.h"
#include "platform/registry_store.h"

#include <gtest/gtest.h>

#include <QByteArray>

#include <optional>

namespace pixmerge {
namespace {

// Sets an environment variable, or unsets it, for its lifetime.
class TEnvironmentVariable {
public:
    TEnvironmentVariable(const char* name, const char* value) : name_(name) {
        if (qEnvironmentVariableIsSet(name)) previous_ = qgetenv(name);
        Set(value);
    }
    ~TEnvironmentVariable() { Set(previous_ ? previous_->constData() : nullptr); }
    TEnvironmentVariable(const TEnvironmentVariable&) = delete;
    TEnvironmentVariable& operator=(const TEnvironmentVariable&) = delete;

private:
    void Set(const char* value) { value ? qputenv(name_, value) : qunsetenv(name_); }

    const char* name_;
    std::optional<QByteArray> previous_;
};

TEST(DesktopFoldersTest, FollowTheXdgVariablesOnlyWhenAbsolute) {
    const struct {
        const char* configHome;  // nullptr: unset
        const char* dataHome;
        const char* settings;
        const char* wallpapers;
    } cases[] = {
        {"/xdg/config", "/xdg/data/", "/xdg/config/Tolvane", "/xdg/data/backgrounds"},
        {nullptr, nullptr, "/home/tester/.config/Tolvane", "/home/tester/.local/share/backgrounds"},
        {"", "", "/home/tester/.config/Tolvane", "/home/tester/.local/share/backgrounds"},
        {"xdg/config", "./data", "/home/tester/.config/Tolvane", "/home/tester/.local/share/backgrounds"},
    };
    const TEnvironmentVariable home("HOME", "/home/tester");
    for (const auto& test : cases) {
        const TEnvironmentVariable configHome("XDG_CONFIG_HOME", test.configHome);
        const TEnvironmentVariable dataHome("XDG_DATA_HOME", test.dataHome);
        EXPECT_EQ(SettingsFolder(), test.settings);
        EXPECT_EQ(UserWallpaperFolder(), test.wallpapers);
        EXPECT_EQ(TRegistryStore::DefaultFile(), QString(test.settings) + "/registry.ini");
    }
}

}  // namespace
}  // namespace pixmerge
