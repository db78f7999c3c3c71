#pragma once
// Makes a bitmap file the desktop wallpaper, centred, tiled or stretched. The
// display mode is stored and applied first, the file second; a missing file
// changes only the mode.

#include "platform/desktop_wallpaper.h"

#include <QString>

namespace pixmerge {

void SetWallpaper(const QString& fileName);
void WriteTileWallpaper(WallpaperMode mode);
void SetCenteredWallpaper(const QString& fileName);
void SetTiledWallpaper(const QString& fileName);
void SetStretchedWallpaper(const QString& fileName);

}  // namespace pixmerge
