#!/bin/bash
# The GL backend's switches measured with the sprite benchmark: the default on this machine's renderer (on a
# software rasteriser: the stream rewritten at offset 0 and early submissions) against each switch turned the
# other way, side by side and alternating. The "peer" columns are the variants, in the order of PEER_NAMES.
#   [CPUS=0,1] [PAIRS=7] bench/run_gl_switches.sh BUILD_DIR [N...]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/compare.sh" # first: it may start the script again pinned to CPUS
build=$(cd "${1:?build directory}" && pwd)
shift
counts=("${@:-1000 5000 20000}")
bench="$build/bench/render_bench"
PEER_NAMES=("early submissions off" "ring of unsynchronised maps" "ring, early submissions off")
header
for n in ${counts[*]}; do
  compare "sprites N=$n" "$bench $n" "env TARN_GL_EARLY_SUBMIT=off $bench $n" "env TARN_GL_STREAM=ring $bench $n" \
    "env TARN_GL_STREAM=ring TARN_GL_EARLY_SUBMIT=off $bench $n"
done
