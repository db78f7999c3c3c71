// The desktop wallpaper: the command lines each desktop's tool gets for every mode, with a new file and for a
// change of mode only; the copy named after the file and its content, the one copy kept, and the remembered
// file; the stored mode; and real runs of gsettings, xfconf-query (on a private session bus) and feh (on a
// virtual X server) where they are installed.

#include "platform/desktop_wallpaper.h"
#include "platform/profile_file.h"
#include "platform/registry_store.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <QThread>
#include <QUrl>

#include <algorithm>
#include <functional>
#include <optional>
#include <ostream>
#include <utility>
#include <vector>

#include <unistd.h>

// Failures show texts, and lists of them, as text.
void PrintTo(const QString& text, std::ostream* out) {
    *out << testing::PrintToString(text.toStdString());
}

namespace pixmerge {
namespace {

// A command as a line: arguments with spaces or empty ones in single quotes.
QString CommandLine(const QString& program, const QStringList& arguments) {
    // Quotes only empty arguments and those containing a space, with no escaping inside the
    // quotes; the result is only compared in expectations. For example, ("a", {"b c", ""}) gives a
    // 'b c' ''.
    QStringList words = {program};
    for (const QString& argument : arguments)
        words << (argument.isEmpty() || argument.contains(u' ') ? u'\'' + argument + u'\'' : argument);
    return words.join(u' ');
}

// Takes the place of running programs: it records each call both as a line and as an argument
// list, and answers with the output set for that exact line.
class TRecordingRunner final : public TCommandRunner {
public:
    QString Run(const QString& program, const QStringList& arguments) override {
        commands << CommandLine(program, arguments);
        calls.push_back(QStringList{program} + arguments);
        // Looked up by the line just recorded; QHash::value gives an empty QString for a line with
        // no entry, so unlisted commands print nothing.
        return outputs.value(commands.last());
    }

    void Clear() {
        commands.clear();
        calls.clear();
    }

    QStringList commands;
    std::vector<QStringList> calls;   // the same, each as the program and its arguments
    QHash<QString, QString> outputs;  // by command line
};

// Text that a shell, sway, GVariant text or an option parser would read otherwise: blanks, ';', ',', quotes,
// a backslash, '$', '`', parentheses, '~' and '*'. The wallpaper copies' folder and the saved picture's
// extension, which the copy keeps, carry it to the tools. A command it ran would leave the file "ran".
const QString kHostileFolder = "data $HOME;x,y\"q'z\\w`touch ran`";
// The copy keeps this extension, so it ends the copy's path; because both strings hold "touch
// ran", the file "ran" can only appear if a shell ran them.
const QString kHostileExtension = "b m;p,\"'\\$(touch ran)~*";
// The same as sway words, escaped by hand.
const QString kHostileFolderSway = R"(data\ \$HOME\;x\,y\"q\'z\\w\`touch\ ran\`)";
const QString kHostileExtensionSway = R"(b\ m\;p\,\"\'\\\$\(touch\ ran\)\~\*)";

// A string as gsettings prints it (g_variant_print): in single quotes, or in double quotes when it holds a
// single quote; the quote, backslashes and newlines escaped.
QString GVariantPrinted(QString text) {
    // Double quotes are chosen only when the text holds a single quote, which then needs no
    // escape: it's becomes "it's".
    const QChar quote = text.contains(u'\'') ? u'"' : u'\'';
    // Backslashes are doubled first, so the backslashes added before quotes are not doubled again;
    // a\b followed by a newline becomes 'a\\b\n', with \n as two characters.
    text.replace(u'\\', "\\\\").replace(quote, QString("\\") + quote).replace(u'\n', "\\n");
    return quote + text + quote;
}

bool Installed(const char* program) {
    // True when the program is found on PATH; the tests that run real tools skip otherwise.
    return !QStandardPaths::findExecutable(program).isEmpty();
}

// A server we start for a test; its first line of output says where it listens.
class TServer {
public:
    TServer(const QString& program, const QStringList& arguments) {
        // Standard error is discarded, so only the server's standard output is read.
        process_.setStandardErrorFile(QProcess::nullDevice());
        process_.start(program, arguments);
        // Waits up to 10 s for the first line of output and keeps it trimmed; if nothing comes it
        // stays empty, which each caller asserts against.
        if (process_.waitForReadyRead(10000)) firstLine_ = QString::fromUtf8(process_.readLine()).trimmed();
    }
    ~TServer() {
        // Stops the server and waits for it to exit when the test's scope ends.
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
        // Every variable the wallpaper code or the tools read is saved before any is changed, so
        // TearDown can put each back or unset it.
        for (const char* name : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CURRENT_DESKTOP", "DISPLAY",
                                 "GSETTINGS_BACKEND", "DBUS_SESSION_BUS_ADDRESS", "SWAYSOCK"})
            saved_.emplace_back(
                name, qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt);
        // HOME and the config and data homes point into the temporary folder, so the store file,
        // the copies and .fehbg are all written there.
        qputenv("HOME", dir.path().toUtf8());
        qputenv("XDG_CONFIG_HOME", dir.filePath("config").toUtf8());
        qputenv("XDG_DATA_HOME", dir.filePath("data").toUtf8());
        // The keyfile backend makes gsettings keep its values in a file under the config home
        // instead of the running desktop's settings.
        qputenv("GSETTINGS_BACKEND", "keyfile");
        // Every test starts with no desktop and no display.
        SetDesktop("", "");
    }
    void TearDown() override {
        // Variables that were set get their old value back; those that were unset are unset again.
        for (const auto& [name, value] : saved_)
            value ? qputenv(name, *value) : qunsetenv(name);
    }

    static void SetDesktop(const char* desktop, const char* display) {
        // An empty string sets the variables to empty rather than unsetting them; the cases treat
        // empty as no desktop or no display.
        qputenv("XDG_CURRENT_DESKTOP", desktop);
        qputenv("DISPLAY", display);
    }

    // Writes bytes to a file under the temporary folder and returns its full path; a failed open
    // or a short write fails the test. A name with a subfolder needs that folder to exist already.
    QString Picture(const QString& name, const QByteArray& bytes) const {
        QFile out(dir.filePath(name));
        EXPECT_TRUE(out.open(QIODevice::WriteOnly) && out.write(bytes) == bytes.size());
        return out.fileName();
    }

    // The remembered value in the Desktop section of the user key, or "none" when it is absent.
    QString ReadValue(const char* name) const { return Key().ReadString("Desktop", name, "none"); }
    void WriteValue(const char* name, const QString& value) { Key().WriteString("Desktop", name, value); }

    // Returns the current user's Control Panel key already opened, so each read or write is a
    // single call.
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
          "gsettings set org.gnome.desktop.background picture-uri 'file://{file}'",
          "gsettings set org.gnome.desktop.background picture-uri-dark 'file://{file}'"},
         {"gsettings set org.gnome.desktop.background picture-options {mode}"}},
        {"X-Cinnamon",
         "",
         {"centered", "wallpaper", "stretched"},
         {"gsettings set org.cinnamon.desktop.background picture-options {mode}",
          "gsettings set org.cinnamon.desktop.background picture-uri 'file://{file}'"},
         {"gsettings set org.cinnamon.desktop.background picture-options {mode}"}},
        {"mate",
         "",
         {"centered", "wallpaper", "stretched"},
         {"gsettings set org.mate.background picture-options {mode}",
          "gsettings set org.mate.background picture-filename '{file}'"},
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
         {"swaymsg -- output * bg \"{file}\" {mode}"},
         {"swaymsg -- output * bg \"{file}\" {mode}"}},
        {"Hyprland",
         ":0",
         {"--bg-center", "--bg-tile", "--bg-scale"},
         {"feh {mode} -- {file}"},
         {"feh {mode} -- {file}"}},
    };
    // The listing holds the monitor0/workspace0 path twice and the monitorVirtual-1/workspace3
    // path once; the XFCE case expects last-image and image-style to be set once for each distinct
    // path.
    runner.outputs["xfconf-query -c xfce4-desktop -p /backdrop -l"] =
        "/backdrop/screen0/monitor0/workspace0/color-style\n/backdrop/screen0/monitor0/workspace0/"
        "last-image\n"
        "/backdrop/screen0/monitorVirtual-1/workspace3/last-image\n";
    const QString picture = Picture("picture.bmp", "BM picture");
    for (const auto& test : cases) {
        SetDesktop(test.desktop, test.display);
        // Modes 0, 1 and 2 index each desktop's modes list as centre, tile and stretch in that
        // tool's own terms; KDE, for example, uses 6, 3 and 0.
        for (int mode = 0; mode < 3; ++mode) {
            // {file} is filled with the copy read back after the apply, so the expectation follows
            // wherever the copy was put.
            const auto expected = [&](QStringList lines) {
                return lines.replaceInStrings("{mode}", test.modes[mode])
                    .replaceInStrings("{file}", ReadValue("Wallpaper"));
            };
            SCOPED_TRACE(testing::Message() << test.desktop << " mode " << mode);
            // The mode comes from the stored TileWallpaper value, written before each pair of
            // runs.
            WriteValue("TileWallpaper", QString::number(mode));
            runner.commands.clear();
            ApplyDesktopWallpaper(picture, runner);
            EXPECT_EQ(runner.commands, expected(test.withFile));
            runner.commands.clear();
            // A null file means the mode alone has changed; the expected lists show sway and feh
            // sending the remembered copy again, while the other desktops send only their mode
            // setting.
            ApplyDesktopWallpaper(std::nullopt, runner);
            EXPECT_EQ(runner.commands, expected(test.modeOnly));
        }
    }
}

// XDG_CURRENT_DESKTOP is matched regardless of case and against each of its colon-separated names:
// "Budgie:GNOME" and "Unity" both lead to the GNOME schema, and "kde" to dbus-send.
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
        // Asserting first means first() is never called on an empty list.
        ASSERT_FALSE(runner.commands.isEmpty());
        EXPECT_TRUE(runner.commands.first().startsWith(test.command))
            << runner.commands.first().toStdString();
    }
}

TEST_F(DesktopWallpaperTest, XfceGetsAnImageForThePrimaryScreenWhenItHasNone) {
    SetDesktop("XFCE", "");
    // When the listing names no backdrop paths, only monitor0/workspace0 is set; with no stored
    // mode, image-style gets 1, XFCE's value for centre.
    runner.outputs["xfconf-query -c xfce4-desktop -p /backdrop -l"] =
        "Channel \"xfce4-desktop\" contains no properties.\n";
    ApplyDesktopWallpaper(Picture("picture.bmp", "BM picture"), runner);
    const QString property = "xfconf-query -c xfce4-desktop -p /backdrop/screen0/monitor0/workspace0/";
    EXPECT_EQ(runner.commands, QStringList({"xfconf-query -c xfce4-desktop -p /backdrop -l",
                                            property + "last-image -n -t string -s " + ReadValue("Wallpaper"),
                                            property + "image-style -n -t int -s 1"}));
}

// Each tool gets the copy's path as one argument, read as a path: in a GVariant string for gsettings, in a
// JSON string inside the script for Plasma, joined to its option for pcmanfm-qt, after -s for xfconf-query,
// after "--" for feh, and as one escaped sway word after "--" for swaymsg.
TEST_F(DesktopWallpaperTest, AHostileNameReachesEachToolAsOnePath) {
    // The data home, and with it the wallpaper folder, takes the hostile folder name.
    qputenv("XDG_DATA_HOME", dir.filePath(kHostileFolder).toUtf8());
    const QString picture = Picture("picture." + kHostileExtension, "BM picture");
    runner.outputs["xfconf-query -c xfce4-desktop -p /backdrop -l"] =
        "/backdrop/screen0/monitor0/workspace0/last-image\n";
    // Inside single quotes only the backslash and the single quote need escaping; a'b, for
    // example, becomes 'a\'b'.
    const auto gvariant = [](QString text) {
        return '\'' + text.replace('\\', "\\\\").replace('\'', "\\'") + '\'';
    };
    const struct {
        const char* desktop;
        const char* display;
        // The calls for the copy's path and its file URI.
        std::function<std::vector<QStringList>(const QString&, const QString&)> calls;
    } cases[] = {
        {"GNOME", "",
         [&](const QString&, const QString& uri) {
             const QString schema = "org.gnome.desktop.background";
             return std::vector<QStringList>{{"gsettings", "set", schema, "picture-options", "centered"},
                                             {"gsettings", "set", schema, "picture-uri", gvariant(uri)},
                                             {"gsettings", "set", schema, "picture-uri-dark", gvariant(uri)}};
         }},
        {"MATE", "",
         [&](const QString& path, const QString&) {
             return std::vector<QStringList>{
                 {"gsettings", "set", "org.mate.background", "picture-options", "centered"},
                 {"gsettings", "set", "org.mate.background", "picture-filename", gvariant(path)}};
         }},
        {"XFCE", "",
         [](const QString& path, const QString&) {
             const QString property = "/backdrop/screen0/monitor0/workspace0/";
             return std::vector<QStringList>{{"xfconf-query", "-c", "xfce4-desktop", "-p", "/backdrop", "-l"},
                                             {"xfconf-query", "-c", "xfce4-desktop", "-p",
                                              property + "last-image", "-n", "-t", "string", "-s", path},
                                             {"xfconf-query", "-c", "xfce4-desktop", "-p",
                                              property + "image-style", "-n", "-t", "int", "-s", "1"}};
         }},
        {"LXQt", ":0",
         [](const QString& path, const QString&) {
             return std::vector<QStringList>{
                 {"pcmanfm-qt", "--set-wallpaper=" + path, "--wallpaper-mode=center"}};
         }},
        {"sway", "",
         [&](const QString& path, const QString&) {
             // The copy's base name is plain, so only the folder and the extension need their
             // hand-escaped forms; the whole path is then wrapped in double quotes as a single
             // sway word.
             const QString word = '"' + dir.path() + '/' + kHostileFolderSway + "/backgrounds/" +
                                  QFileInfo(path).baseName() + '.' + kHostileExtensionSway + '"';
             return std::vector<QStringList>{{"swaymsg", "--", "output", "*", "bg", word, "center"}};
         }},
        {"", ":0",
         [](const QString& path, const QString&) {
             return std::vector<QStringList>{{"feh", "--bg-center", "--", path}};
         }},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.desktop);
        SetDesktop(test.desktop, test.display);
        runner.Clear();
        ApplyDesktopWallpaper(picture, runner);
        const QString copy = ReadValue("Wallpaper");
        // The copy must be in backgrounds under the hostile data home and must keep the hostile
        // extension.
        EXPECT_TRUE(copy.startsWith(dir.filePath(kHostileFolder) + "/backgrounds/") &&
                    copy.endsWith('.' + kHostileExtension))
            << copy.toStdString();
        // Each tool's argument list must match exactly; in the fully encoded URI, spaces, quotes
        // and backslashes become percent escapes.
        EXPECT_EQ(runner.calls, test.calls(copy, QUrl::fromLocalFile(copy).toString(QUrl::FullyEncoded)));
    }
    // Plasma's script holds the URI as a JSON string, which needs no escape: the URI's quotes and
    // backslashes are percent-encoded.
    SetDesktop("KDE", ":0");
    runner.Clear();
    ApplyDesktopWallpaper(picture, runner);
    const QString uri = QUrl::fromLocalFile(ReadValue("Wallpaper")).toString(QUrl::FullyEncoded);
    ASSERT_EQ(runner.calls.size(), 1u);
    // Plasma's single script argument must hold the URI inside a double-quoted string passed to
    // writeConfig.
    EXPECT_TRUE(runner.calls[0].last().contains("d.writeConfig('Image', \"" + uri + "\");"))
        << runner.calls[0].last().toStdString();
}

// A saved name whose extension holds a line that looks like a setting: the copy keeps it, it is remembered
// and read back whole, and it sets nothing else.
TEST_F(DesktopWallpaperTest, ANewlineInTheSavedNameAddsNoSetting) {
    SetDesktop("GNOME", "");
    WriteValue("TileWallpaper", "1");
    // The file name's extension holds a newline followed by text that looks like a TileWallpaper
    // line.
    ApplyDesktopWallpaper(Picture("picture.bmp\nTileWallpaper=2", "BM picture"), runner);
    const QString copy = ReadValue("Wallpaper");
    EXPECT_TRUE(copy.startsWith(dir.filePath("data/backgrounds/")) && copy.endsWith(".bmp\nTileWallpaper=2"))
        << copy.toStdString();
    EXPECT_TRUE(QFileInfo(copy).isFile());
    // TileWallpaper still reads 1, so the newline did not start a setting of its own in the store.
    EXPECT_EQ(ReadValue("TileWallpaper"), "1");
    QFile stored(TRegistryStore::DefaultFile());
    ASSERT_TRUE(stored.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = stored.readAll().split('\n');
    // The store file holds exactly one line that starts with "TileWallpaper=".
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const QByteArray& line) { return line.startsWith("TileWallpaper="); }),
              1);
    ASSERT_EQ(runner.calls.size(), 3u);
    // The second gsettings call sets picture-uri, and the newline reaches it percent-encoded as
    // %0A.
    EXPECT_TRUE(runner.calls[1].last().endsWith(".bmp%0ATileWallpaper=2'"))
        << runner.calls[1].last().toStdString();
}

// A remembered file can name anything: one beginning with '-' reaches feh and sway as a file; one with a
// newline reaches feh whole, and sway, which cannot be given it, not at all.
TEST_F(DesktopWallpaperTest, ARememberedFileWithADashOrANewlineIsAFileOrNothing) {
    // As sway words, the space and ";" get backslashes and the word gets double quotes, so a
    // leading dash stays part of the name; a tab is single-quoted inside the word; a newline means
    // sway gets no call at all. feh gets each name unchanged after "--".
    const struct {
        const char* desktop;
        const char* display;
        const char* remembered;
        std::vector<QStringList> calls;
    } cases[] = {
        {"sway", "", "-x b;c.bmp", {{"swaymsg", "--", "output", "*", "bg", R"("-x\ b\;c.bmp")", "center"}}},
        {"", ":0", "-x b;c.bmp", {{"feh", "--bg-center", "--", "-x b;c.bmp"}}},
        {"sway", "", "/b/x.bm\np", {}},
        {"sway",
         "",
         "/b/tab\there.bmp",
         {{"swaymsg", "--", "output", "*", "bg", "\"/b/tab'\t'here.bmp\"", "center"}}},
        {"", ":0", "/b/x.bm\np", {{"feh", "--bg-center", "--", "/b/x.bm\np"}}},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(testing::Message() << test.desktop << ' ' << test.remembered);
        SetDesktop(test.desktop, test.display);
        // Only the remembered value is set; the apply is given no new file.
        WriteValue("Wallpaper", test.remembered);
        runner.Clear();
        ApplyDesktopWallpaper(std::nullopt, runner);
        EXPECT_EQ(runner.calls, test.calls);
    }
}

TEST_F(DesktopWallpaperTest, NothingHappensWithoutADesktopAFileOrARememberedOne) {
    // Hyprland without a display, no desktop and no display, a missing file on GNOME, and a mode
    // change with nothing remembered on sway or on feh: none of these may run a command.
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
        // Nothing is remembered, and the wallpaper folder is never created.
        EXPECT_EQ(ReadValue("Wallpaper"), "none");
        EXPECT_FALSE(QDir(dir.filePath("data/backgrounds")).exists());
    }
}

// Each save leaves one copy in the wallpaper folder, "<name>-<first 16 hex digits of its SHA-256>.<ext>":
// the same file again keeps its copy, another file or new content in the same file replaces it.
TEST_F(DesktopWallpaperTest, KeepsOneCopyNamedAfterTheFileAndItsContent) {
    SetDesktop("", ":0");
    const QString folder = dir.filePath("data/backgrounds");
    // The extension keeps its dot and its case and starts at the last dot: "second.v2.BMP" gives
    // "second.v2" and ".BMP", and "plain" has no extension. Sixteen hex digits are the first 8
    // bytes of the hash.
    const auto copyName = [](const QString& name, const QString& extension, const QByteArray& bytes) {
        const QByteArray hash = QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex();
        return name + u'-' + QString::fromLatin1(hash.left(16)) + extension;
    };
    const struct {
        const char* file;
        QByteArray bytes;
        QString copy;
    } saves[] = {
        {"first.bmp", "BM first", copyName("first", ".bmp", "BM first")},
        {"first.bmp", "BM first", copyName("first", ".bmp", "BM first")},
        {"second.v2.BMP", "BM first", copyName("second.v2", ".BMP", "BM first")},
        {"second.v2.BMP", "BM changed", copyName("second.v2", ".BMP", "BM changed")},
        {"plain", "BM plain", copyName("plain", "", "BM plain")},
    };
    // Saving first.bmp again keeps the same copy; second.v2.BMP with the same bytes still replaces
    // it because the name differs; after each save the folder holds exactly one file.
    for (const auto& save : saves) {
        SCOPED_TRACE(save.copy.toStdString());
        runner.Clear();
        ApplyDesktopWallpaper(Picture(save.file, save.bytes), runner);
        EXPECT_EQ(ReadValue("Wallpaper"), folder + u'/' + save.copy);
        EXPECT_EQ(runner.commands, QStringList("feh --bg-center -- " + ReadValue("Wallpaper")));
        EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList(save.copy));
        QFile copy(ReadValue("Wallpaper"));
        EXPECT_TRUE(copy.open(QIODevice::ReadOnly));
        EXPECT_EQ(copy.readAll(), save.bytes);
    }
}

// The copy remembered before goes only when it is one the program made, unchanged, in the wallpaper
// folder; a user's own file stays, whatever its name and wherever it is.
TEST_F(DesktopWallpaperTest, RemovesNothingButTheCopyMadeBefore) {
    SetDesktop("", ":0");
    const QString folder = dir.filePath("data/backgrounds");
    ASSERT_TRUE(QDir().mkpath(folder) && QDir().mkpath(dir.filePath("elsewhere")));
    // A file of the name a copy of "BM mine" saved as holiday.bmp would have.
    const QString copyShaped =
        "holiday-" + QCryptographicHash::hash("BM mine", QCryptographicHash::Sha256).toHex().left(16) +
        ".bmp";
    const struct {
        const char* name;
        std::function<QString()> previous;  // makes the file remembered before the save
        bool removed;
    } cases[] = {
        {"the copy made before",
         [&] {
             ApplyDesktopWallpaper(Picture("holiday.bmp", "BM mine"), runner);
             return ReadValue("Wallpaper");
         },
         true},
        {"a user's file in the folder", [&] { return Picture("data/backgrounds/holiday.bmp", "BM mine"); },
         false},
        {"a user's file named like a copy of other content",
         [&] { return Picture("data/backgrounds/" + copyShaped, "BM changed"); }, false},
        {"a copy-shaped file outside the folder",
         [&] { return Picture("elsewhere/" + copyShaped, "BM mine"); }, false},
        {"a link in the folder to a user's file",
         [&] {
             // A symbolic link with a copy's name, inside the folder, pointing at the user's file
             // elsewhere; neither the link nor the file may go.
             QString link = folder + u'/' + copyShaped;
             EXPECT_TRUE(QFile::link(Picture("mine.bmp", "BM mine"), link));
             return link;
         },
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString previous = c.previous();
        // Each case's file becomes the remembered wallpaper just before a new file is saved.
        WriteValue("Wallpaper", previous);
        ApplyDesktopWallpaper(Picture("new.bmp", "BM new"), runner);
        EXPECT_NE(ReadValue("Wallpaper"), previous);
        EXPECT_TRUE(QFile::exists(ReadValue("Wallpaper")));
        // For the link case, QFileInfo::exists follows the link to the user's file, so it stays
        // true while the link is left in place.
        EXPECT_EQ(QFileInfo::exists(previous), !c.removed);
        // Files together with System also lists special entries such as links, and each is removed
        // so the next case starts with an empty folder.
        for (const QString& file : QDir(folder).entryList(QDir::Files | QDir::System))
            QFile::remove(folder + u'/' + file);
    }
}

// A change of mode alone applies the remembered copy and leaves it in place.
TEST_F(DesktopWallpaperTest, AChangeOfModeRemovesNothing) {
    SetDesktop("", ":0");
    ApplyDesktopWallpaper(Picture("picture.bmp", "BM picture"), runner);
    const QString copy = ReadValue("Wallpaper");
    // SetWallpaperMode returns 0 for a mode it accepts.
    EXPECT_EQ(SetWallpaperMode(WallpaperMode::Tile, runner), 0);
    ApplyDesktopWallpaper(std::nullopt, runner);
    EXPECT_EQ(ReadValue("Wallpaper"), copy);
    // The folder still holds only the one copy.
    EXPECT_EQ(QDir(dir.filePath("data/backgrounds")).entryList(QDir::Files),
              QStringList(QFileInfo(copy).fileName()));
}

TEST_F(DesktopWallpaperTest, AFileThatCannotBeRememberedIsNotApplied) {
    SetDesktop("", ":0");
    const QString picture = Picture("picture.bmp", "BM picture");
    // The config home points at a regular file, so the store file cannot be written beneath it;
    // the apply must throw EWriteError before running any command.
    qputenv("XDG_CONFIG_HOME", picture.toUtf8());
    EXPECT_THROW(ApplyDesktopWallpaper(picture, runner), EWriteError);
    EXPECT_EQ(runner.commands, QStringList());
}

// Only exactly "0", "1" or "2" select a mode; "3", "", "01" and no stored value all fall back to
// centre.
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
        // Removing the store file stops the value stored by one case from reaching the next.
        QFile::remove(TRegistryStore::DefaultFile());
        if (test.stored) WriteValue("TileWallpaper", test.stored);
        runner.commands.clear();
        ApplyDesktopWallpaper(std::nullopt, runner);
        EXPECT_EQ(runner.commands,
                  QStringList(QString("gsettings set org.gnome.desktop.background picture-options ") +
                              test.option));
    }
}

// Modes 0 to 2 are stored and applied with result 0; 3 and -1 return 1, store nothing and run
// nothing.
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
        {-1, 1, "none", {}},
    };
    SetDesktop("LXQt", ":0");
    for (const auto& test : cases) {
        SCOPED_TRACE(test.mode);
        QFile::remove(TRegistryStore::DefaultFile());
        runner.commands.clear();
        // Built from an int, so values outside the enumeration still reach the function.
        EXPECT_EQ(SetWallpaperMode(WallpaperMode(test.mode), runner), test.result);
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
    // A plain name, and a hostile one with a newline too.
    const QString pictures[] = {Picture("picture.bmp", "BM picture"),
                                Picture("picture." + kHostileExtension + "\n", "BM hostile")};
    // Stored mode 1 is read back below as 'wallpaper'.
    WriteValue("TileWallpaper", "1");
    for (const QString& picture : pictures) {
        for (const auto& test : cases) {
            SCOPED_TRACE(testing::Message() << test.desktop << ' ' << picture.toStdString());
            SetDesktop(test.desktop, "");
            // The name with a newline, the hostile one, also gets the hostile data home, so the
            // folder and the extension are both tested together.
            qputenv("XDG_DATA_HOME",
                    dir.filePath(picture.contains(u'\n') ? kHostileFolder : "data").toUtf8());
            ApplyDesktopWallpaper(picture, ProcessRunner());
            const auto get = [&](const QString& key) {
                return ProcessRunner().Run("gsettings", {"get", test.schema, key});
            };
            // gsettings prints the value in GVariant text: quoted and followed by a newline.
            EXPECT_EQ(get("picture-options"), "'wallpaper'\n");
            const QString copy = ReadValue("Wallpaper");
            // GNOME and Cinnamon store the copy as a file URI and MATE as a plain path; both are
            // compared in the printed form that GVariantPrinted builds.
            const QString file = test.uri ? QUrl::fromLocalFile(copy).toString(QUrl::FullyEncoded) : copy;
            for (const QString& key : test.fileKeys)
                EXPECT_EQ(get(key), GVariantPrinted(file) + '\n') << key.toStdString();
        }
    }
}

TEST_F(DesktopWallpaperTest, XfconfStoresFileAndModeForEveryImageProperty) {
    if (!Installed("xfconf-query") || !Installed("dbus-daemon"))
        GTEST_SKIP() << "xfconf-query or dbus is not installed";
    // A private session bus; --print-address=1 writes its address to standard output, as the first
    // line that TServer keeps.
    const TServer bus("dbus-daemon", {"--session", "--nofork", "--print-address=1"});
    ASSERT_FALSE(bus.FirstLine().isEmpty());
    // Points the xfconf tools at the private bus instead of the user's own.
    qputenv("DBUS_SESSION_BUS_ADDRESS", bus.FirstLine().toUtf8());
    SetDesktop("XFCE", "");
    const auto query = [](const QString& property, const QStringList& set = {}) {
        return ProcessRunner().Run("xfconf-query", QStringList{"-c", "xfce4-desktop", "-p", property} + set);
    };
    const QString existing = "/backdrop/screen0/monitorVirtual-1/workspace1/";
    // A last-image is set on one path first, so the listing holds it before the apply runs.
    query(existing + "last-image", {"-n", "-t", "string", "-s", "/old.bmp"});
    WriteValue("TileWallpaper", "2");
    ApplyDesktopWallpaper(Picture("picture.bmp", "BM picture"), ProcessRunner());
    EXPECT_EQ(query(existing + "last-image"), ReadValue("Wallpaper") + '\n');
    // Stored mode 2 becomes image-style 3.
    EXPECT_EQ(query(existing + "image-style"), "3\n");
    // Only the existing path's two properties are listed, so no monitor0/workspace0 path was added
    // when the listing already held one.
    EXPECT_EQ(query("/backdrop", {"-l"}), existing + "image-style\n" + existing + "last-image\n");

    qputenv("XDG_DATA_HOME", dir.filePath(kHostileFolder).toUtf8());
    ApplyDesktopWallpaper(Picture("picture." + kHostileExtension + "\n", "BM hostile"), ProcessRunner());
    EXPECT_TRUE(ReadValue("Wallpaper").endsWith(kHostileExtension + "\n"));
    // The newline at the end of the hostile name survives into xfconf's stored value.
    EXPECT_EQ(query(existing + "last-image"), ReadValue("Wallpaper") + '\n');
}

TEST_F(DesktopWallpaperTest, FehDrawsTheRootWindowInEachMode) {
    if (!Installed("feh") || !Installed("Xvfb") || !Installed("import"))
        GTEST_SKIP() << "feh, Xvfb or ImageMagick is not installed";
    // -displayfd 1 makes Xvfb print the display number it picked on standard output; the screen is
    // 64 x 48 at 24 bits, with no TCP and no reset when clients leave.
    const TServer x("Xvfb", {"-displayfd", "1", "-screen", "0", "64x48x24", "-nolisten", "tcp", "-noreset"});
    ASSERT_FALSE(x.FirstLine().isEmpty());
    // DISPLAY becomes ":" followed by that number.
    SetDesktop("", (u':' + x.FirstLine()).toUtf8());
    // Red left half, blue right half: the pixels at (0, 0) and (12, 0) tell the modes apart.
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::red);
    for (int y = 0; y < 8; ++y)
        for (int x = 4; x < 8; ++x)
            image.setPixel(x, y, qRgb(0, 0, 255));
    ASSERT_TRUE(image.save(dir.filePath("picture.bmp")));
    // Centre places the 8 x 8 picture in the middle of 64 x 48, so (0, 0) and (12, 0) stay black;
    // tile repeats it every 8 pixels, so x = 12 falls in the blue half (12 mod 8 = 4); stretch
    // scales 8 pixels to 64, so x = 12 falls in the red half, x 0 to 31.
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
        // ImageMagick's import captures the root window into a PNG file.
        ProcessRunner().Run("import", {"-window", "root", dir.filePath("root.png")});
        const QImage root(dir.filePath("root.png"));
        ASSERT_EQ(root.size(), QSize(64, 48));
        EXPECT_EQ(root.pixel(0, 0), test.atLeft);
        EXPECT_EQ(root.pixel(12, 0), test.at12);
        // feh writes .fehbg under HOME, and it must name the copy's path.
        QFile fehbg(dir.filePath(".fehbg"));
        EXPECT_TRUE(fehbg.open(QIODevice::ReadOnly) &&
                    fehbg.readAll().contains(ReadValue("Wallpaper").toUtf8()));
    }
}

// feh draws a copy under a hostile name, and a remembered file whose name begins with '-'.
TEST_F(DesktopWallpaperTest, FehDrawsAHostileNameAndANameBeginningWithADash) {
    if (!Installed("feh") || !Installed("Xvfb") || !Installed("import"))
        GTEST_SKIP() << "feh, Xvfb or ImageMagick is not installed";
    const TServer x("Xvfb", {"-displayfd", "1", "-screen", "0", "64x48x24", "-nolisten", "tcp", "-noreset"});
    ASSERT_FALSE(x.FirstLine().isEmpty());
    SetDesktop("", (u':' + x.FirstLine()).toUtf8());
    const auto rootPixel = [&] {
        ProcessRunner().Run("import", {"-window", "root", dir.filePath("root.png")});
        return QImage(dir.filePath("root.png")).pixel(0, 0);
    };
    WriteValue("TileWallpaper", "1");
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::red);
    ASSERT_TRUE(image.save(dir.filePath("red.bmp"), "BMP"));
    // The copy goes under the hostile folder and keeps the hostile extension, so feh is given the
    // full hostile path.
    qputenv("XDG_DATA_HOME", dir.filePath(kHostileFolder).toUtf8());
    ASSERT_TRUE(QFile::copy(dir.filePath("red.bmp"), dir.filePath("picture." + kHostileExtension)));
    ApplyDesktopWallpaper(dir.filePath("picture." + kHostileExtension), ProcessRunner());
    EXPECT_EQ(rootPixel(), qRgb(255, 0, 0));

    // A relative name, as a hand-edited setting may hold, found from the folder the program runs in.
    image.fill(Qt::green);
    ASSERT_TRUE(image.save(dir.filePath("-x b;c.bmp"), "BMP"));
    const QString folder = QDir::currentPath();
    // The current folder is changed only around the apply and put back afterwards, so the relative
    // name is found in the temporary folder.
    ASSERT_TRUE(QDir::setCurrent(dir.path()));
    WriteValue("Wallpaper", "-x b;c.bmp");
    ApplyDesktopWallpaper(std::nullopt, ProcessRunner());
    QDir::setCurrent(folder);
    EXPECT_EQ(rootPixel(), qRgb(0, 255, 0));
    // The file "ran" is absent, so the "touch ran" in neither name was run by a shell.
    EXPECT_FALSE(QFile::exists(dir.filePath("ran")));
}

// sway under a headless backend, its background program replaced by a script that records its arguments:
// the copy's hostile path reaches it whole, and no command in the name runs.
TEST_F(DesktopWallpaperTest, SwayHandsAHostileNameWholeToItsBackgroundProgram) {
    if (!Installed("sway") || !Installed("swaymsg")) GTEST_SKIP() << "sway is not installed";
    // sway refuses to run as root; then it runs as nobody, who must reach the files.
    const bool root = geteuid() == 0;
    if (root && !Installed("setpriv")) GTEST_SKIP() << "setpriv is not installed";
    // Full rights for the owner, and read and traverse rights for group and others, so sway
    // running as nobody can reach and run the files.
    const auto readable = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup |
                          QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther;
    ASSERT_TRUE(QFile::setPermissions(dir.path(), readable));
    const QString runtime = dir.filePath("runtime");
    ASSERT_TRUE(QDir().mkdir(runtime));
    if (root) {
        // 65534 is the user and group that the setpriv call below switches to; the runtime folder
        // is handed to that user so sway can create its socket there.
        ASSERT_EQ(chown(QFile::encodeName(runtime).constData(), 65534, 65534), 0);
    }
    // The empty file the recorder writes into, writable by others so sway running as nobody can
    // fill it.
    const QString arguments = Picture("swaybg-arguments", "");
    ASSERT_TRUE(QFile::setPermissions(
        arguments, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther | QFile::WriteOther));
    // Takes the place of swaybg: printf writes each argument followed by a NUL byte, so arguments
    // holding any characters can be split back out exactly.
    const QString recorder =
        Picture("swaybg", ("#!/bin/sh\nprintf '%s\\0' \"$@\" > '" + arguments + "'\n").toUtf8());
    ASSERT_TRUE(QFile::setPermissions(recorder, readable));
    // swaybg_command makes sway start the recorder as its background program.
    const QString config = Picture("sway.conf", ("swaybg_command " + recorder + "\n").toUtf8());

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The display, socket and bus of the session running the tests are removed, so sway starts on
    // its own.
    for (const char* name : {"WAYLAND_DISPLAY", "DISPLAY", "SWAYSOCK", "DBUS_SESSION_BUS_ADDRESS"})
        environment.remove(name);
    const QString socket = runtime + "/sway.sock";
    environment.insert("HOME", dir.path());
    environment.insert("XDG_RUNTIME_DIR", runtime);
    environment.insert("SWAYSOCK", socket);
    // A headless backend with software rendering and no input devices lets sway run without a
    // screen.
    environment.insert("WLR_BACKENDS", "headless");
    environment.insert("WLR_RENDERER", "pixman");
    environment.insert("WLR_LIBINPUT_NO_DEVICES", "1");
    QProcess sway;
    sway.setProcessEnvironment(environment);
    sway.setWorkingDirectory(dir.path());
    sway.setStandardOutputFile(QProcess::nullDevice());
    sway.setStandardErrorFile(QProcess::nullDevice());
    const QStringList command = {"sway", "-c", config};
    if (root)
        sway.start("setpriv", QStringList{"--reuid=65534", "--regid=65534", "--clear-groups"} + command);
    else
        sway.start(command[0], command.mid(1));
    // Polls every 50 ms, at most 200 times (about 10 s), and reports whether the condition holds
    // at the end.
    const auto waitFor = [](const std::function<bool()>& done) {
        for (int i = 0; i < 200 && !done(); ++i)
            QThread::msleep(50);
        return done();
    };
    // The socket appearing means sway is listening for swaymsg.
    EXPECT_TRUE(waitFor([&] { return QFileInfo::exists(socket); })) << "sway did not start";

    qputenv("SWAYSOCK", socket.toUtf8());
    qputenv("XDG_DATA_HOME", dir.filePath(kHostileFolder).toUtf8());
    SetDesktop("sway", "");
    ApplyDesktopWallpaper(Picture("picture." + kHostileExtension, "BM picture"), ProcessRunner());
    QFile recorded(arguments);
    EXPECT_TRUE(waitFor([&] { return recorded.size() > 0; })) << "swaybg was not started";
    ASSERT_TRUE(recorded.open(QIODevice::ReadOnly));
    // The arguments are separated by NUL bytes, so the split leaves one empty piece after the
    // final NUL.
    QStringList received = QString::fromUtf8(recorded.readAll()).split(QChar(0));
    received.removeLast();  // after the last argument's end
    // swaybg gets the copy's path as a single argument, with no escapes left in it, plus output
    // "*" and mode center.
    EXPECT_EQ(received, QStringList({"-o", "*", "-i", ReadValue("Wallpaper"), "-m", "center"}));
    EXPECT_FALSE(QFile::exists(dir.filePath("ran")));
    sway.terminate();
    sway.waitForFinished();
}

}  // namespace
}  // namespace pixmerge
