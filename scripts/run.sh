#!/usr/bin/env bash
# Installs what is missing, builds in Release and starts QEV Pixmerge. On a
# machine without a display it starts the program on a virtual one (Xvfb) and
# says so; the pixmerge command-line tool is built beside it.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
bash "$top/scripts/install-deps.sh"
bash "$top/scripts/build.sh" "$top/build"

program="$top/build/app/qev-pixmerge"
echo "Also built: $top/build/cli/pixmerge (try --help)"
if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  exec "$program" "$@"
fi
echo "No display here: starting QEV Pixmerge on a virtual X display (Xvfb); close it with Ctrl+C."
exec xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" "$program" "$@"
