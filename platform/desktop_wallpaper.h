#pragma once
// The desktop wallpaper: a file and a display mode handed to the running desktop's own tool. The mode is the
// registry value "TileWallpaper" of HKEY_CURRENT_USER\Control Panel\Desktop ("0" centre, "1" tile, "2"
// stretch; centre for anything else), and "Wallpaper" there remembers the last file applied. Failures of the
// desktop and its tools are silent, as on Windows.

#include "platform/command_runner.h"

#include <QString>

#include <optional>

namespace pixmerge {

// How the wallpaper fills the desktop; the values are those stored and the items of the wallpaper selectors.
enum class WallpaperMode { Center = 0, Tile = 1, Stretch = 2 };

// Makes a copy of file in the user's wallpaper folder, named after the file and its content, remembers the
// copy, applies it with the stored mode, and then removes the copy remembered before (only a copy made here,
// unchanged, in that folder). Without a file, applies the stored mode to the current wallpaper. Throws
// EWriteError when the copy cannot be remembered.
void ApplyDesktopWallpaper(const std::optional<QString>& file, TCommandRunner& runner = ProcessRunner());

// Stores the mode and applies it to the current wallpaper: 0 on success, 1 for a value outside the three
// modes (a selector's index -1, say), which changes nothing. Throws EWriteError when the mode cannot be
// stored.
int SetWallpaperMode(WallpaperMode mode, TCommandRunner& runner = ProcessRunner());

}  // namespace pixmerge
