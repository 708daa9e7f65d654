#!/bin/bash
# Runs the Lua benchmarks (the call boundary, the object namespace and the per-frame handler call), on all cores or,
# with CPUS set, pinned to those cores (taskset) as bench/compare.sh does.
#   [CPUS=0,1] bench/run_lua_bench.sh BUILD_DIR [rounds]
set -euo pipefail
build=${1:?build directory}
rounds=${2:-15}
pin=()
[ -n "${CPUS:-}" ] && pin=(taskset -c "$CPUS")
echo "# $(date -u +%FT%TZ) cpus=${CPUS:-all} rounds=$rounds"
for bench in lua_bench object_bench handler_call_bench; do
  echo "$bench:"
  "${pin[@]}" "$build/bench/$bench" "$rounds"
done
