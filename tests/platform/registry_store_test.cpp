// The registry store: values round-trip through one INI section per key, named after root and key path,
// key paths match without regard to letter case, values a line could not hold are encoded and read back,
// and a closed key is refused.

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

// What each value is stored as: ordinary values as they are, the others behind "%%" with '%', blanks and
// control characters percent-encoded; each reads back as written, and none adds a key.
TEST_F(RegistryStoreTest, EveryValueReadsBackAndOnlyTheOnesALineCannotHoldAreEncoded) {
    const struct {
        const char* value;
        const char* stored;
    } cases[] = {
        {"C:\\Win98", "C:\\Win98"},
        {"%SystemRoot%\\Web\\a b.bmp", "%SystemRoot%\\Web\\a b.bmp"},
        {"/home/u/a;b,c \"d\" 'e' = f", "/home/u/a;b,c \"d\" 'e' = f"},
        {"M\u00fcll \u20ac", "M\u00fcll \u20ac"},
        {"", ""},
        {"/b/x.bm\np", "%%/b/x.bm%0Ap"},
        {"x.bmp\r\nTileWallpaper=2", "%%x.bmp%0D%0ATileWallpaper=2"},
        {"tab\there 50%", "%%tab%09here%2050%25"},
        {" lead", "%%%20lead"},
        {"trail\u00a0", "%%trail%C2%A0"},
        {"%%x", "%%%25%25x"},
        {"%", "%"},
    };
    user.Open();
    user.WriteString("Desktop", "TileWallpaper", "1");
    for (const auto& test : cases) {
        SCOPED_TRACE(test.value);
        user.WriteString("Desktop", "Wallpaper", QString::fromUtf8(test.value));
        EXPECT_EQ(Contents(), QString::fromUtf8("[HKEY_CURRENT_USER\\Control Panel\\Desktop]\n"
                                                "TileWallpaper=1\nWallpaper=%1\n")
                                  .arg(QString::fromUtf8(test.stored)));
        EXPECT_EQ(user.ReadString("Desktop", "Wallpaper", "none"), QString::fromUtf8(test.value));
        EXPECT_EQ(user.ReadString("Desktop", "TileWallpaper", "none"), "1");
        // A default is given back as it is, whatever it holds.
        EXPECT_EQ(user.ReadString("Desktop", "Missing", QString::fromUtf8(test.value)),
                  QString::fromUtf8(test.value));
    }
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
