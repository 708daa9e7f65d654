#!/bin/bash
# One launch of a game that prints the wall clock of its first presented frame ("FRAME_EPOCH_S <s>" from tarn's
# test script step "stamp", "FIRST_FRAME_EPOCH_S <s>" from the peer's start-up game); prints the BENCH line
# bench/compare.sh reads: median_ms = process start to first frame, process_ms = the whole process lifetime.
#   bench/startup_once.sh COMMAND...
set -euo pipefail
start=$EPOCHREALTIME
out=$("$@" 2> /dev/null)
end=$EPOCHREALTIME
first=$(sed -n 's/^\(FIRST_\)\{0,1\}FRAME_EPOCH_S //p' <<< "$out" | head -1)
[ -n "$first" ] || { echo "no first-frame time from: $*" >&2; exit 1; }
awk -v s="$start" -v f="$first" -v e="$end" \
  'BEGIN { printf "BENCH name=startup median_ms=%.3f process_ms=%.3f\n", (f - s) * 1000, (e - s) * 1000 }'
