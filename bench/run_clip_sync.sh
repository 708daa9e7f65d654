#!/usr/bin/env bash
# How far the island clip's picture runs ahead of its own sound on its first pass, as a player sees and hears it: a
# PulseAudio server of its own (a null sink recorded from its monitor, every chunk stamped: bench/sound_stamps.py),
# an X server (Xvfb, the game on SDL's x11 driver) whose screen is grabbed where the clip shows, every grab stamped,
# from before the click that opens the island (bench/clip_sync.py, which also finds the offset), for each given game
# binary, runs alternating between them. The clip starts as the island opens; the note that greets the player pauses
# it early in its first pass, picture and sound, for about half a second: the offset is taken after that pause,
# between the frames that follow it and the clip's own bell at media time 1 s (later passes start with a chime a
# script plays, which this does not measure). The music is switched off in the profile first, so the clip's bells
# are heard alone; the frames keep real time (TARN_TEST_CLIP_CLOCK=real), as a player's do. Each line gives the
# machine's load (uptime); the last lines give each binary's median and range. KEEP=folder keeps the last run's
# logs, grabs and recordings.
#   bench/run_clip_sync.sh RUNS GAME_BINARY...
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
runs=$1
shift
for tool in pulseaudio pactl parec Xvfb python3; do
  command -v "$tool" >/dev/null || { echo "$tool is missing" >&2; exit 1; }
done
stamps="python3 $root/bench/sound_stamps.py"
sync="python3 $root/bench/clip_sync.py"
work=$(mktemp -d)
pids=()
cleanup() {
  local i
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do kill "${pids[i]}" 2>/dev/null || true; done
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do wait "${pids[i]}" 2>/dev/null || true; done
  if [ -n "${KEEP:-}" ]; then mkdir -p "$KEEP" && cp "$work"/*.log "$work"/*.raw* "$work"/*.grabs "$KEEP"/ 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT
mkdir -p "$work/home" "$work/run/pulse"
chmod 700 "$work/run" "$work/run/pulse"
export HOME=$work/home XDG_DATA_HOME=$work/home/data XDG_RUNTIME_DIR=$work/run PULSE_RUNTIME_PATH=$work/run/pulse
export PULSE_SERVER=unix:$work/run/pulse/native SDL_AUDIODRIVER=pulseaudio
pulseaudio --daemonize=no --exit-idle-time=-1 --system=no --disallow-exit -n --use-pid-file=no \
  --load="module-null-sink sink_name=tarn rate=44100 channels=2" \
  --load="module-native-protocol-unix auth-anonymous=1 socket=$work/run/pulse/native" >"$work/server.log" 2>&1 &
pids+=($!)
for _ in $(seq 1 200); do pactl info >/dev/null 2>&1 && break; sleep 0.1; done
# A display nobody holds, the game's size, so that its window sits at the corner.
display=99
while [ -e "/tmp/.X11-unix/X$display" ] || [ -e "/tmp/.X$display-lock" ]; do display=$((display + 1)); done
Xvfb ":$display" -screen 0 800x600x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
pids+=($!)
for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X$display" ] && break; sleep 0.1; done
[ -e "/tmp/.X11-unix/X$display" ] || { echo "Xvfb did not start on :$display" >&2; exit 1; }
export DISPLAY=:$display SDL_VIDEODRIVER=x11
cp -RL "$root/games/sample" "$work/sample"

# The music off in the sample's profile, as the clip's bells are heard alone.
printf '4 key 27\n16 click 745 30\n22 click 402 232\n28 click 570 170\n34 quit\n' >"$work/music-off.steps"
(cd "$work" && TARN_TEST_SCRIPT=music-off.steps timeout -k 5 120 "$1" sample >music-off.log 2>&1) || true
grep -q "Music off" "$work/music-off.log" || { echo "the options did not switch the music off" >&2; exit 1; }
cp -R "$XDG_DATA_HOME" "$work/profile"

# The island reached (the shore's things found and the key used on the boat, step 64, which opens it and starts the
# clip), its note closed at step 90; by step 400 the clip's first pass is long over.
printf '4 key 27\n16 click 482 462\n22 click 135 377\n28 click 626 126\n40 click 125 555\n46 press 55 555\n48 release 55 555\n58 click 118 555\n64 click 418 398\n90 click 400 415\n400 quit\n' \
  >"$work/island.steps"
# <binary>: the milliseconds the picture runs ahead of the sound, and how they were found
measure() {
  rm -rf "$XDG_DATA_HOME"
  cp -R "$work/profile" "$XDG_DATA_HOME"
  rm -f "$work/island.grabs"
  $stamps record tarn.monitor "$work/island.raw" &
  local recorder=$!
  # The grabs start with the game, long before the click that opens the island, so that the whole first pass is seen.
  $sync grab 620 60 60 "$work/island.grabs" &
  local grabber=$!
  (cd "$work" && TARN_TEST_CLIP_CLOCK=real TARN_TEST_SCRIPT=island.steps timeout -k 5 120 "$1" sample >island.log 2>&1) || true
  kill "$grabber"
  wait "$grabber" 2>/dev/null || true
  kill "$recorder"
  wait "$recorder" 2>/dev/null || true
  $sync offset "$work/island.grabs" "$work/island.raw" || true
}

: >"$work/results"
for run in $(seq 1 "$runs"); do
  for binary in "$@"; do
    load=$(uptime | sed 's/.*load average: //')
    got=$(measure "$binary")
    printf '%s run %d: picture ahead %s ms; load %s\n' "$binary" "$run" "$got" "$load"
    printf '%s %s\n' "$binary" "${got%% *}" >>"$work/results"
  done
done
python3 - "$work/results" <<'PY'
import statistics, sys
rows = {}
for line in open(sys.argv[1]):
    binary, value = line.split()
    rows.setdefault(binary, []).append(value)
for binary, values in rows.items():
    got = sorted(float(v) for v in values if v != "none")
    if got:
        print("%s: picture ahead median %.0f ms (%.0f to %.0f, %d of %d runs)" % (
            binary, statistics.median(got), got[0], got[-1], len(got), len(values)))
    else:
        print("%s: not measured" % binary)
PY
