#!/usr/bin/env bash
# Builds the file readers' fuzz targets with clang's libFuzzer (AddressSanitizer and
# UndefinedBehaviorSanitizer on) and runs each for a while, starting from the
# third-party pictures of its format and the fault files kept in tests/fuzz/crashes.
#   scripts/fuzz.sh [SECONDS_PER_TARGET] [TARGET...]     (default 300 s, every target)
# A finding is written to build-fuzz/findings/<target>/ and stops that target.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-300}
shift || true
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(bmp_fuzz jpeg_fuzz pcx_fuzz png_fuzz tga_fuzz tiff_fuzz eps_header_fuzz tiff_preview_fuzz)
testdata=${PIXMERGE_TESTDATA:-$top/../shared/testdata}

CC=clang CXX=clang++ cmake -S "$top" -B "$top/build-fuzz" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DPIXMERGE_FUZZ=ON -DPIXMERGE_BENCHMARKS=OFF >/dev/null
cmake --build "$top/build-fuzz" --target "${targets[@]}"

for target in "${targets[@]}"; do
  corpus="$top/build-fuzz/corpus/$target"
  findings="$top/build-fuzz/findings/$target"
  mkdir -p "$corpus" "$findings"
  seeds=()
  [ -d "$testdata" ] && seeds+=("$testdata")
  [ -d "$top/tests/fuzz/crashes" ] && seeds+=("$top/tests/fuzz/crashes")
  # Seeds: the pictures whose extension belongs to the target's format.
  # (the TIFF preview target starts from the EPS files, some of which carry a preview).
  case $target in
    eps_* | tiff_preview_*) pattern='*.eps' ;; tiff_*) pattern='*.tif*' ;; jpeg_*) pattern='*.jp*g' ;;
    png_*) pattern='*.png' ;; tga_*) pattern='*.tga' ;; pcx_*) pattern='*.pcx' ;; *) pattern='*.bmp' ;;
  esac
  if [ ${#seeds[@]} -gt 0 ]; then find "${seeds[@]}" -iname "$pattern" -exec cp -n {} "$corpus/" \; ; fi
  echo "== $target for $seconds s"
  (cd "$findings" && "$top/build-fuzz/tests/fuzz/$target" -max_total_time="$seconds" -timeout=10 \
     -rss_limit_mb=2048 -max_len=262144 -print_final_stats=1 "$corpus")
done
