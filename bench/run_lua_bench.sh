#!/bin/bash
# Runs the Lua call benchmark on all cores and on two (taskset -c 0,1).
#   bench/run_lua_bench.sh BUILD_DIR [rounds]
set -euo pipefail
build=${1:?build directory}
rounds=${2:-15}
echo "all cores:"
"$build/bench/lua_bench" "$rounds"
echo "taskset -c 0,1:"
taskset -c 0,1 "$build/bench/lua_bench" "$rounds"
