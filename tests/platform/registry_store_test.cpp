// The registry store: values round-trip through one INI section per key, named after root and key path,
// key paths match without regard to letter case, and a closed key is refused.

#include "platform/registry_store.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <stdexcept>

namespace pixmerge {
namespace {

class RegistryStoreTest : public testing::Test {
protected:
    QString Contents() const {
        QFile in(file);
        return in.open(QIODevice::ReadOnly) ? QString::fromUtf8(in.readAll()) : QString();
    }

    QTemporaryDir dir;
    QString file = dir.filePath("Tolvane/registry.ini");
    TRegistryStore machine{TRegistryRoot::HKEY_LOCAL_MACHINE, "Software\\Microsoft\\Windows\\CurrentVersion",
                           file};
    TRegistryStore user{TRegistryRoot::HKEY_CURRENT_USER, "Control Panel", file};
};

TEST_F(RegistryStoreTest, ValuesRoundTripThroughASectionPerKey) {
    machine.Open();
    user.Open();
    EXPECT_EQ(machine.ReadString("Setup", "WinDir", "none"), "none");
    machine.WriteString("Setup", "WinDir", "C:\\Win98");
    user.WriteString("Desktop", "TileWallpaper", "1");
    machine.WriteString("", "Trevalo_IsRunning", "0");
    EXPECT_EQ(Contents(),
              "[HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion\\Setup]\n"
              "WinDir=C:\\Win98\n"
              "[HKEY_CURRENT_USER\\Control Panel\\Desktop]\n"
              "TileWallpaper=1\n"
              "[HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion]\n"
              "Trevalo_IsRunning=0\n");

    TRegistryStore other(TRegistryRoot::HKEY_LOCAL_MACHINE, "SOFTWARE\\microsoft\\Windows", file);
    other.Open();
    EXPECT_EQ(other.ReadString("CurrentVersion\\setup", "windir", "none"), "C:\\Win98");
    EXPECT_EQ(other.ReadString("CurrentVersion", "Trevalo_IsRunning", "none"), "0");
    EXPECT_EQ(user.ReadString("Desktop", "WinDir", "none"), "none");
    EXPECT_EQ(machine.ReadString("Desktop", "TileWallpaper", "none"), "none");
}

TEST_F(RegistryStoreTest, AClosedKeyIsRefused) {
    machine.Open();
    machine.Close();
    EXPECT_THROW(machine.ReadString("Setup", "WinDir", ""), std::logic_error);
    EXPECT_THROW(machine.WriteString("Setup", "WinDir", "C:\\Win98"), std::logic_error);
    EXPECT_FALSE(QFile::exists(file));
}

}  // namespace
}  // namespace pixmerge
