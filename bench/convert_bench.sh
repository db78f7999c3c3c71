#!/usr/bin/env bash
# Converting 24 photos of 12 megapixels (JPEG) to PNG, TIFF (uncompressed and LZW) and BMP in one run:
# `pixmerge convert` on every core, libvips (one `vips copy` per file, as many at once as there are cores)
# and ImageMagick's mogrify (its own threads). Prints each tool's median time of three and the ratio of the
# others' times to pixmerge's (above 1: pixmerge is faster), then the single-core time of `pixmerge convert
# -j 1`, the converter window's run of the same files (when it is built), and the PNG files' sizes beside
# libpng's defaults (level 6, adaptive filters, written by vips).
#
#     bash bench/convert_bench.sh [BUILD_FOLDER]
set -euo pipefail

build=${1:-build}
pixmerge=$(realpath "$build/cli/pixmerge")
cores=$(nproc)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/in"

# The photos: the sample landscape with Gaussian grain of varied strength and seed, every other one upright.
echo "Making 24 photos of 4000 x 3000 ..." >&2
"$pixmerge" sample "$work/sample.bmp" 4000 3000 >/dev/null
vips copy "$work/sample.bmp" "$work/sample.v"
for i in $(seq 1 24); do
    vips gaussnoise "$work/grain.v" 4000 3000 --sigma $((i % 8 + 1)) --mean 0 --seed "$i"
    vips add "$work/sample.v" "$work/grain.v" "$work/grainy.v"
    vips cast "$work/grainy.v" "$work/photo.v" uchar
    if ((i % 2)); then vips rot "$work/photo.v" "$work/in/photo$i.jpg[Q=90]" d90
    else vips copy "$work/photo.v" "$work/in/photo$i.jpg[Q=90]"; fi
done
rm "$work"/*.v
names=$(cd "$work/in" && ls | sed 's/\.jpg$//')

# Milliseconds of the command, run in a fresh output folder.
timed() {
    rm -rf "$work/out" && mkdir "$work/out"
    local start=$(date +%s%N)
    "$@" >/dev/null 2>&1
    echo $((($(date +%s%N) - start) / 1000000))
}

# The median of three runs of the command.
median() {
    printf '%s\n' "$(timed "$@")" "$(timed "$@")" "$(timed "$@")" | sort -n | sed -n 2p
}

vips_all() {  # EXTENSION[OPTIONS]
    echo "$names" | xargs -P "$cores" -I{} vips copy "$work/in/{}.jpg" "$work/out/{}.$1"
}

# One target format: pixmerge's, vips's and mogrify's options (split at spaces).
row() {
    local p v m
    # shellcheck disable=SC2086
    p=$(median "$pixmerge" convert "$work"/in/*.jpg --out "$work/out" $2)
    v=$(median vips_all "$3")
    # shellcheck disable=SC2086
    m=$(median /usr/bin/mogrify -path "$work/out" $4 "$work"/in/*.jpg)
    printf '%-10s %7s ms %7s ms %7s ms %14.2f %14.2f\n' "$1" "$p" "$v" "$m" "$(bc -l <<<"$v / $p")" \
        "$(bc -l <<<"$m / $p")"
    eval "$5=$p"
}

echo "$cores cores; median of 3 runs of all 24 files"
printf '%-10s %10s %10s %10s %14s %14s\n' format pixmerge vips magick vips/pixmerge magick/pixmerge
row PNG "--to png" png "-format png" png
row TIFF "--to tif" tif "-format tif -compress None" tiff
row "TIFF LZW" "--to tif --tiff-compression LZW" "tif[compression=lzw]" "-format tif -compress LZW" lzw
row BMP "--to bmp" bmp "-format bmp" bmp

single=$(median "$pixmerge" convert "$work"/in/*.jpg --out "$work/out" --to png -j 1)
printf '\npixmerge -j 1 to PNG: %s ms, %.2f times the time on %s cores\n' "$single" \
    "$(bc -l <<<"$single / $png")" "$cores"
# The window's run of the same files (on every core, off the user-interface thread), when it is built.
window_bench=$(realpath "$build/bench/converter_run_bench" 2>/dev/null || true)
if [[ -x $window_bench ]]; then
    rm -rf "$work/out" && mkdir "$work/out"
    window=$(XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" "$window_bench" "$work/in" "$work/out")
    printf "The converter window's run to PNG: %s ms, %.2f times pixmerge convert on %s cores\n" "$window" \
        "$(bc -l <<<"$window / $png")" "$cores"
fi
# BMP writing is hardly more than the decoding: the rest of the PNG time is its encoding.
printf 'PNG encoding: %.0f%% of the PNG conversion\n' "$(bc -l <<<"100 * ($png - $bmp) / $png")"

rm -rf "$work/out" && mkdir "$work/out"
"$pixmerge" convert "$work"/in/*.jpg --out "$work/out" --to png >/dev/null
ours=$(cat "$work"/out/*.png | wc -c)
vips_all "png[compression=6,filter=all]"
reference=$(cat "$work"/out/*.png | wc -c)
printf 'PNG bytes: pixmerge %s, libpng defaults %s (%+.1f%%)\n' "$ours" "$reference" \
    "$(bc -l <<<"100 * ($ours - $reference) / $reference")"
