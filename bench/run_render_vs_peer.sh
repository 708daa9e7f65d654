#!/bin/bash
# Runs the render benchmark and the peer's sprite benchmark side by side, alternating, RUNS times each,
# and prints the median of the per-run medians with the ratio tarn / peer for every N.
#   bench/run_render_vs_peer.sh BUILD_DIR [N...]     (needs `love` and the peer scripts beside the repository)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=${1:?build directory}; shift
counts=("${@:-1000 5000 20000}")
peer=${PEER:-$here/../../shared/peers/love-bench/sprites}
RUNS=${RUNS:-3}
export SDL_VIDEODRIVER=${SDL_VIDEODRIVER:-offscreen} SDL_AUDIODRIVER=dummy ALSOFT_DRIVERS=null
med() { sort -n | awk '{v[NR]=$1} END {print (NR%2) ? v[(NR+1)/2] : (v[NR/2]+v[NR/2+1])/2}'; }
printf "%-7s %12s %12s %8s\n" N tarn_ms peer_ms ratio
for n in ${counts[*]}; do
  ours=() theirs=()
  for _ in $(seq "$RUNS"); do
    ours+=("$("$build/bench/render_bench" "$n" | sed -n 's/.*median_ms=\([0-9.]*\).*/\1/p')")
    theirs+=("$(love "$peer" "$n" draw 2>/dev/null | sed -n 's/.*median_ms=\([0-9.]*\).*/\1/p')")
  done
  a=$(printf "%s\n" "${ours[@]}" | med); b=$(printf "%s\n" "${theirs[@]}" | med)
  printf "%-7s %12.3f %12.3f %8.3f\n" "$n" "$a" "$b" "$(awk -v a="$a" -v b="$b" 'BEGIN {print a / b}')"
done
