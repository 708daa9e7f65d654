#!/bin/bash
# Runs the render benchmark and the peer's sprite benchmark side by side for every N and prints a table
# row each: medians with min–max of both sides, the pairwise ratio tarn / peer, and peak resident memory.
#   [CPUS=0,1] [PAIRS=7] bench/run_render_vs_peer.sh BUILD_DIR [N...]
# Needs the peer program `love` (installed by hand; scripts/setup does not) and its benchmark scripts
# beside the repository (PEER=... names their folder elsewhere). See bench/compare.sh for the settings.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/compare.sh" # first: it may start the script again pinned to CPUS
build=$(cd "${1:?build directory}" && pwd)
shift
counts=("${@:-1000 5000 20000}")
peer=$(peer_dir sprites)
header
for n in ${counts[*]}; do
  compare "sprites N=$n" "$build/bench/render_bench $n" "love $peer $n draw"
done
