#!/bin/bash
# One launch of a game driven by a test script, as bench/startup_once.sh, printing the processor time the process
# took (user and system, all its threads) as the BENCH line's median_ms: on a machine busy with other work that
# varies far less than the wall clock.
#   bench/startup_cpu_once.sh COMMAND...
set -euo pipefail
times=$(mktemp)
trap 'rm -f "$times"' EXIT
/usr/bin/time -f '%U %S' -o "$times" "$@" > /dev/null 2>&1
awk '{ printf "BENCH name=startup_cpu median_ms=%.3f\n", ($1 + $2) * 1000 }' "$times"
