#!/usr/bin/env bash
# Checks what `cmake --install` and `cpack -G DEB` make of a build (build/ or the folder
# given): installs into a scratch folder, validates the desktop entry and the AppStream
# metadata, runs the installed programs from another folder, checks the window's X11
# class against the desktop entry, and lists the package and runs lintian on it.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$top/build}
id=com.example.QEVPixmerge
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

DESTDIR="$scratch/root" cmake --install "$build" --prefix /usr >/dev/null
usr="$scratch/root/usr"
for file in bin/qev-pixmerge bin/pixmerge share/applications/$id.desktop share/metainfo/$id.metainfo.xml \
  share/icons/hicolor/scalable/apps/$id.svg share/man/man1/pixmerge.1.gz share/man/man1/qev-pixmerge.1.gz \
  share/doc/qev-pixmerge/copyright share/doc/qev-pixmerge/changelog.gz; do
  [ -f "$usr/$file" ] || { echo "not installed: $file" >&2; exit 1; }
done
for size in 16 24 32 48 64 128 256; do
  [ -f "$usr/share/icons/hicolor/${size}x${size}/apps/$id.png" ] || { echo "no ${size}x${size} icon" >&2; exit 1; }
done
desktop-file-validate "$usr/share/applications/$id.desktop"
appstreamcli validate --no-net --explain "$usr/share/metainfo/$id.metainfo.xml" >/dev/null

# Every word of --help that starts an operation or an option is in the manual.
help=$("$usr/bin/pixmerge" --help)
manual=$(zcat "$usr/share/man/man1/pixmerge.1.gz" | sed 's/\\-/-/g')
for word in $(grep -oE '^  (-[-a-z]+|[a-z]+(:|  ))' <<<"$help" | tr -d ' :'); do
  grep -qF -- "$word" <<<"$manual" || { echo "pixmerge.1 lacks $word" >&2; exit 1; }
done

# The installed programs need nothing from the source or build folders.
mkdir "$scratch/elsewhere"
(cd "$scratch/elsewhere" && "$usr/bin/pixmerge" sample lake.png 64 48 && [ -s lake.png ])
# The window program runs until it is stopped; a start that fails ends it sooner.
status=0
(cd "$scratch/elsewhere" && HOME="$scratch/home" QT_QPA_PLATFORM=offscreen \
  timeout -s TERM 5 "$usr/bin/qev-pixmerge" lake.png) || status=$?
[ "$status" -eq 124 ] || { echo "qev-pixmerge ended with status $status before it was stopped" >&2; exit 1; }

# Docks match a window to its desktop entry by the X11 class (on Wayland by the app id,
# the desktop entry's name, which Qt takes from QGuiApplication::desktopFileName).
wm_class=$(sed -n 's/^StartupWMClass=//p' "$usr/share/applications/$id.desktop")
[ -n "$wm_class" ] || { echo "the desktop entry has no StartupWMClass" >&2; exit 1; }
(cd "$scratch/elsewhere" && HOME="$scratch/home" xvfb-run -a sh -c '
  "$1" & program=$!
  timeout 20 xdotool search --sync --class "^$2\$" >/dev/null; found=$?
  kill "$program"; exit "$found"' sh "$usr/bin/qev-pixmerge" "$wm_class") ||
  { echo "no window of X11 class \"$wm_class\" (the desktop entry's StartupWMClass)" >&2; exit 1; }

(cd "$build" && cpack -G DEB >/dev/null)
package=$(ls -t "$build"/qev-pixmerge_*.deb | head -n 1)
dpkg-deb -I "$package" | grep -E '^ (Package|Version|Depends|Recommends):'
dpkg-deb -c "$package" | awk '{print $6}'
changelog_version=$(zcat "$usr/share/doc/qev-pixmerge/changelog.gz" | dpkg-parsechangelog -l - -S Version)
[ "$changelog_version" = "$(dpkg-deb -f "$package" Version)" ] ||
  { echo "packaging/changelog's version $changelog_version is not the package's" >&2; exit 1; }
# Debian's own package checks: any error or warning fails (information is shown).
lintian --display-info --fail-on error,warning "$package"
