#include "platform/desktop_wallpaper.h"

#include "platform/desktop_folders.h"
#include "platform/registry_store.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QScreen>
#include <QUrl>

namespace pixmerge {
namespace {

enum class TDesktop { Unknown, Gnome, Cinnamon, Mate, Kde, Xfce, Lxqt, Sway, X11 };

TDesktop RunningDesktop() {
    // Specific names before GNOME, which the GNOME-based desktops list too ("Budgie:GNOME").
    static const struct {
        const char* name;
        TDesktop desktop;
    } names[] = {
        {"KDE", TDesktop::Kde},     {"X-Cinnamon", TDesktop::Cinnamon}, {"Cinnamon", TDesktop::Cinnamon},
        {"MATE", TDesktop::Mate},   {"XFCE", TDesktop::Xfce},           {"LXQt", TDesktop::Lxqt},
        {"sway", TDesktop::Sway},   {"Budgie", TDesktop::Gnome},        {"Unity", TDesktop::Gnome},
        {"GNOME", TDesktop::Gnome},
    };
    const QStringList current = qEnvironmentVariable("XDG_CURRENT_DESKTOP").split(u':');
    for (const auto& [name, desktop] : names)
        if (current.contains(QLatin1String(name), Qt::CaseInsensitive)) return desktop;
    return qEnvironmentVariableIsEmpty("DISPLAY") ? TDesktop::Unknown : TDesktop::X11;
}

TRegistryStore DesktopKey() {
    TRegistryStore key(TRegistryRoot::HKEY_CURRENT_USER, "Control Panel");
    key.Open();
    return key;
}

// Centre for anything but "1" and "2".
WallpaperMode StoredMode(const TRegistryStore& key) {
    const QString value = key.ReadString("Desktop", "TileWallpaper", "0");
    return value == "1" ? WallpaperMode::Tile : value == "2" ? WallpaperMode::Stretch : WallpaperMode::Center;
}

// The first 16 hex digits of the SHA-256 of the file's content; nothing when it cannot be read.
std::optional<QString> ShortContentHash(const QString& file) {
    QFile in(file);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!in.open(QIODevice::ReadOnly) || !hash.addData(&in)) return std::nullopt;
    return QString::fromLatin1(hash.result().toHex().left(16));
}

// A copy of file in the user's wallpaper folder, named after the file and its content ("name-<hash>.ext"):
// a person recognises it, and desktops that cache images by name see a new picture. Nothing when it cannot
// be made.
std::optional<QString> NamedCopy(const QString& file) {
    const std::optional<QString> hash = ShortContentHash(file);
    if (!hash) return std::nullopt;
    const QFileInfo info(file);
    const QString suffix = info.suffix();
    const QString folder = UserWallpaperFolder();
    const QString copy =
        folder + u'/' + info.completeBaseName() + u'-' + *hash + (suffix.isEmpty() ? "" : u'.' + suffix);
    if (QFileInfo::exists(copy) || (QDir().mkpath(folder) && QFile::copy(file, copy))) return copy;
    return std::nullopt;
}

// Removes previous when it is a copy that NamedCopy made, as made (in the user's wallpaper folder, its name
// ending in the hash of its content), other than current. Anything else may be the user's own file.
void RemovePreviousCopy(const QString& previous, const QString& current) {
    const QFileInfo info(previous);
    if (!info.isFile() || info.isSymLink() ||
        info.canonicalFilePath() == QFileInfo(current).canonicalFilePath() ||
        info.dir().canonicalPath() != QDir(UserWallpaperFolder()).canonicalPath())
        return;
    const std::optional<QString> hash = ShortContentHash(previous);
    if (hash && info.completeBaseName().endsWith(u'-' + *hash)) QFile::remove(previous);
}

QString FileUri(const QString& file) {
    return file.isEmpty() ? QString() : QUrl::fromLocalFile(file).toString(QUrl::FullyEncoded);
}

bool IsControl(QChar c) {
    return c.category() == QChar::Other_Control;
}

// text as a GVariant string, the form in which gsettings reads a value: in single quotes, with backslash
// escapes. Given bare, a value that happens to be GVariant text ('a b', @s "x") would be read as that text.
QString GVariantString(const QString& text) {
    QString quoted = "'";
    for (const QChar c : text) {
        if (c == u'\'' || c == u'\\') quoted += u'\\';
        quoted += IsControl(c) ? QString::asprintf("\\u%04x", c.unicode()) : QString(c);
    }
    return quoted + u'\'';
}

// The path as one word of a sway command. swaymsg joins its arguments into one command line, which sway
// splits into commands at ';' and ',' and into words at blanks, outside quotes and backslash escapes; it
// drops the quotes, keeps the backslashes, and then expands the background's path as a shell word
// (wordexp: $variables, $(commands) and `commands`, globs, ~). So the word is in double quotes for the
// first step, every ASCII character but letters, digits and "/._-+@:" escaped with a backslash for both
// steps, and control characters in single quotes, where a shell word keeps them. Nothing for a path with a
// newline: sway reads every newline of a command sent to it as ';'.
std::optional<QString> SwayWord(const QString& path) {
    if (path.contains(u'\n')) return std::nullopt;
    static const QString plain = "/._-+@:";
    QString word = "\"";
    for (const QChar c : path) {
        if (IsControl(c)) {
            word += QString("'%1'").arg(c);
        } else {
            if (c.unicode() < 0x80 && !c.isLetterOrNumber() && !plain.contains(c)) word += u'\\';
            word += c;
        }
    }
    return word + u'"';
}

// What the tools are given: newFile is empty when only the mode changes; current is the file for the tools
// that cannot change the mode alone.
struct TWallpaper {
    QString newFile;
    QString current;
    WallpaperMode mode;

    // The name of the mode among names for centre, tile and stretch.
    QString Mode(const QStringList& names) const { return names[int(mode)]; }
};

void ApplyWithGsettings(const QString& schema, const QStringList& fileKeys, const QString& fileValue,
                        const TWallpaper& wallpaper, TCommandRunner& runner) {
    runner.Run("gsettings",
               {"set", schema, "picture-options", wallpaper.Mode({"centered", "wallpaper", "stretched"})});
    if (fileValue.isEmpty()) return;
    for (const QString& key : fileKeys)
        runner.Run("gsettings", {"set", schema, key, GVariantString(fileValue)});
}

QString JsonString(const QString& text) {
    const QByteArray array = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(array.mid(1, array.size() - 2));
}

QString PlasmaScript(const TWallpaper& wallpaper) {
    const QStringList setFile = {"d.wallpaperPlugin = 'org.kde.image';",
                                 "d.currentConfigGroup = ['Wallpaper', 'org.kde.image', 'General'];",
                                 "d.writeConfig('Image', " + JsonString(FileUri(wallpaper.newFile)) + ");"};
    const QStringList keepFile = {"d.currentConfigGroup = ['Wallpaper', d.wallpaperPlugin, 'General'];"};
    QStringList body = wallpaper.newFile.isEmpty() ? keepFile : setFile;
    body << "d.writeConfig('FillMode', " + wallpaper.Mode({"6", "3", "0"}) + ");";
    return "var ds = desktops();\n"
           "for (var i = 0; i < ds.length; i++) {\n"
           "  var d = ds[i];\n  " +
           body.join("\n  ") + "\n}\n";
}

// xfdesktop keeps an image per monitor and workspace; when it has none yet, the primary screen's is created.
void ApplyWithXfconf(const TWallpaper& wallpaper, TCommandRunner& runner) {
    const QStringList channel = {"-c", "xfce4-desktop", "-p"};
    QStringList images;
    for (const QString& line :
         runner.Run("xfconf-query", channel + QStringList{"/backdrop", "-l"}).split(u'\n'))
        if (line.trimmed().endsWith("/last-image")) images << line.trimmed();
    if (images.isEmpty()) {
        const QScreen* screen = qGuiApp ? QGuiApplication::primaryScreen() : nullptr;
        images << "/backdrop/screen0/monitor" + (screen ? screen->name() : "0") + "/workspace0/last-image";
    }
    const QString style = wallpaper.Mode({"1", "2", "3"});
    for (const QString& image : images) {
        // xfconf-query takes the argument after -s as the value whatever it starts with ("--" included).
        if (!wallpaper.newFile.isEmpty())
            runner.Run("xfconf-query",
                       channel + QStringList{image, "-n", "-t", "string", "-s", wallpaper.newFile});
        const QString styleProperty = image.chopped(QStringLiteral("last-image").size()) + "image-style";
        runner.Run("xfconf-query", channel + QStringList{styleProperty, "-n", "-t", "int", "-s", style});
    }
}

void Apply(TDesktop desktop, const TWallpaper& wallpaper, TCommandRunner& runner) {
    const QString mode = wallpaper.Mode({"center", "tile", "stretch"});
    switch (desktop) {
        case TDesktop::Gnome:
            ApplyWithGsettings("org.gnome.desktop.background", {"picture-uri", "picture-uri-dark"},
                               FileUri(wallpaper.newFile), wallpaper, runner);
            break;
        case TDesktop::Cinnamon:
            ApplyWithGsettings("org.cinnamon.desktop.background", {"picture-uri"}, FileUri(wallpaper.newFile),
                               wallpaper, runner);
            break;
        case TDesktop::Mate:
            ApplyWithGsettings("org.mate.background", {"picture-filename"}, wallpaper.newFile, wallpaper,
                               runner);
            break;
        case TDesktop::Kde:
            runner.Run("dbus-send",
                       {"--session", "--print-reply", "--dest=org.kde.plasmashell", "/PlasmaShell",
                        "org.kde.PlasmaShell.evaluateScript", "string:" + PlasmaScript(wallpaper)});
            break;
        case TDesktop::Xfce: ApplyWithXfconf(wallpaper, runner); break;
        case TDesktop::Lxqt:
            // The value joined to its option by '=' is taken whole, a leading '-' included; pcmanfm-qt
            // would open anything after a "--" as a folder.
            runner.Run("pcmanfm-qt",
                       wallpaper.newFile.isEmpty()
                           ? QStringList{"--wallpaper-mode=" + mode}
                           : QStringList{"--set-wallpaper=" + wallpaper.newFile, "--wallpaper-mode=" + mode});
            break;
        case TDesktop::Sway:
            if (wallpaper.current.isEmpty()) break;
            if (const auto word = SwayWord(wallpaper.current))
                runner.Run("swaymsg", {"--", "output", "*", "bg", *word, mode});
            break;
        case TDesktop::X11:
            if (!wallpaper.current.isEmpty())
                runner.Run("feh", {wallpaper.Mode({"--bg-center", "--bg-tile", "--bg-scale"}), "--",
                                   wallpaper.current});
            break;
        case TDesktop::Unknown: break;
    }
}

}  // namespace

void ApplyDesktopWallpaper(const std::optional<QString>& file, TCommandRunner& runner) {
    const TDesktop desktop = RunningDesktop();
    if (desktop == TDesktop::Unknown) return;
    TRegistryStore key = DesktopKey();
    const QString previous = key.ReadString("Desktop", "Wallpaper", "");
    std::optional<QString> copy;
    if (file) {
        copy = NamedCopy(*file);
        if (!copy) return;
        key.WriteString("Desktop", "Wallpaper", *copy);
    }
    Apply(desktop, {copy.value_or(QString()), copy.value_or(previous), StoredMode(key)}, runner);
    // The desktop has been given the new copy, so the one before it is no longer needed.
    if (copy) RemovePreviousCopy(previous, *copy);
}

int SetWallpaperMode(WallpaperMode mode, TCommandRunner& runner) {
    if (int(mode) < 0 || int(mode) > 2) return 1;
    DesktopKey().WriteString("Desktop", "TileWallpaper", QString::number(int(mode)));
    ApplyDesktopWallpaper(std::nullopt, runner);
    return 0;
}

}  // namespace pixmerge
