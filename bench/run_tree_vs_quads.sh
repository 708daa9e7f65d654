#!/bin/bash
# The sprite benchmark through an object tree (image boxes turned and faded by their animators, updated and
# drawn by the tree) against the same rotating quads by direct render calls, side by side: a table row per N
# with both medians (min–max), the pairwise ratio tree / direct and peak resident memory.
#   [CPUS=0,1] [PAIRS=7] bench/run_tree_vs_quads.sh BUILD_DIR [N...]      (settings: bench/compare.sh)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/compare.sh" # first: it may start the script again pinned to CPUS
build=$(cd "${1:?build directory}" && pwd)
shift
counts=("${@:-1000 5000}")
echo "| case | cores | tree ms | direct ms | tree / direct | tree peak RSS MB | direct peak RSS MB |"
echo "|---|---|---|---|---|---|---|"
for n in ${counts[*]}; do
  compare "sprites N=$n" "$build/bench/render_bench tree $n" "$build/bench/render_bench quads $n"
done
