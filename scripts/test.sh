#!/usr/bin/env bash
# Installs what is missing, checks the source layout and the floors, builds (warnings are
# errors), runs clang-tidy over the Qt-free code and the whole test suite; then builds the
# Qt-free libraries again with AddressSanitizer and UndefinedBehaviorSanitizer and runs
# their tests there. Exits non-zero on any failure.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
bash "$top/scripts/install-deps.sh"
bash "$top/scripts/check-format.sh"
python3 "$top/scripts/check-layers.py"

bash "$top/scripts/build.sh" "$top/build"
bash "$top/scripts/check-tidy.sh" "$top/build"
ctest --test-dir "$top/build" --output-on-failure --timeout 300 -j "$(nproc)"

cmake -S "$top" -B "$top/build-sanitize" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  -DPIXMERGE_SANITIZE=ON -DPIXMERGE_QT_FREE_ONLY=ON -DPIXMERGE_BENCHMARKS=OFF >/dev/null
cmake --build "$top/build-sanitize" --parallel "$(nproc)"
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir "$top/build-sanitize" --output-on-failure --timeout 900 -j "$(nproc)"

# The install, the desktop files and the Debian package of the Release build.
bash "$top/scripts/check-install.sh" "$top/build"
