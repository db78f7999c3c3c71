#pragma once
// The desktop wallpaper: a file and a display mode handed to the running desktop's own tool. The mode is the
// registry value "TileWallpaper" of HKEY_CURRENT_USER\Control Panel\Desktop ("0" centre, "1" tile, "2"
// stretch; centre for anything else), and "Wallpaper" there remembers the last file applied. Failures of the
// desktop and its tools are silent, as on Windows.

#include "platform/command_runner.h"

#include <QString>

#include <optional>

namespace pixmerge {

// Makes a copy of file, named after its content, in the user's wallpaper folder, remembers the copy and
// applies it with the stored mode. Without a file, applies the stored mode to the current wallpaper. Throws
// EWriteError when the copy cannot be remembered.
void ApplyDesktopWallpaper(const std::optional<QString>& file, TCommandRunner& runner = ProcessRunner());

// Stores mode 0, 1 or 2 and applies it to the current wallpaper: 0 on success, 1 for another mode, which
// changes nothing. Throws EWriteError when the mode cannot be stored.
int SetWallpaperMode(int mode, TCommandRunner& runner = ProcessRunner());

}  // namespace pixmerge
