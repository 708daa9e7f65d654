#!/bin/bash
# Sprites drawn through a UI image against the same 1:1 quads by direct render calls, alternating in one run,
# RUNS times each; prints per N the median of the per-run medians with their range, and the ratio image / direct.
#   bench/run_image_vs_quads.sh BUILD_DIR [N...]      (TASKSET="0,1" pins both to those cores)
set -euo pipefail
build=${1:?build directory}; shift
counts=("${@:-1000 5000 20000}")
RUNS=${RUNS:-5}
export SDL_VIDEODRIVER=${SDL_VIDEODRIVER:-offscreen} SDL_AUDIODRIVER=dummy
pin=()
[ -n "${TASKSET:-}" ] && pin=(taskset -c "$TASKSET")
med() { sort -n | awk '{v[NR]=$1} END {print (NR%2) ? v[(NR+1)/2] : (v[NR/2]+v[NR/2+1])/2}'; }
range() { sort -n | awk 'NR==1 {lo=$1} {hi=$1} END {printf "%.1f-%.1f", lo, hi}'; }
one() { "${pin[@]}" "$build/bench/render_bench" "$1" "$2" | sed -n 's/.*median_ms=\([0-9.]*\).*/\1/p'; }
printf "%-7s %10s %13s %10s %13s %7s\n" N direct_ms direct_range image_ms image_range ratio
for n in ${counts[*]}; do
  direct=() image=()
  for _ in $(seq "$RUNS"); do
    direct+=("$(one still "$n")")
    image+=("$(one image "$n")")
  done
  a=$(printf "%s\n" "${direct[@]}" | med); b=$(printf "%s\n" "${image[@]}" | med)
  printf "%-7s %10.3f %13s %10.3f %13s %7.3f\n" "$n" "$a" "$(printf "%s\n" "${direct[@]}" | range)" \
    "$b" "$(printf "%s\n" "${image[@]}" | range)" "$(awk -v a="$a" -v b="$b" 'BEGIN {print b / a}')"
done
