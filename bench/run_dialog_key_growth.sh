#!/bin/bash
# Runs dialog_key_growth_bench (a dialog sequence skipped and a formatted key evaluated at 1,000, 10,000 and 100,000
# items or arguments) on all cores, then pinned to CPUS (default 0,1) with taskset, as bench/compare.sh pins.
#   [CPUS=0,1] bench/run_dialog_key_growth.sh BUILD_DIR [rounds] [largest N]
set -euo pipefail
build=${1:?build directory}
rounds=${2:-15}
largest=${3:-100000}
for cpus in all "${CPUS:-0,1}"; do
  pin=()
  [ "$cpus" != all ] && pin=(taskset -c "$cpus")
  echo "# $(date -u +%FT%TZ) cpus=$cpus rounds=$rounds load=$(cut -d' ' -f1-3 /proc/loadavg)"
  "${pin[@]}" "$build/bench/dialog_key_growth_bench" "$rounds" "$largest"
done
