#!/bin/bash
# Decoding every frame of a 1280 x 720 and a 640 x 360 Theora clip (10 s, 25 fps, moving content, made here with
# libtheora's encoder) into RGBA through the clip API, side by side with the bare libtheora decode of the same
# file (the peer's reference decoder, no colour conversion): the physical limit for this decoder.
#   [CPUS=0,1] [PAIRS=7] [PASSES=2] bench/run_video_decode.sh BUILD_DIR
# The table's times are per-frame medians; frames per second are their inverse, so tarn / ref <= 1 / 0.85 meets
# the bar. Memory per clip, after the table: the frame ring, the growth once loaded (ring and set-up) and the whole
# growth after decoding (ring, the decoder's own pictures, the Ogg buffers). The peak RSS columns are not
# comparable: the reference decoder holds the file twice (its copy and the Ogg buffer).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
NEEDS_PEER_PROGRAM=0
source "$here/compare.sh" # first: it may start the script again pinned to CPUS
build=$(cd "${1:?build directory}" && pwd)
PASSES=${PASSES:-2}
ref=$(peer_root)/ref/refdecode.c
[ -f "$ref" ] || { echo "no $ref" >&2; exit 2; }
work=$(mktemp -d /tmp/tarn-video-decode-XXXXXX)
trap 'rm -rf "$work"' EXIT
# shellcheck disable=SC2046
cc -O2 -o "$work/refdecode" "$ref" $(pkg-config --cflags --libs libpng libjpeg theoradec ogg)
for size in 1280x720 640x360; do
  "$build/video/ogv_make_clip" "${size%x*}" "${size#*x}" 10 25 "$work/clip-$size.ogv"
done
header tarn "bare libtheora"
for size in 1280x720 640x360; do
  clip=$work/clip-$size.ogv
  compare "decode $size to RGBA" "$build/bench/video_decode_bench $clip $PASSES" "$work/refdecode theora $PASSES $clip"
  grep '^BENCH name=tarn_video_decode' "$LOG" | tail -1 | sed 's/.*\(ring_mb=.*\) peak.*/  memory '"$size"': \1/'
done
