#!/usr/bin/env bash
# Composes 100 RGBA PNGs of 512 x 512 at scattered offsets onto a 1920 x 1080 canvas and writes
# a PNG with vextal2-render, ImageMagick and libvips over the same files, the three in turn in
# every round, and prints each tool's median wall time and peak memory (/usr/bin/time) with the
# ratios. Two sets of pictures: smooth colour gradients, and the same with photographic grain
# (which packs worse and takes every tool longer to decode).
#
#   bench/bench_render.sh [RUNS [STYLE ...]]     5 runs, smooth and grain by default
#   BUILD=dir bench/bench_render.sh              another build tree than build/
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${BUILD:-$root/build}"
runs="${1:-5}"
[ $# -gt 0 ] && shift
styles=("$@")
[ ${#styles[@]} -eq 0 ] && styles=(smooth grain)
for tool in /usr/bin/time /usr/bin/convert /usr/bin/compare vips bc \
  "$build/vextal2-render" "$build/bench_render"; do
  command -v "$tool" >/dev/null ||
    { echo "missing: $tool (scripts/install-deps, scripts/build)" >&2; exit 1; }
done

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
tools=(vextal2-render imagemagick vips)
median() { sort -g | awk '{a[NR] = $1} END {print a[int((NR + 1) / 2)]}'; }
q() { printf '%q ' "$@"; }
ratio() { echo "scale=2; $1 / $2" | bc -l; }

bench() {
  local style="$1" scene="$work/$1"
  "$build/bench_render" --make-scene "$scene" "$style" >/dev/null 2>&1
  cd "$scene"

  # The same placement for every tool, from the scene: "file x y" per line, bottom first.
  local files=() pages=() xs="" ys="" modes="" f x y
  while read -r f x y; do
    files+=("$f")
    pages+=(-page "$(printf '%+d%+d' "$x" "$y")" "$f")
    xs+="$x " ys+="$y " modes+="2 "
  done <offsets.txt
  local -A cmd
  cmd[vextal2-render]="$(q "$build/vextal2-render" --canvas 1920x1080 scene.kvt \
    "$work/vextal2-render.png")"
  cmd[imagemagick]="$(q /usr/bin/convert -size 1920x1080 xc:none "${pages[@]}" \
    -background none -layers flatten "$work/imagemagick.png")"
  cmd[vips]="$(q vips composite "base.png ${files[*]}" "$work/vips.png" "$modes" \
    --x "$xs" --y "$ys")"

  echo "== $style: 100 RGBA PNGs of 512 x 512 ($(du -sh . | cut -f1) of files), $runs runs"
  local t i
  for t in "${tools[@]}"; do
    : >"$work/$t.times"
    eval "${cmd[$t]}" >/dev/null 2>&1 # warm-up, and the output compared below
  done
  for ((i = 0; i < runs; i++)); do
    for t in "${tools[@]}"; do
      eval "$(q /usr/bin/time -f '%e %M' -a -o "$work/$t.times") ${cmd[$t]}" >/dev/null 2>&1
    done
  done

  local -A wall rss
  printf '%-16s %8s %10s %12s\n' tool "wall s" "peak MiB" "PNG bytes"
  for t in "${tools[@]}"; do
    wall[$t]="$(cut -d' ' -f1 "$work/$t.times" | median)"
    rss[$t]="$(cut -d' ' -f2 "$work/$t.times" | median)"
    printf '%-16s %8s %10.1f %12s\n' "$t" "${wall[$t]}" "$(echo "${rss[$t]} / 1024" | bc -l)" \
      "$(stat -c %s "$work/$t.png")"
  done
  echo "vextal2-render is $(ratio "${wall[imagemagick]}" "${wall[vextal2-render]}") times as fast" \
    "as ImageMagick and $(ratio "${wall[vips]}" "${wall[vextal2-render]}") times as fast as libvips;"
  echo "its peak memory is $(ratio "${rss[vextal2-render]}" "${rss[imagemagick]}") of ImageMagick's" \
    "and $(ratio "${rss[vextal2-render]}" "${rss[vips]}") of libvips's"
  # The outputs agree up to rounding of translucent pixels.
  for t in imagemagick vips; do
    echo "pixels differing by more than 1% from $t: $(/usr/bin/compare -metric AE -fuzz 1% \
      "$work/vextal2-render.png" "$work/$t.png" null: 2>&1 || true)"
  done
  cd "$work"
  rm -rf "$scene"
}

for style in "${styles[@]}"; do
  bench "$style"
done
