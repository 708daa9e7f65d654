#!/bin/bash
# Runs the text benchmark and the peer's text benchmark side by side and prints a table row per case:
# medians with min–max of both sides, the pairwise ratio tarn / peer, and peak resident memory. Text laid
# out every frame is compared with the peer's printf both malloc-tuned (the bar) and untuned.
#   [CPUS=0,1] [PAIRS=7] bench/run_text_vs_peer.sh BUILD_DIR [bbox] [cached] [layout]
# bbox compares the bounding boxes of the drawn text on both sides (same glyph size: they agree within a
# few pixels) from a read-back of tarn's frame and a screenshot of the peer's.
# Needs the peer program `love` (installed by hand; scripts/setup does not) and its benchmark scripts
# beside the repository (PEER=... names their folder elsewhere). See bench/compare.sh for the settings.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/compare.sh" # first: it may start the script again pinned to CPUS
build=$(cd "${1:?build directory}" && pwd)
shift
modes=("${@:-bbox cached layout}")
peer=$(peer_dir text)
for mode in ${modes[*]}; do
  case $mode in
  bbox)
    shot=$(mktemp --suffix=.png)
    BENCH_SHOT=$shot love "$peer" text > /dev/null 2>&1
    echo "text block, tarn: $("$build/bench/text_bench" bbox | grep '^BBOX')" | tee -a "$LOG"
    echo "text block, peer: $("$build/bench/text_bench" bbox "$shot" | grep '^BBOX')" | tee -a "$LOG"
    rm -f "$shot"
    continue
    ;;
  esac
  [ -n "${headed:-}" ] || { header; headed=1; }
  case $mode in
  cached) compare "cached text" "$build/bench/text_bench cached" "love $peer text" ;;
  layout)
    PEER_NAMES=("printf malloc-tuned" "printf untuned")
    compare "text laid out every frame" "$build/bench/text_bench layout" "$MALLOC_TUNED love $peer printf" \
      "love $peer printf"
    PEER_NAMES=()
    ;;
  *) echo "unknown mode: $mode" >&2; exit 2 ;;
  esac
done
