#!/usr/bin/env bash
# The variant export of a character against exporting each variant on its own: one
# `vextal2-render --variants` run against a loop of `vextal2-render` over the variant projects
# (and, where vips is installed, a loop of `vips composite` over the same pictures), for the
# 24-variant set (groups of 2, 3 and 4) and the 240-variant set (and a group of 10). Prints the
# median wall time of each, the ratios, and the peak memory of --variants against one plain
# export (/usr/bin/time); wall times from $EPOCHREALTIME around each process.
#
#   bench/bench_variants.sh [RUNS]          3 runs by default (the loops of 240 run once)
#   BUILD=dir bench/bench_variants.sh       another build tree than build/
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${BUILD:-$root/build}"
runs="${1:-3}"
for tool in /usr/bin/time bc "$build/vextal2-render" "$build/bench_variants"; do
  command -v "$tool" >/dev/null || { echo "missing: $tool" >&2; exit 1; }
done
have_vips=0
command -v vips >/dev/null && have_vips=1
render="$build/vextal2-render"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
median() { sort -g | awk '{a[NR] = $1} END {print a[int((NR + 1) / 2)]}'; }
ratio() { echo "scale=1; $1 / $2" | bc -l; }
# file, command...: appends "wall peak_kb", the wall time from bash's $EPOCHREALTIME (microseconds;
# /usr/bin/time's %e has 10 ms steps), the peak from /usr/bin/time.
timed() {
  local out="$1" t0 t1; shift
  t0=$EPOCHREALTIME
  /usr/bin/time -f '%M' -o "$work/rss" "$@" >/dev/null 2>&1
  t1=$EPOCHREALTIME
  echo "$(echo "${t1/[.,]/.} - ${t0/[.,]/.}" | bc -l) $(cat "$work/rss")" >>"$out"
}

loop_render() {
  local p
  for p in variants/*.kvt; do "$render" "$p" "$work/loop/$(basename "$p" .kvt).png"; done
}
loop_vips() {
  local t files xs ys modes f x y
  for t in variants/*.txt; do
    files="" xs="" ys="" modes=""
    while read -r f x y; do files+="$f " xs+="$x " ys+="$y " modes+="2 "; done <"$t"
    # The first picture (the body, 2048 x 2048 at 0, 0) is the base.
    set -- $files
    local base="$1"; shift
    xs="${xs#* }" ys="${ys#* }" modes="${modes#* }"
    vips composite "$base $*" "$work/loop/$(basename "$t" .txt).png" "$modes" --x "$xs" --y "$ys"
  done
}

bench() {
  local groups="$1" scene="$work/scene$1"
  "$build/bench_variants" --make-scene "$scene" "$groups" >/dev/null 2>&1
  cd "$scene"
  local count loops=$runs
  count=$(ls variants/*.kvt | wc -l)
  [ "$count" -gt 100 ] && loops=1
  echo "== $count variants ($(nproc) processors; loops: $loops run(s), --variants: $runs)"
  : >"$work/var" && : >"$work/plain" && : >"$work/loopr" && : >"$work/loopv"
  rm -rf "$work/loop" && mkdir -p "$work/loop"
  "$render" --variants "$work/out" char.kvt # warm-up
  local i
  for ((i = 0; i < runs; i++)); do
    rm -rf "$work/out"
    timed "$work/var" "$render" --variants "$work/out" char.kvt
    timed "$work/plain" "$render" variants/0001.kvt "$work/plain.png"
  done
  for ((i = 0; i < loops; i++)); do
    timed "$work/loopr" bash -c "$(declare -f loop_render); render=$render work=$work; loop_render"
    [ $have_vips = 1 ] &&
      timed "$work/loopv" bash -c "$(declare -f loop_vips); work=$work; loop_vips"
  done
  local v p lr lv vm pm
  v=$(cut -d' ' -f1 "$work/var" | median | xargs printf '%.3f')
  vm=$(cut -d' ' -f2 "$work/var" | median)
  p=$(cut -d' ' -f1 "$work/plain" | median | xargs printf '%.3f')
  pm=$(cut -d' ' -f2 "$work/plain" | median)
  lr=$(cut -d' ' -f1 "$work/loopr" | median | xargs printf '%.3f')
  echo "--variants:             $v s, peak $((vm / 1024)) MiB ($(ls "$work/out" | wc -l) files)"
  echo "one plain export:       $p s, peak $((pm / 1024)) MiB"
  echo "loop of vextal2-render: $lr s -> --variants is $(ratio "$lr" "$v") times as fast"
  if [ $have_vips = 1 ]; then
    lv=$(cut -d' ' -f1 "$work/loopv" | median | xargs printf '%.3f')
    echo "loop of vips composite: $lv s -> --variants is $(ratio "$lv" "$v") times as fast"
  fi
  echo "peak memory of --variants: $(echo "scale=2; $vm / $pm" | bc -l) of one plain export"
  cd "$work"
  rm -rf "$scene" "$work/out" "$work/loop"
}

bench 3
bench 4
