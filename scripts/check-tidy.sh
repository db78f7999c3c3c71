#!/usr/bin/env bash
# Fails when clang-tidy (the checks of .clang-tidy) finds anything in the Qt-free
# libraries and tools, compiled as the build folder's compile_commands.json says.
# With --all it checks every source file of the build, tests and the Qt parts too
# (several times slower: each file parses the Qt headers).
#   scripts/check-tidy.sh [--all] [BUILD_FOLDER]     (default build/)
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
all=false
[[ "${1:-}" == "--all" ]] && { all=true; shift; }
build=${1:-$top/build}
if [ ! -f "$build/compile_commands.json" ]; then
  echo "check-tidy: no $build/compile_commands.json; build first (scripts/build.sh)" >&2
  exit 1
fi

cd "$top"
if $all; then
  # Every file the build compiles, but not the ones it generates (moc).
  mapfile -t files < <(python3 -c '
import json, os, sys
top, build = sys.argv[1], os.path.realpath(sys.argv[2])
for entry in json.load(open(os.path.join(build, "compile_commands.json"))):
    path = os.path.realpath(os.path.join(entry["directory"], entry["file"]))
    if path.startswith(top + "/") and not path.startswith(build + "/"):
        print(os.path.relpath(path, top))' "$top" "$build" | sort -u)
else
  mapfile -t files < <(python3 scripts/check-layers.py --list-qt-free)
fi
# clang-tidy counts the warnings it hid in system headers; those counts are dropped.
set +e
printf '%s\0' "${files[@]}" | xargs -0 -n 1 -P "$(nproc)" clang-tidy-14 --quiet -p "$build" 2>&1 |
  grep -v -E '^[0-9]+ warnings? (and [0-9]+ errors? )?generated\.$'
tidy=${PIPESTATUS[1]}
set -e
[ "$tidy" -eq 0 ] || { echo "check-tidy: clang-tidy found the problems above" >&2; exit 1; }
