#include "platform/desktop_folders.h"

#include "platform/registry_store.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace pixmerge {
namespace {

// The variable's folder, or fallback below the home folder when it is unset, empty or relative (the XDG
// rules say a relative path is to be ignored; QStandardPaths does not).
QString XdgFolder(const char* variable, const QString& fallback) {
    const QString folder = qEnvironmentVariable(variable);
    return QDir::isAbsolutePath(folder) ? folder : QDir::homePath() + u'/' + fallback;
}

}  // namespace

QString SettingsFolder() {
    return QDir::cleanPath(XdgFolder("XDG_CONFIG_HOME", ".config") + "/Tolvane");
}

QString UserWallpaperFolder() {
    return QDir::cleanPath(XdgFolder("XDG_DATA_HOME", ".local/share") + "/backgrounds");
}

QString ReadWindowsFolder() {
    TRegistryStore RegistryStore_SystemWinDir(TRegistryRoot::HKEY_LOCAL_MACHINE,
                                              "Software\\Microsoft\\Windows\\CurrentVersion");
    RegistryStore_SystemWinDir.Open();
    QString folder = RegistryStore_SystemWinDir.ReadString("Setup", "WinDir", UserWallpaperFolder());
    RegistryStore_SystemWinDir.Close();
    return folder;
}

QString FirstPicturesFolder() {
    for (const QString& folder : {ReadWindowsFolder(), UserWallpaperFolder(),
                                  QStandardPaths::writableLocation(QStandardPaths::PicturesLocation)})
        if (QFileInfo(folder).isDir()) return folder;
    return QDir::homePath();
}

}  // namespace pixmerge
