/*
 * Each Set...Wallpaper writes its display mode first and then hands the file to the platform.
 */
#include "app/wallpaper.h"

#include <QFileInfo>

namespace pixmerge {

void SetWallpaper(const QString& fileName) {
    // isFile is false for a missing path and also for a directory, so in either case only the mode
    // changes.
    if (!QFileInfo(fileName).isFile()) return;
    ApplyDesktopWallpaper(fileName);
}

void WriteTileWallpaper(WallpaperMode mode) {
    SetWallpaperMode(mode);
}

void SetCenteredWallpaper(const QString& fileName) {
    WriteTileWallpaper(WallpaperMode::Center);
    SetWallpaper(fileName);
}

void SetTiledWallpaper(const QString& fileName) {
    WriteTileWallpaper(WallpaperMode::Tile);
    SetWallpaper(fileName);
}

void SetStretchedWallpaper(const QString& fileName) {
    WriteTileWallpaper(WallpaperMode::Stretch);
    SetWallpaper(fileName);
}

}  // namespace pixmerge
