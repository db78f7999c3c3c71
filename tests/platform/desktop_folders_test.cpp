// The per-user folders follow the XDG variables when they are absolute paths, and the home folder
// otherwise.

#include "platform/desktop_folders.h"
#include "platform/registry_store.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <optional>

namespace pixmerge {
namespace {

// Sets an environment variable, or unsets it, for its lifetime.
class TEnvironmentVariable {
public:
    // Saves the earlier value, if there was one, before setting the new one, so the destructor can
    // restore exactly that value or unset the variable.
    TEnvironmentVariable(const char* name, const char* value) : name_(name) {
        if (qEnvironmentVariableIsSet(name)) previous_ = qgetenv(name);
        Set(value);
    }
    // Objects in the same scope are destroyed in reverse order, so nested changes to one variable
    // unwind back to its first value.
    ~TEnvironmentVariable() { Set(previous_ ? previous_->constData() : nullptr); }
    // A copy would restore the saved value a second time, so copying is refused.
    TEnvironmentVariable(const TEnvironmentVariable&) = delete;
    TEnvironmentVariable& operator=(const TEnvironmentVariable&) = delete;

private:
    void Set(const char* value) { value ? qputenv(name_, value) : qunsetenv(name_); }

    // Only the pointer is kept, so the name string must outlive the object; the string literals
    // passed here do.
    const char* name_;
    std::optional<QByteArray> previous_;
};

// An absolute XDG path is used as given, with a trailing slash dropped ("/xdg/data/" gives
// "/xdg/data/backgrounds"); an unset, empty or relative value falls back to .config and
// .local/share under HOME.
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
        // Made inside the loop, so each case's variables are undone before the next case sets its
        // own.
        const TEnvironmentVariable configHome("XDG_CONFIG_HOME", test.configHome);
        const TEnvironmentVariable dataHome("XDG_DATA_HOME", test.dataHome);
        EXPECT_EQ(SettingsFolder(), test.settings);
        EXPECT_EQ(UserWallpaperFolder(), test.wallpapers);
        // The default registry file is expected to live in the settings folder.
        EXPECT_EQ(TRegistryStore::DefaultFile(), QString(test.settings) + "/registry.ini");
    }
}

TEST(DesktopFoldersTest, PicturesFirstOpenInTheFirstOfTheirFoldersThatExists) {
    const QTemporaryDir home;
    const TEnvironmentVariable homeVariable("HOME", home.path().toUtf8().constData());
    const TEnvironmentVariable configHome("XDG_CONFIG_HOME", home.filePath("config").toUtf8().constData());
    const TEnvironmentVariable dataHome("XDG_DATA_HOME", home.filePath("data").toUtf8().constData());
    QDir(home.path()).mkpath("config");
    QFile userDirs(home.filePath("config/user-dirs.dirs"));
    ASSERT_TRUE(userDirs.open(QIODevice::WriteOnly));
    // $HOME in the value is expanded against the HOME set above, giving <temporary home>/Bilder.
    userDirs.write("XDG_PICTURES_DIR=\"$HOME/Bilder\"\n");
    userDirs.close();
    // The stored system folder is read from this key's Setup value, pointed here at a folder not
    // yet made.
    TRegistryStore store(TRegistryRoot::HKEY_LOCAL_MACHINE, "Software\\Microsoft\\Windows\\CurrentVersion");
    store.Open();
    store.WriteString("Setup", "WinDir", home.filePath("windows"));
    store.Close();

    // Each folder made in turn comes before those made earlier.
    EXPECT_EQ(FirstPicturesFolder(), home.path());
    // The folders are made in the order Bilder, data/backgrounds, windows, so the expected
    // precedence is the stored system folder, then the backgrounds folder under the data home,
    // then the user's pictures folder, then home.
    for (const char* folder : {"Bilder", "data/backgrounds", "windows"}) {
        ASSERT_TRUE(QDir(home.path()).mkpath(folder));
        EXPECT_EQ(FirstPicturesFolder(), home.filePath(folder));
    }
}

}  // namespace
}  // namespace pixmerge
