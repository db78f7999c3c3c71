#include "app/wallpaper.h"

#include "platform/desktop_wallpaper.h"

#include <QFileInfo>

namespace pixmerge {

void SetWallpaper(const QString& fileName) {
    if (!QFileInfo(fileName).isFile()) return;
    ApplyDesktopWallpaper(fileName);
}

void WriteTileWallpaper(WallpaperMode mode) {
    SetWallpaperMode(mode);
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
