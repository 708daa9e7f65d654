#!/bin/bash
# The sprite benchmark through a UI image against the same 1:1 quads by direct render calls, side by side:
# a table row per N with both medians (min–max), the pairwise ratio image / direct and peak resident memory.
#   [CPUS=0,1] [PAIRS=7] bench/run_image_vs_quads.sh BUILD_DIR [N...]      (settings: bench/compare.sh)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/compare.sh" # first: it may start the script again pinned to CPUS
build=$(cd "${1:?build directory}" && pwd)
shift
counts=("${@:-1000 5000 20000}")
echo "| case | cores | image ms | direct ms | image / direct | image peak RSS MB | direct peak RSS MB |"
echo "|---|---|---|---|---|---|---|"
for n in ${counts[*]}; do
  compare "sprites N=$n" "$build/bench/render_bench image $n" "$build/bench/render_bench still $n"
done
