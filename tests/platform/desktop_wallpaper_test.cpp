// The desktop wallpaper: the command lines each desktop's tool gets for every mode, with a new file and for a
// change of mode only; the content-named copy and the remembered file; the stored mode; and real runs of
// gsettings, xfconf-query (on a private session bus) and feh (on a virtual X server) where they are
// installed.

#include "platform/desktop_wallpaper.h"
#include "platform/profile_file.h"
#include "platform/registry_store.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <optional>
#include <utility>
#include <vector>

namespace pixmerge {
namespace {

// A command as a line: arguments with spaces or empty ones in single quotes.
QString CommandLine(const QString& program, const QStringList& arguments) {
    QStringList words = {program};
    for (const QString& argument : arguments)
        words << (argument.isEmpty() || argument.contains(u' ') ? u'\'' + argument + u'\'' : argument);
    return words.join(u' ');
}

class TRecordingRunner final : public TCommandRunner {
public:
    QString Run(const QString& program, const QStringList& arguments) override {
        commands << CommandLine(program, arguments);
        return outputs.value(commands.last());
    }

    QStringList commands;
    QHash<QString, QString> outputs;  // by command line
};

bool Installed(const char* program) {
    return !QStandardPaths::findExecutable(program).isEmpty();
}

// A server we start for a test; its first line of output says where it listens.
class TServer {
public:
    TServer(const QString& program, const QStringList& arguments) {
        process_.setStandardErrorFile(QProcess::nullDevice());
        process_.start(program, arguments);
        if (process_.waitForReadyRead(10000)) firstLine_ = QString::fromUtf8(process_.readLine()).trimmed();
    }
    ~TServer() {
        process_.terminate();
        process_.waitForFinished();
    }

    const QString& FirstLine() const { return firstLine_; }

private:
    QProcess process_;
    QString firstLine_;
};

class DesktopWallpaperTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        for (const char* name : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CURRENT_DESKTOP", "DISPLAY",
                                 "GSETTINGS_BACKEND", "DBUS_SESSION_BUS_ADDRESS"})
            saved_.emplace_back(
                name, qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt);
        qputenv("HOME", dir.path().toUtf8());
        qputenv("XDG_CONFIG_HOME", dir.filePath("config").toUtf8());
        qputenv("XDG_DATA_HOME", dir.filePath("data").toUtf8());
        qputenv("GSETTINGS_BACKEND", "keyfile");
        SetDesktop("", "");
    }
    void TearDown() override {
        for (const auto& [name, value] : saved_)
            value ? qputenv(name, *value) : qunsetenv(name);
    }

    static void SetDesktop(const char* desktop, const char* display) {
        qputenv("XDG_CURRENT_DESKTOP", desktop);
        qputenv("DISPLAY", display);
    }

    QString Picture(const QString& name, const QByteArray& bytes) const {
        QFile out(dir.filePath(name));
        EXPECT_TRUE(out.open(QIODevice::WriteOnly) && out.write(bytes) == bytes.size());
        return out.fileName();
    }

    QString ReadValue(const char* name) const { return Key().ReadString("Desktop", name, "none"); }
    void WriteValue(const char* name, const QString& value) { Key().WriteString("Desktop", name, value); }

    static TRegistryStore Key() {
        TRegistryStore key(TRegistryRoot::HKEY_CURRENT_USER, "Control Panel");
        key.Open();
        return key;
    }

    QTemporaryDir dir;
    TRecordingRunner runner;

private:
    std::vector<std::pair<const char*, std::optional<QByteArray>>> saved_;
};

TEST_F(DesktopWallpaperTest, RunsTheDesktopsToolWithFileAndModeOrModeAlone) {
    // {file}: the copy in the wallpaper folder; {mode}: the tool's name for the mode.
    const QString plasma =
        "dbus-send --session --print-reply --dest=org.kde.plasmashell /PlasmaShell "
        "org.kde.PlasmaShell.evaluateScript 'string:var ds = desktops();\n"
        "for (var i = 0; i < ds.length; i++) {\n"
        "  var d = ds[i];\n"
        "  %1\n"
        "  d.writeConfig('FillMode', {mode});\n"
        "}\n'";
    const QString xfconf = "xfconf-query -c xfce4-desktop -p /backdrop/screen0/monitor%1/workspace%2/";
    const struct {
        const char* desktop;
        const char* display;
        QStringList modes;
        QStringList withFile;
        QStringList modeOnly;
    } cases[] = {
        {"ubuntu:GNOME",
         "",
         {"centered", "wallpaper", "stretched"},
         {"gsettings set org.gnome.desktop.background picture-options {mode}",
          "gsettings set org.gnome.desktop.background picture-uri file://{file}",
          "gsettings set org.gnome.desktop.background picture-uri-dark file://{file}"},
         {"gsettings set org.gnome.desktop.background picture-options {mode}"}},
        {"X-Cinnamon",
         "",
         {"centered", "wallpaper", "stretched"},
         {"gsettings set org.cinnamon.desktop.background picture-options {mode}",
          "gsettings set org.cinnamon.desktop.background picture-uri file://{file}"},
         {"gsettings set org.cinnamon.desktop.background picture-options {mode}"}},
        {"mate",
         "",
         {"centered", "wallpaper", "stretched"},
         {"gsettings set org.mate.background picture-options {mode}",
          "gsettings set org.mate.background picture-filename {file}"},
         {"gsettings set org.mate.background picture-options {mode}"}},
        {"KDE",
         ":0",
         {"6", "3", "0"},
         {plasma.arg("d.wallpaperPlugin = 'org.kde.image';\n"
                     "  d.currentConfigGroup = ['Wallpaper', 'org.kde.image', 'General'];\n"
                     "  d.writeConfig('Image', \"file://{file}\");")},
         {plasma.arg("d.currentConfigGroup = ['Wallpaper', d.wallpaperPlugin, 'General'];")}},
        {"XFCE",
         ":0",
         {"1", "2", "3"},
         {"xfconf-query -c xfce4-desktop -p /backdrop -l",
          xfconf.arg("0", "0") + "last-image -n -t string -s {file}",
          xfconf.arg("0", "0") + "image-style -n -t int -s {mode}",
          xfconf.arg("Virtual-1", "3") + "last-image -n -t string -s {file}",
          xfconf.arg("Virtual-1", "3") + "image-style -n -t int -s {mode}"},
         {"xfconf-query -c xfce4-desktop -p /backdrop -l",
          xfconf.arg("0", "0") + "image-style -n -t int -s {mode}",
          xfconf.arg("Virtual-1", "3") + "image-style -n -t int -s {mode}"}},
        {"LXQt",
         ":0",
         {"center", "tile", "stretch"},
         {"pcmanfm-qt --set-wallpaper={file} --wallpaper-mode={mode}"},
         {"pcmanfm-qt --wallpaper-mode={mode}"}},
        {"sway",
         "",
         {"center", "tile", "stretch"},
         {"swaymsg output * bg {file} {mode}"},
         {"swaymsg output * bg {file} {mode}"}},
        {"Hyprland",
         ":0",
         {"--bg-center", "--bg-tile", "--bg-scale"},
         {"feh {mode} {file}"},
         {"feh {mode} {file}"}},
    };
    runner.outputs["xfconf-query -c xfce4-desktop -p /backdrop -l"] =
        "/backdrop/screen0/monitor0/workspace0/color-style\n/backdrop/screen0/monitor0/workspace0/"
        "last-image\n"
        "/backdrop/screen0/monitorVirtual-1/workspace3/last-image\n";
    const QString picture = Picture("picture.bmp", "BM picture");
    for (const auto& test : cases) {
        SetDesktop(test.desktop, test.display);
        for (int mode = 0; mode < 3; ++mode) {
            const auto expected = [&](QStringList lines) {
                return lines.replaceInStrings("{mode}", test.modes[mode])
                    .replaceInStrings("{file}", ReadValue("Wallpaper"));
            };
            SCOPED_TRACE(testing::Message() << test.desktop << " mode " << mode);
            WriteValue("TileWallpaper", QString::number(mode));
            runner.commands.clear();
            ApplyDesktopWallpaper(picture, runner);
            EXPECT_EQ(runner.commands, expected(test.withFile));
            runner.commands.clear();
            ApplyDesktopWallpaper(std::nullopt, runner);
            EXPECT_EQ(runner.commands, expected(test.modeOnly));
        }
    }
}

TEST_F(DesktopWallpaperTest, TheDesktopIsRecognisedAmongTheNamesListed) {
    const struct {
        const char* desktop;
        const char* command;
    } cases[] = {
        {"Unity", "gsettings set org.gnome.desktop.background"},
        {"Budgie:GNOME", "gsettings set org.gnome.desktop.background"},
        {"GNOME-Classic:GNOME", "gsettings set org.gnome.desktop.background"},
        {"Cinnamon", "gsettings set org.cinnamon.desktop.background"},
        {"kde", "dbus-send"},
        {"xfce", "xfconf-query"},
        {"lxqt", "pcmanfm-qt"},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.desktop);
        SetDesktop(test.desktop, ":0");
        runner.commands.clear();
        ApplyDesktopWallpaper(std::nullopt, runner);
        ASSERT_FALSE(runner.commands.isEmpty());
        EXPECT_TRUE(runner.commands.first().startsWith(test.command))
            << runner.commands.first().toStdString();
    }
}

TEST_F(DesktopWallpaperTest, XfceGetsAnImageForThePrimaryScreenWhenItHasNone) {
    SetDesktop("XFCE", "");
    runner.outputs["xfconf-query -c xfce4-desktop -p /backdrop -l"] =
        "Channel \"xfce4-desktop\" contains no properties.\n";
    ApplyDesktopWallpaper(Picture("picture.bmp", "BM picture"), runner);
    const QString property = "xfconf-query -c xfce4-desktop -p /backdrop/screen0/monitor0/workspace0/";
    EXPECT_EQ(runner.commands, QStringList({"xfconf-query -c xfce4-desktop -p /backdrop -l",
                                            property + "last-image -n -t string -s " + ReadValue("Wallpaper"),
                                            property + "image-style -n -t int -s 1"}));
}

TEST_F(DesktopWallpaperTest, NothingHappensWithoutADesktopAFileOrARememberedOne) {
    const struct {
        const char* desktop;
        const char* display;
        const char* file;  // nullptr: none
    } cases[] = {
        {"Hyprland", "", "picture.bmp"}, {"", "", "picture.bmp"}, {"GNOME", "", "missing.bmp"},
        {"sway", "", nullptr},           {"", ":0", nullptr},
    };
    Picture("picture.bmp", "BM picture");
    for (const auto& test : cases) {
        SCOPED_TRACE(testing::Message() << '"' << test.desktop << "\" \"" << test.display << '"');
        SetDesktop(test.desktop, test.display);
        ApplyDesktopWallpaper(test.file ? std::optional(dir.filePath(test.file)) : std::nullopt, runner);
        EXPECT_EQ(runner.commands, QStringList());
        EXPECT_EQ(ReadValue("Wallpaper"), "none");
        EXPECT_FALSE(QDir(dir.filePath("data/backgrounds")).exists());
    }
}

TEST_F(DesktopWallpaperTest, AppliesACopyNamedAfterTheContent) {
    SetDesktop("", ":0");
    const QString first = Picture("first.bmp", "BM same");
    const QString again = Picture("again.bmp", "BM same");
    const QString other = Picture("other.BMP", "BM other");
    QStringList copies;
    for (const QString& picture : {first, again, other, first}) {
        runner.commands.clear();
        ApplyDesktopWallpaper(picture, runner);
        copies << ReadValue("Wallpaper");
        EXPECT_EQ(runner.commands, QStringList("feh --bg-center " + copies.last()));
    }
    EXPECT_EQ(copies[0], copies[1]);
    EXPECT_EQ(copies[0], copies[3]);
    EXPECT_NE(copies[0], copies[2]);
    EXPECT_TRUE(copies[0].startsWith(dir.filePath("data/backgrounds/")) && copies[0].endsWith(".bmp"));
    EXPECT_TRUE(copies[2].endsWith(".BMP"));
    EXPECT_EQ(QDir(dir.filePath("data/backgrounds")).entryList(QDir::Files).size(), 2);
    for (const auto& [original, copy, bytes] : {std::tuple(first, copies[0], "BM same"),
                                                {again, copies[0], "BM same"},
                                                {other, copies[2], "BM other"}}) {
        for (const QString& file : {original, copy}) {
            QFile in(file);
            EXPECT_TRUE(in.open(QIODevice::ReadOnly));
            EXPECT_EQ(in.readAll(), bytes) << file.toStdString();
        }
    }
}

TEST_F(DesktopWallpaperTest, AFileThatCannotBeRememberedIsNotApplied) {
    SetDesktop("", ":0");
    const QString picture = Picture("picture.bmp", "BM picture");
    qputenv("XDG_CONFIG_HOME", picture.toUtf8());
    EXPECT_THROW(ApplyDesktopWallpaper(picture, runner), EWriteError);
    EXPECT_EQ(runner.commands, QStringList());
}

TEST_F(DesktopWallpaperTest, TheModeIsTheStoredValueAndCentreOtherwise) {
    const struct {
        const char* stored;  // nullptr: none
        const char* option;
    } cases[] = {
        {"0", "centered"}, {"1", "wallpaper"}, {"2", "stretched"},    {"3", "centered"},
        {"", "centered"},  {"01", "centered"}, {nullptr, "centered"},
    };
    SetDesktop("GNOME", "");
    for (const auto& test : cases) {
        SCOPED_TRACE(test.stored ? test.stored : "none");
        QFile::remove(TRegistryStore::DefaultFile());
        if (test.stored) WriteValue("TileWallpaper", test.stored);
        runner.commands.clear();
        ApplyDesktopWallpaper(std::nullopt, runner);
        EXPECT_EQ(runner.commands,
                  QStringList(QString("gsettings set org.gnome.desktop.background picture-options ") +
                              test.option));
    }
}

TEST_F(DesktopWallpaperTest, SetWallpaperModeStoresModesUpToTwoAndAppliesThem) {
    const struct {
        int mode;
        int result;
        const char* stored;
        QStringList commands;
    } cases[] = {
        {0, 0, "0", {"pcmanfm-qt --wallpaper-mode=center"}},
        {1, 0, "1", {"pcmanfm-qt --wallpaper-mode=tile"}},
        {2, 0, "2", {"pcmanfm-qt --wallpaper-mode=stretch"}},
        {3, 1, "none", {}},
    };
    SetDesktop("LXQt", ":0");
    for (const auto& test : cases) {
        SCOPED_TRACE(test.mode);
        QFile::remove(TRegistryStore::DefaultFile());
        runner.commands.clear();
        EXPECT_EQ(SetWallpaperMode(test.mode, runner), test.result);
        EXPECT_EQ(ReadValue("TileWallpaper"), test.stored);
        EXPECT_EQ(runner.commands, test.commands);
    }
}

TEST_F(DesktopWallpaperTest, GsettingsStoresFileAndMode) {
    if (!Installed("gsettings")) GTEST_SKIP() << "gsettings is not installed";
    const struct {
        const char* desktop;
        const char* schema;
        QStringList fileKeys;
        bool uri;
    } cases[] = {
        {"GNOME", "org.gnome.desktop.background", {"picture-uri", "picture-uri-dark"}, true},
        {"X-Cinnamon", "org.cinnamon.desktop.background", {"picture-uri"}, true},
        {"MATE", "org.mate.background", {"picture-filename"}, false},
    };
    const QString picture = Picture("picture.bmp", "BM picture");
    WriteValue("TileWallpaper", "1");
    for (const auto& test : cases) {
        SCOPED_TRACE(test.desktop);
        SetDesktop(test.desktop, "");
        ApplyDesktopWallpaper(picture, ProcessRunner());
        const auto get = [&](const QString& key) {
            return ProcessRunner().Run("gsettings", {"get", test.schema, key});
        };
        EXPECT_EQ(get("picture-options"), "'wallpaper'\n");
        const QString file = (test.uri ? "file://" : "") + ReadValue("Wallpaper");
        for (const QString& key : test.fileKeys)
            EXPECT_EQ(get(key), u'\'' + file + "'\n") << key.toStdString();
    }
}

TEST_F(DesktopWallpaperTest, XfconfStoresFileAndModeForEveryImageProperty) {
    if (!Installed("xfconf-query") || !Installed("dbus-daemon"))
        GTEST_SKIP() << "xfconf-query or dbus is not installed";
    const TServer bus("dbus-daemon", {"--session", "--nofork", "--print-address=1"});
    ASSERT_FALSE(bus.FirstLine().isEmpty());
    qputenv("DBUS_SESSION_BUS_ADDRESS", bus.FirstLine().toUtf8());
    SetDesktop("XFCE", "");
    const auto query = [](const QString& property, const QStringList& set = {}) {
        return ProcessRunner().Run("xfconf-query", QStringList{"-c", "xfce4-desktop", "-p", property} + set);
    };
    const QString existing = "/backdrop/screen0/monitorVirtual-1/workspace1/";
    query(existing + "last-image", {"-n", "-t", "string", "-s", "/old.bmp"});
    WriteValue("TileWallpaper", "2");
    ApplyDesktopWallpaper(Picture("picture.bmp", "BM picture"), ProcessRunner());
    EXPECT_EQ(query(existing + "last-image"), ReadValue("Wallpaper") + '\n');
    EXPECT_EQ(query(existing + "image-style"), "3\n");
    EXPECT_EQ(query("/backdrop", {"-l"}), existing + "image-style\n" + existing + "last-image\n");
}

TEST_F(DesktopWallpaperTest, FehDrawsTheRootWindowInEachMode) {
    if (!Installed("feh") || !Installed("Xvfb") || !Installed("import"))
        GTEST_SKIP() << "feh, Xvfb or ImageMagick is not installed";
    const TServer x("Xvfb", {"-displayfd", "1", "-screen", "0", "64x48x24", "-nolisten", "tcp", "-noreset"});
    ASSERT_FALSE(x.FirstLine().isEmpty());
    SetDesktop("", (u':' + x.FirstLine()).toUtf8());
    // Red left half, blue right half: the pixels at (0, 0) and (12, 0) tell the modes apart.
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::red);
    for (int y = 0; y < 8; ++y)
        for (int x = 4; x < 8; ++x)
            image.setPixel(x, y, qRgb(0, 0, 255));
    ASSERT_TRUE(image.save(dir.filePath("picture.bmp")));
    const struct {
        int mode;
        QRgb atLeft;
        QRgb at12;
    } cases[] = {
        {0, qRgb(0, 0, 0), qRgb(0, 0, 0)},
        {1, qRgb(255, 0, 0), qRgb(0, 0, 255)},
        {2, qRgb(255, 0, 0), qRgb(255, 0, 0)},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.mode);
        WriteValue("TileWallpaper", QString::number(test.mode));
        ApplyDesktopWallpaper(dir.filePath("picture.bmp"), ProcessRunner());
        ProcessRunner().Run("import", {"-window", "root", dir.filePath("root.png")});
        const QImage root(dir.filePath("root.png"));
        ASSERT_EQ(root.size(), QSize(64, 48));
        EXPECT_EQ(root.pixel(0, 0), test.atLeft);
        EXPECT_EQ(root.pixel(12, 0), test.at12);
        QFile fehbg(dir.filePath(".fehbg"));
        EXPECT_TRUE(fehbg.open(QIODevice::ReadOnly) &&
                    fehbg.readAll().contains(ReadValue("Wallpaper").toUtf8()));
    }
}

}  // namespace
}  // namespace pixmerge
