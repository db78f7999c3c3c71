#include "app/wallpaper.h"

#include "platform/desktop_wallpaper.h"
#include "platform/registry_store.h"

#include <QFileInfo>

namespace pixmerge {

void SetWallpaper(const QString& fileName) {
    if (!QFileInfo(fileName).isFile()) return;
    ApplyDesktopWallpaper(fileName);
}

void WriteTileWallpaper(WallpaperMode mode) {
    static const char* const kStoredModes[] = {"0", "1", "2"};
    TRegistryStore desktop(TRegistryRoot::HKEY_CURRENT_USER, "Control Panel");
    // A failed write leaves with the store, before the desktop is told anything.
    desktop.Open();
    desktop.WriteString("Desktop", "TileWallpaper", kStoredModes[mode]);
    desktop.Close();
    ApplyDesktopWallpaper(std::nullopt);
}

void SetCenteredWallpaper(const QString& fileName) {
    WriteTileWallpaper(0);
    SetWallpaper(fileName);
}

void SetTiledWallpaper(const QString& fileName) {
    WriteTileWallpaper(1);
    SetWallpaper(fileName);
}

void SetStretchedWallpaper(const QString& fileName) {
    WriteTileWallpaper(2);
    SetWallpaper(fileName);
}

}  // namespace pixmerge
