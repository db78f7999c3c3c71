#include "app/wallpaper.h"

namespace pixmerge {

// TODO(wallpaper service): store the mode and hand mode and file to the desktop.
void SetWallpaper(const QString&) {}
void WriteTileWallpaper(WallpaperMode) {}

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
