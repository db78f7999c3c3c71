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

// 0 centre, 1 tile, 2 stretch.
int StoredMode(const TRegistryStore& key) {
    const QString value = key.ReadString("Desktop", "TileWallpaper", "0");
    return value == "1" ? 1 : value == "2" ? 2 : 0;
}

// A copy of file in the user's wallpaper folder, named after its content so that desktops that cache images
// by name see a new picture; nothing when it cannot be made.
std::optional<QString> ContentNamedCopy(const QString& file) {
    QFile in(file);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!in.open(QIODevice::ReadOnly) || !hash.addData(&in)) return std::nullopt;
    const QString suffix = QFileInfo(file).suffix();
    const QString folder = UserWallpaperFolder();
    const QString copy = folder + u'/' + hash.result().toHex() + (suffix.isEmpty() ? "" : u'.' + suffix);
    if (QFileInfo::exists(copy) || (QDir().mkpath(folder) && QFile::copy(file, copy))) return copy;
    return std::nullopt;
}

QString FileUri(const QString& file) {
    return file.isEmpty() ? QString() : QUrl::fromLocalFile(file).toString(QUrl::FullyEncoded);
}

// What the tools are given: newFile is empty when only the mode changes; current is the file for the tools
// that cannot change the mode alone.
struct TWallpaper {
    QString newFile;
    QString current;
    int mode;

    QString Mode(const QStringList& names) const { return names[mode]; }
};

void ApplyWithGsettings(const QString& schema, const QStringList& fileKeys, const QString& fileValue,
                        const TWallpaper& wallpaper, TCommandRunner& runner) {
    runner.Run("gsettings",
               {"set", schema, "picture-options", wallpaper.Mode({"centered", "wallpaper", "stretched"})});
    if (fileValue.isEmpty()) return;
    for (const QString& key : fileKeys)
        runner.Run("gsettings", {"set", schema, key, fileValue});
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
            runner.Run("pcmanfm-qt",
                       wallpaper.newFile.isEmpty()
                           ? QStringList{"--wallpaper-mode=" + mode}
                           : QStringList{"--set-wallpaper=" + wallpaper.newFile, "--wallpaper-mode=" + mode});
            break;
        case TDesktop::Sway:
            if (!wallpaper.current.isEmpty())
                runner.Run("swaymsg", {"output", "*", "bg", wallpaper.current, mode});
            break;
        case TDesktop::X11:
            if (!wallpaper.current.isEmpty())
                runner.Run("feh",
                           {wallpaper.Mode({"--bg-center", "--bg-tile", "--bg-scale"}), wallpaper.current});
            break;
        case TDesktop::Unknown: break;
    }
}

}  // namespace

void ApplyDesktopWallpaper(const std::optional<QString>& file, TCommandRunner& runner) {
    const TDesktop desktop = RunningDesktop();
    if (desktop == TDesktop::Unknown) return;
    TRegistryStore key = DesktopKey();
    std::optional<QString> copy;
    if (file) {
        copy = ContentNamedCopy(*file);
        if (!copy) return;
        key.WriteString("Desktop", "Wallpaper", *copy);
    }
    Apply(desktop, {copy.value_or(QString()), key.ReadString("Desktop", "Wallpaper", ""), StoredMode(key)},
          runner);
}

int SetWallpaperMode(int mode, TCommandRunner& runner) {
    if (mode < 0 || mode > 2) return 1;
    DesktopKey().WriteString("Desktop", "TileWallpaper", QString::number(mode));
    ApplyDesktopWallpaper(std::nullopt, runner);
    return 0;
}

}  // namespace pixmerge
