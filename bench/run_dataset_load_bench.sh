#!/bin/bash
# Runs the dataset load benchmark at each object count, on all cores or, with CPUS set, pinned to those cores
# (taskset) as bench/compare.sh does.
#   [CPUS=0,1] bench/run_dataset_load_bench.sh BUILD_DIR [rounds] [objects...]   (objects default: 1000 8000)
set -euo pipefail
build=${1:?build directory}
rounds=${2:-15}
sizes=("${@:3}")
[ ${#sizes[@]} -gt 0 ] || sizes=(1000 8000)
export SDL_VIDEODRIVER=${SDL_VIDEODRIVER:-offscreen}
pin=()
[ -n "${CPUS:-}" ] && pin=(taskset -c "$CPUS")
echo "# $(date -u +%FT%TZ) cpus=${CPUS:-all} rounds=$rounds"
for objects in "${sizes[@]}"; do
  "${pin[@]}" "$build/bench/dataset_load_bench" "$rounds" "$objects"
done
