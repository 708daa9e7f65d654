#!/bin/bash
# The GL device's frames before and after a change to how presents are bounded, side by side: the particle frame
# (particles_bench N) and, unless SPRITES=0, the sprite frame by direct render calls and through an object tree
# (render_bench [tree] SPRITES) of two builds, under SDL's offscreen driver (an EGL pbuffer, whose swap bounds
# nothing) and in a window of an X server without a GPU (Xvfb, whose swap does); a table row each with both medians
# (min–max), the pairwise ratio after / before and peak resident memory.
#   [CPUS=0,1] [PAIRS=7] [DRIVERS="offscreen x11"] [SPRITES=5000] \
#     bench/run_frame_throttle.sh BEFORE_BUILD AFTER_BUILD [N]                    (settings: bench/compare.sh)
# Installs Debian's xvfb when Xvfb is missing (a benchmark-only dependency, never one of scripts/setup).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
NEEDS_PEER_PROGRAM=0
source "$here/compare.sh" # first: it may start the script again pinned to CPUS
before=$(cd "${1:?build directory before}" && pwd)
after=$(cd "${2:?build directory after}" && pwd)
n=${3:-10000}
drivers=${DRIVERS:-offscreen x11}
sprites=${SPRITES:-5000}
display=
if [[ " $drivers " == *" x11 "* ]]; then
  if ! command -v Xvfb > /dev/null; then
    echo "# installing xvfb" >&2
    if [ "$(id -u)" = 0 ]; then apt-get install -y --no-install-recommends xvfb > /dev/null; else
      sudo apt-get install -y --no-install-recommends xvfb > /dev/null; fi
  fi
  # A display number nobody holds.
  display=99
  while [ -e "/tmp/.X11-unix/X$display" ] || [ -e "/tmp/.X$display-lock" ]; do display=$((display + 1)); done
  Xvfb ":$display" -screen 0 1280x1024x24 -nolisten tcp > /dev/null 2>&1 &
  xvfb=$!
  trap 'kill "$xvfb" 2> /dev/null || true' EXIT
  for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X$display" ] && break; sleep 0.1; done
  [ -e "/tmp/.X11-unix/X$display" ] || { echo "Xvfb did not start on :$display" >&2; exit 1; }
fi

header after before
for driver in $drivers; do
  run="env SDL_VIDEODRIVER=$driver${display:+ DISPLAY=:$display}"
  compare "$driver: particles N=$n" "$run $after/bench/particles_bench $n" "$run $before/bench/particles_bench $n"
  [ "$sprites" = 0 ] && continue
  compare "$driver: sprites N=$sprites" "$run $after/bench/render_bench $sprites" \
    "$run $before/bench/render_bench $sprites"
  compare "$driver: sprites tree N=$sprites" "$run $after/bench/render_bench tree $sprites" \
    "$run $before/bench/render_bench tree $sprites"
done
