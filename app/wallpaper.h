#pragma once
// Makes a bitmap file the desktop wallpaper, centred, tiled or stretched. The
// display mode is stored and applied first, the file second; a missing file
// changes only the mode.

#include <QString>

namespace pixmerge {

// 0 Center, 1 Tile, 2 Stretch: the items of the wallpaper selector.
using WallpaperMode = int;

void SetWallpaper(const QString& fileName);
void WriteTileWallpaper(WallpaperMode mode);
void SetCenteredWallpaper(const QString& fileName);
void SetTiledWallpaper(const QString& fileName);
void SetStretchedWallpaper(const QString& fileName);

}  // namespace pixmerge
