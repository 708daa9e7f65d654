#!/bin/bash
# Glyph memory of one large font showing many characters (bench/glyph_memory_bench), on all cores or, with CPUS
# set, pinned to those cores (taskset) as bench/compare.sh does.
#   [CPUS=0,1] bench/run_glyph_memory.sh BUILD_DIR [rounds] [characters]   (defaults 5 and 1000)
set -euo pipefail
build=${1:?build directory}
rounds=${2:-5}
characters=${3:-1000}
export SDL_VIDEODRIVER=${SDL_VIDEODRIVER:-offscreen}
pin=()
[ -n "${CPUS:-}" ] && pin=(taskset -c "$CPUS")
echo "# $(date -u +%FT%TZ) cpus=${CPUS:-all} rounds=$rounds"
"${pin[@]}" "$build/bench/glyph_memory_bench" "$rounds" "$characters"
