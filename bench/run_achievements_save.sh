#!/bin/bash
# The achievements store's save after one player's change (bench/achievements_save_bench.cpp) with 10, 100 and 300
# players, two builds side by side: each launch a fresh process, rounds alternating the order so drifting machine
# load hits both alike. BEFORE and AFTER are build folders configured with -DTARN_BENCH=ON.
#   [CPUS=0,1] [PAIRS=7] [ROUNDS=11] bench/run_achievements_save.sh BEFORE_BUILD AFTER_BUILD [players...]
# ROUNDS is the saves each process times (a save of the build before takes a second at 300 players).
# See bench/compare.sh for the settings and the table.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
NEEDS_PEER_PROGRAM=0
source "$here/compare.sh" # first: it may start the script again pinned to CPUS
before=$(realpath "${1:?the build folder before}")/bench/achievements_save_bench
after=$(realpath "${2:?the build folder after}")/bench/achievements_save_bench
rounds=${ROUNDS:-11}
sizes=("${@:3}")
[ ${#sizes[@]} -gt 0 ] || sizes=(10 100 300)
for players in "${sizes[@]}"; do
  measure "$before $players $rounds" "$after $players $rounds"
  header before after
  row "save() after one change, $players players" 0 1
done
