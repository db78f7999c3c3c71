#!/usr/bin/env bash
# Installs what is missing, builds in Release and starts the program: the
# pixmerge command, on a sample picture it generates.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
bash "$top/scripts/install-deps.sh"
bash "$top/scripts/build.sh" "$top/build"

out=$(mktemp -d "${TMPDIR:-/tmp}/pixmerge.XXXXXX")
pixmerge="$top/build/cli/pixmerge"
"$pixmerge" sample "$out/sample.bmp" 640 480
"$pixmerge" apply "$out/sample.bmp" "$out/result.bmp" resize:1280,960,smooth
echo "The sample picture is $out/sample.bmp; the result is $out/result.bmp"
echo "Try: $pixmerge --help"
