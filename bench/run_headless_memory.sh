#!/bin/bash
# Peak resident memory of a headless run (SDL_VIDEODRIVER=offscreen) of the sample game on its particle scene, the
# lake shore, after 300 and after 3,000 frames, each a fresh process driven by a test script; the later peak should
# stay within 1.15 times the earlier. Then the bare driver's figures from bench/headless_swap_growth, with each
# way of ending a frame: what a swap alone leaves behind under the offscreen driver, and what the device's fence
# keeps level: after each present with a flush, as on a GPU, or every fourth without, as on a software rasteriser.
#   bench/run_headless_memory.sh BUILD_DIR [GAME_DIR]
# BUILD_DIR holds game/tarn and bench/headless_swap_growth (a build with TARN_BENCH=ON).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:?build directory}" && pwd)
game=$(cd "${2:-$here/../games/sample}" && pwd)
for program in "$build/game/tarn" "$build/bench/headless_swap_growth"; do
  [ -x "$program" ] || { echo "run_headless_memory: $program is not built" >&2; exit 1; }
done
work=$(mktemp -d /tmp/tarn-headless-memory-XXXXXX)
trap 'rm -rf "$work"' EXIT
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy

declare -A peak
for frames in 300 3000; do
  # Escape leaves the landing page for the shore, whose sparkles run until the quit.
  printf '4 key 27\n%d quit\n' "$frames" > "$work/steps.txt"
  # A user folder of its own, so no earlier run's profile changes the start, and a runtime folder of its own, so
  # another tarn running on the machine does not hold the single-instance lock.
  rm -rf "$work/home" "$work/run"
  mkdir -p "$work/home" "$work/run"
  chmod 700 "$work/run"
  if ! HOME=$work/home XDG_DATA_HOME=$work/home XDG_RUNTIME_DIR=$work/run TARN_TEST_SCRIPT=$work/steps.txt \
    /usr/bin/time -f '%M' -o "$work/peak" "$build/game/tarn" "$game" > "$work/log" 2>&1; then
    echo "run_headless_memory: the $frames-frame run failed:" >&2
    tail -20 "$work/log" >&2
    exit 1
  fi
  peak[$frames]=$(tail -1 "$work/peak")
done
awk -v a="${peak[300]}" -v b="${peak[3000]}" 'BEGIN {
  printf "BENCH name=headless_sample peak_300_kb=%d peak_3000_kb=%d ratio=%.2f (target 1.15 or less)\n", a, b, b / a }'

for mode in swap flush fence seldom; do
  "$build/bench/headless_swap_growth" "$mode"
done
