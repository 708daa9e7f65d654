#!/bin/bash
# Runs dialog_key_growth_bench (a dialog sequence skipped at the longest length allowed, a tenth and a hundredth of
# it, and a formatted key evaluated at 1,000, 10,000 and 100,000 arguments) on all cores, then pinned to CPUS
# (default 0,1) with taskset, as bench/compare.sh pins.
#   [CPUS=0,1] bench/run_dialog_key_growth.sh BUILD_DIR [rounds] [largest dialog N] [largest key N]
set -euo pipefail
build=${1:?build directory}
rounds=${2:-15}
shift $(($# < 2 ? $# : 2))
for cpus in all "${CPUS:-0,1}"; do
  pin=()
  [ "$cpus" != all ] && pin=(taskset -c "$cpus")
  echo "# $(date -u +%FT%TZ) cpus=$cpus rounds=$rounds load=$(cut -d' ' -f1-3 /proc/loadavg)"
  "${pin[@]}" "$build/bench/dialog_key_growth_bench" "$rounds" "$@"
done
