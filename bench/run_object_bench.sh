#!/bin/bash
# Runs the object namespace benchmark on all cores and on two (taskset -c 0,1).
#   bench/run_object_bench.sh BUILD_DIR [rounds]
set -euo pipefail
build=${1:?build directory}
rounds=${2:-15}
echo "all cores:"
"$build/bench/object_bench" "$rounds"
echo "taskset -c 0,1:"
taskset -c 0,1 "$build/bench/object_bench" "$rounds"
