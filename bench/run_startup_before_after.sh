#!/bin/bash
# Start-up of the sample and the tutorial with two builds side by side: process start to the first presented frame,
# offscreen, each launch a fresh process, rounds alternating the order so drifting machine load hits both alike.
# For a change that must not slow the start: BEFORE is the build without it, AFTER the build with it. A second table
# gives the processor time of the whole run (bench/startup_cpu_once.sh), steadier than the wall clock on a busy
# machine.
#   [CPUS=0,1] [PAIRS=10] bench/run_startup_before_after.sh BEFORE_TARN AFTER_TARN
# See bench/compare.sh for the settings and the table.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
PAIRS=${PAIRS:-10}
NEEDS_PEER_PROGRAM=0
source "$here/compare.sh" # first: it may start the script again pinned to CPUS
before=$(realpath "${1:?the tarn executable before}")
after=$(realpath "${2:?the tarn executable after}")
work=$(mktemp -d /tmp/tarn-before-after-XXXXXX)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/run"
chmod 700 "$work/run"
printf '1 stamp\n2 quit\n' > "$work/steps.txt"
for game in sample tutorial; do
  # A user folder of each side's own, so that neither start finds the other's saves, and a runtime folder of its
  # own, so another tarn running on the machine does not hold the single-instance lock.
  side() {
    mkdir -p "$work/$2-$game"
    echo "env HOME=$work/$2-$game XDG_DATA_HOME=$work/$2-$game XDG_RUNTIME_DIR=$work/run" \
      "TARN_TEST_SCRIPT=$work/steps.txt $here/$3 $1 $here/../games/$game"
  }
  measure "$(side "$before" before startup_once.sh)" "$(side "$after" after startup_once.sh)"
  header before after
  row "$game start-up to first frame" 0 1
  measure "$(side "$before" before startup_cpu_once.sh)" "$(side "$after" after startup_cpu_once.sh)"
  header before after
  row "$game processor time to quit" 0 1
done
