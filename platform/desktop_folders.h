#pragma once
// The per-user folders of the XDG base directories that the program keeps its files in.

#include <QString>

namespace pixmerge {

// $XDG_CONFIG_HOME/Tolvane, where the settings files are.
QString SettingsFolder();

// $XDG_DATA_HOME/backgrounds, the user's wallpaper folder (not created here).
QString UserWallpaperFolder();

// The folder that stands for the Windows folder: the registry store's "WinDir" when it holds one, else the
// user's wallpaper folder (no folder is named "C:\Win98" here).
QString ReadWindowsFolder();

// Where the picture-open dialog first opens: the first that exists of the Windows folder, the wallpaper
// folder, the user's Pictures folder (XDG_PICTURES_DIR in user-dirs.dirs) and the home folder.
QString FirstPicturesFolder();

}  // namespace pixmerge
