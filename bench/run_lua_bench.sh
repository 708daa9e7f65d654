#!/bin/bash
# Runs the Lua benchmarks (the call boundary, the object namespace and the per-frame handler call) on all cores and on two (taskset -c 0,1).
#   bench/run_lua_bench.sh BUILD_DIR [rounds]
set -euo pipefail
build=${1:?build directory}
rounds=${2:-15}
for bench in lua_bench object_bench handler_call_bench; do
  echo "$bench, all cores:"
  "$build/bench/$bench" "$rounds"
  echo "$bench, taskset -c 0,1:"
  taskset -c 0,1 "$build/bench/$bench" "$rounds"
done
