#!/bin/bash
# Runs the dataset load benchmark on all cores and on two (taskset -c 0,1).
#   bench/run_dataset_load_bench.sh BUILD_DIR [rounds]
set -euo pipefail
build=${1:?build directory}
rounds=${2:-15}
export SDL_VIDEODRIVER=${SDL_VIDEODRIVER:-offscreen}
echo "all cores:"
"$build/bench/dataset_load_bench" "$rounds"
echo "taskset -c 0,1:"
taskset -c 0,1 "$build/bench/dataset_load_bench" "$rounds"
