#pragma once
// The per-user folders of the XDG base directories that the program keeps its files in.

#include <QString>

namespace pixmerge {

// $XDG_CONFIG_HOME/Tolvane, where the settings files are.
QString SettingsFolder();

// $XDG_DATA_HOME/backgrounds, the user's wallpaper folder (not created here).
QString UserWallpaperFolder();

}  // namespace pixmerge
