#!/bin/bash
# Runs the text benchmark and the peer's text benchmark side by side, alternating, RUNS times each, and
# prints the median of the per-run medians with the ratio tarn / peer for both modes.
#   bench/run_text_vs_peer.sh BUILD_DIR      (needs `love` and the peer scripts beside the repository)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=${1:?build directory}
peer=${PEER:-$here/../../shared/peers/love-bench/text}
RUNS=${RUNS:-3}
export SDL_VIDEODRIVER=${SDL_VIDEODRIVER:-offscreen} SDL_AUDIODRIVER=dummy ALSOFT_DRIVERS=null
med() { sort -n | awk '{v[NR]=$1} END {print (NR%2) ? v[(NR+1)/2] : (v[NR/2]+v[NR/2+1])/2}'; }
printf "%-30s %10s %10s %8s\n" mode tarn_ms peer_ms ratio
for pair in "cached text" "layout printf"; do
  set -- $pair
  ours=() theirs=()
  for _ in $(seq "$RUNS"); do
    ours+=("$("$build/bench/text_bench" "$1" | sed -n 's/.*median_ms=\([0-9.]*\).*/\1/p')")
    theirs+=("$(love "$peer" "$2" 2>/dev/null | sed -n 's/.*median_ms=\([0-9.]*\).*/\1/p')")
  done
  a=$(printf "%s\n" "${ours[@]}" | med); b=$(printf "%s\n" "${theirs[@]}" | med)
  printf "%-30s %10.3f %10.3f %8.3f\n" "$1 (peer: love text $2)" "$a" "$b" "$(awk -v a="$a" -v b="$b" 'BEGIN {print a / b}')"
done
