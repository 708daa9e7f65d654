#!/bin/bash
# Plays a 1280 x 720 and a 640 x 360 Theora clip (10 s, 25 fps, moving content, made here with libtheora's
# encoder) at their own pace, drawn 1:1 in a 1024 x 768 window with the frame loop capped at 60 frames a second,
# side by side with the peer's video benchmark in its cpu and idle modes on the same clips. Prints, per clip, the
# process CPU time during playback minus that of an idle run of the same program (% of one core, i.e. CPU seconds
# per second of video), tarn / peer round by round, and the peak RSS of the playing runs; then tarn's frames
# never shown (dropped) per run.
#   [CPUS=0,1] [PAIRS=7] bench/run_video_vs_peer.sh BUILD_DIR
# Needs the peer program `love` (installed by hand; scripts/setup does not) and its benchmark scripts beside the
# repository (PEER=... to point elsewhere). See bench/compare.sh for the settings.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/compare.sh" # first: it may start the script again pinned to CPUS
build=$(cd "${1:?build directory}" && pwd)
peer=$(peer_dir video)
work=$(mktemp -d /tmp/tarn-video-play-XXXXXX)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/video"
# The peer reports its CPU share as cpu_pct_one_core; this makes it the median the table reads.
as_median="sed -E 's/ median_ms=[0-9.]+//; s/cpu_pct_one_core=/median_ms=/'"

# net_cell I J: "median (min–max)" of side I minus side J, round by round.
net() {
  local r
  for ((r = 0; r < PAIRS; r++)); do awk -v a="${MS[$1, $r]}" -v b="${MS[$2, $r]}" 'BEGIN {print a - b}'; done
}

echo "| clip | cores | tarn CPU % | peer CPU % | tarn / peer | tarn peak RSS MB | peer peak RSS MB | peak RSS tarn / peer |"
echo "|---|---|---|---|---|---|---|---|"
for size in 1280x720 640x360; do
  "$build/video/ogv_make_clip" "${size%x*}" "${size#*x}" 10 25 "$work/video/clip-$size.ogv"
  measure "$build/bench/video_play_bench $work clip-$size cpu" "$build/bench/video_play_bench $work clip-$size idle" \
    "sh -c \"love $peer $work/video/clip-$size.ogv cpu | $as_median\"" \
    "sh -c \"love $peer $work/video/clip-$size.ogv idle | $as_median\""
  ours=$(net 0 1 | stats)
  theirs=$(net 2 3 | stats)
  ratio=$(paste <(net 0 1) <(net 2 3) | awk '{print $1 / $2}' | stats | awk '{printf "%.3f (%.3f–%.3f)", $1, $2, $3}')
  ourRss=$(for ((r = 0; r < PAIRS; r++)); do echo "${RSS[0, $r]}"; done | stats)
  theirRss=$(for ((r = 0; r < PAIRS; r++)); do echo "${RSS[2, $r]}"; done | stats)
  rssRatio=$(paste <(for ((r = 0; r < PAIRS; r++)); do echo "${RSS[0, $r]}"; done) \
    <(for ((r = 0; r < PAIRS; r++)); do echo "${RSS[2, $r]}"; done) | awk '{print $1 / $2}' | stats |
    awk '{printf "%.3f (%.3f–%.3f)", $1, $2, $3}')
  echo "| $size | ${CPUS:-all} | $(ms_cell "$ours") | $(ms_cell "$theirs") | $ratio |" \
    "$(awk '{printf "%.1f", $1 / 1024}' <<< "$ourRss") | $(awk '{printf "%.1f", $1 / 1024}' <<< "$theirRss") |" \
    "$rssRatio |" | tee -a "$LOG"
  echo "  tarn dropped frames $size: $(grep "name=tarn_video_cpu" "$LOG" | tail -"$PAIRS" |
    sed -n 's/.*dropped=\([0-9]*\).*/\1/p' | tr '\n' ' ')" | tee -a "$LOG"
done
