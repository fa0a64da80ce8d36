#!/usr/bin/env bash
# Composes 100 RGBA PNGs of 512 x 512 at scattered offsets onto a 1920 x 1080 canvas and writes
# a PNG with vextal2-render, ImageMagick and libvips over the same files, the three in turn in
# every round, and prints each tool's median wall time (bash's $EPOCHREALTIME, microseconds) and
# peak memory (/usr/bin/time) with the ratios, and the floor measured in the same rounds: the
# inputs' image data inflated on every processor, the output written, and a process start of
# vextal2-render. Two sets of pictures: smooth colour gradients, and the same with photographic
# grain (which packs worse and takes every tool longer to decode). The set "big" is one 4096 x 4096
# picture at (0, 0) on the canvas against the same picture cut to the canvas's 1,080 rows
# (vextal2-render only).
#
#   bench/bench_render.sh [RUNS [STYLE ...]]     5 runs, smooth and grain by default
#   BUILD=dir bench/bench_render.sh              another build tree than build/
#   TASKSET="taskset -c 0,1" bench/bench_render.sh   every process pinned (all three tools)
#   REST=3 bench/bench_render.sh                 3 s of sleep before every run (rested, not warm)
#   CANVAS=7680x4320 bench/bench_render.sh       another canvas for vextal2-render (only it runs)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${BUILD:-$root/build}"
runs="${1:-5}"
pin="${TASKSET:-}"
rest="${REST:-0}"
canvas="${CANVAS:-1920x1080}"
how="$runs runs${pin:+, $pin}"
[ "$rest" != 0 ] && how+=", $rest s of rest before each"
[ $# -gt 0 ] && shift
styles=("$@")
[ ${#styles[@]} -eq 0 ] && styles=(smooth grain)
for tool in /usr/bin/time /usr/bin/convert /usr/bin/compare vips bc ${pin:+${pin%% *}} \
  "$build/vextal2-render" "$build/bench_render"; do
  command -v "$tool" >/dev/null ||
    { echo "missing: $tool (scripts/install-deps, scripts/build)" >&2; exit 1; }
done

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
median() { sort -g | awk '{a[NR] = $1} END {print a[int((NR + 1) / 2)]}'; }
q() { printf '%q ' "$@"; }
ratio() { echo "scale=2; $1 / $2" | bc -l; }

# One run of the command string $2: "wall-seconds peak-KiB" appended to $work/$1.times. The wall
# time is taken around the whole process, /usr/bin/time and the pinning included (as for every
# tool, and for the process start of the floor).
timed() {
  local t0 t1
  [ "$rest" != 0 ] && sleep "$rest"
  t0=$EPOCHREALTIME
  eval "$pin $(q /usr/bin/time -f '%M' -o "$work/rss") $2" >/dev/null 2>&1
  t1=$EPOCHREALTIME
  echo "$(echo "${t1/[.,]/.} - ${t0/[.,]/.}" | bc -l) $(cat "$work/rss")" >>"$work/$1.times"
}

report() { # tool ...: median wall time and peak memory of each
  local t
  printf '%-16s %9s %10s\n' tool "wall s" "peak MiB"
  for t in "$@"; do
    wall[$t]="$(cut -d' ' -f1 "$work/$t.times" | median)"
    rss[$t]="$(cut -d' ' -f2 "$work/$t.times" | median)"
    printf '%-16s %9.4f %10.1f\n' "$t" "${wall[$t]}" "$(echo "${rss[$t]} / 1024" | bc -l)"
  done
}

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
  local tools=(vextal2-render imagemagick vips)
  [ "$canvas" != 1920x1080 ] && tools=(vextal2-render)
  cmd[vextal2-render]="$(q "$build/vextal2-render" --canvas "$canvas" scene.kvt \
    "$work/vextal2-render.png")"
  cmd[imagemagick]="$(q /usr/bin/convert -size 1920x1080 xc:none "${pages[@]}" \
    -background none -layers flatten "$work/imagemagick.png")"
  cmd[vips]="$(q vips composite "base.png ${files[*]}" "$work/vips.png" "$modes" \
    --x "$xs" --y "$ys")"
  cmd[start]="$(q "$build/vextal2-render" --version)"

  echo "== $style: 100 RGBA PNGs of 512 x 512 ($(du -sh . | cut -f1) of files) on $canvas," \
    "$how; load $(cut -d' ' -f1-3 /proc/loadavg)"
  local t i
  for t in "${tools[@]}" start floor; do
    : >"$work/$t.times"
  done
  : >"$work/floor.ms"
  for t in "${tools[@]}"; do
    eval "${cmd[$t]}" >/dev/null 2>&1 # warm-up, and the output compared below
  done
  for ((i = 0; i < runs; i++)); do
    for t in "${tools[@]}" start; do
      timed "$t" "${cmd[$t]}"
    done
    [ "$rest" != 0 ] && sleep "$rest"
    eval "$pin $(q "$build/bench_render" --floor "$scene" "$work/vextal2-render.png")" \
      2>/dev/null >>"$work/floor.ms"
  done

  local -A wall rss
  report "${tools[@]}" start
  local inflate write floor
  inflate="$(cut -d' ' -f1 "$work/floor.ms" | median)"
  write="$(cut -d' ' -f2 "$work/floor.ms" | median)"
  floor="$(echo "$inflate / 1000 + $write / 1000 + ${wall[start]}" | bc -l)"
  printf 'floor %.4f s: inflating %.1f ms + writing %.1f ms + process start %.1f ms\n' "$floor" \
    "$inflate" "$write" "$(echo "${wall[start]} * 1000" | bc -l)"
  echo "vextal2-render takes $(ratio "${wall[vextal2-render]}" "$floor") of the floor" \
    "($(stat -c %s "$work/vextal2-render.png") bytes)"
  [ ${#tools[@]} -eq 1 ] && { cd "$work"; rm -rf "$scene"; return; }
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

# A picture much taller than the canvas against the same picture cut to the canvas's rows.
big() {
  local scene="$work/big" t i
  "$build/bench_render" --make-big "$scene" >/dev/null 2>&1
  echo "== big: one 4096 x 4096 PNG at (0, 0) on 1920 x 1080 against it cut to 1,080 rows," \
    "$how; load $(cut -d' ' -f1-3 /proc/loadavg)"
  local -A cmd wall rss
  for t in big cut; do
    cmd[$t]="$(q "$build/vextal2-render" --canvas 1920x1080 "$scene/$t.kvt" "$work/$t.png")"
    : >"$work/$t.times"
    eval "${cmd[$t]}" >/dev/null 2>&1
  done
  for ((i = 0; i < runs; i++)); do
    for t in big cut; do
      timed "$t" "${cmd[$t]}"
    done
  done
  report big cut
  echo "big / cut: $(ratio "${wall[big]}" "${wall[cut]}"); outputs $(cmp -s "$work/big.png" \
    "$work/cut.png" && echo equal || echo DIFFER)"
  rm -rf "$scene"
}

for style in "${styles[@]}"; do
  if [ "$style" = big ]; then big; else bench "$style"; fi
done
