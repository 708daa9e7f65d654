#!/usr/bin/env bash
# How long after a click its sound is heard, on a PulseAudio server of its own (a null sink recorded from its
# monitor, every chunk stamped: bench/sound_stamps.py), for each given game binary, runs alternating between them:
#   chime     the sample's shell found (the music switched off in the profile first), from the frame before the
#             click's to the chime;
#   tutorial  a tap on the tutorial's inventory slot, from the frame before the tap's to the UI's click sound.
# A driven step stamps the frame before the click (FRAME_EPOCH_S, once the frame is really drawn); the click comes
# with the next frame, which is not held to real time, so a player's wait for that frame (a 60 Hz frame at most) is
# left out alike for every binary. Each line gives the machine's load (uptime) and whether the game's output grew its
# buffer; the last lines give each binary's medians and ranges. KEEP=folder keeps the last run's logs and recordings.
#   bench/run_sound_timing.sh RUNS GAME_BINARY...
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
runs=$1
shift
for tool in pulseaudio pactl parec python3; do
  command -v "$tool" >/dev/null || { echo "$tool is missing" >&2; exit 1; }
done
stamps="python3 $root/bench/sound_stamps.py"
work=$(mktemp -d)
pids=()
cleanup() {
  local i
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do kill "${pids[i]}" 2>/dev/null || true; done
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do wait "${pids[i]}" 2>/dev/null || true; done
  if [ -n "${KEEP:-}" ]; then mkdir -p "$KEEP" && cp "$work"/*.log "$work"/*.raw* "$KEEP"/ 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT
mkdir -p "$work/home" "$work/run/pulse"
chmod 700 "$work/run" "$work/run/pulse"
export HOME=$work/home XDG_DATA_HOME=$work/home/data XDG_RUNTIME_DIR=$work/run PULSE_RUNTIME_PATH=$work/run/pulse
export PULSE_SERVER=unix:$work/run/pulse/native SDL_AUDIODRIVER=pulseaudio SDL_VIDEODRIVER=offscreen
unset DISPLAY
pulseaudio --daemonize=no --exit-idle-time=-1 --system=no --disallow-exit -n --use-pid-file=no \
  --load="module-null-sink sink_name=tarn rate=44100 channels=2" \
  --load="module-native-protocol-unix auth-anonymous=1 socket=$work/run/pulse/native" >"$work/server.log" 2>&1 &
pids+=($!)
for _ in $(seq 1 200); do pactl info >/dev/null 2>&1 && break; sleep 0.1; done
cp -RL "$root/games/sample" "$work/sample"
cp -RL "$root/games/tutorial" "$work/tutorial"

# runs a driven game in the background: <binary> <name> <folder> <steps>
start() {
  printf '%b' "$4" >"$work/$2.steps"
  rm -f "$work/go" "$work/done"
  # Every run from the same profile: the music off, nothing found yet.
  rm -rf "$XDG_DATA_HOME"
  cp -R "$work/profile" "$XDG_DATA_HOME"
  (cd "$work" && TARN_TEST_SCRIPT="$2.steps" timeout -k 5 120 "$1" "$3" >"$2.log" 2>&1) &
  player=$!
}
# <binary> <name> <folder> <steps>: the milliseconds from the stamped frame to the first sound after it
measure() {
  $stamps record tarn.monitor "$work/$2.raw" &
  local recorder=$!
  start "$@"
  sleep 6 # the game up and holding before its click
  touch "$work/go"
  # The sound is recorded for two seconds after the stamped frame, however slowly the game came to it.
  for _ in $(seq 1 600); do grep -q '^FRAME_EPOCH_S' "$work/$2.log" && break; sleep 0.1; done
  sleep 2
  touch "$work/done"
  wait "$player" || true
  kill "$recorder"
  wait "$recorder" 2>/dev/null || true
  local at
  at=$(sed -n 's/^FRAME_EPOCH_S //p' "$work/$2.log" | tail -n 1)
  if [ -n "$at" ]; then $stamps onset "$work/$2.raw" "$at" || true; else echo "none"; fi
}

# The music off in the sample's profile, as the chime is heard alone.
printf '4 key 27\n16 click 745 30\n22 click 402 232\n28 click 570 170\n34 quit\n' >"$work/music-off.steps"
(cd "$work" && TARN_TEST_SCRIPT=music-off.steps timeout -k 5 120 "$1" sample >music-off.log 2>&1) || true
grep -q "Music off" "$work/music-off.log" || { echo "the options did not switch the music off" >&2; exit 1; }
cp -R "$XDG_DATA_HOME" "$work/profile"

chime='4 key 27\n14 hold WORK/go\n15 stamp\n16 click 482 462\n40 hold WORK/done\n41 quit\n'
tutorial='12 click 400 350\n42 click 400 415\n70 click 620 510\n102 click 400 415\n120 hold WORK/go\n121 stamp\n122 click 50 560\n140 hold WORK/done\n141 quit\n'
: >"$work/results"
for run in $(seq 1 "$runs"); do
  for binary in "$@"; do
    load=$(uptime | sed 's/.*load average: //')
    c=$(measure "$binary" chime sample "${chime//WORK/$work}")
    grown=$(grep -o 'asks for [0-9]* frames' "$work/chime.log" || echo 'not grown')
    t=$(measure "$binary" tutorial tutorial "${tutorial//WORK/$work}")
    grown="$grown/$(grep -o 'asks for [0-9]* frames' "$work/tutorial.log" || echo 'not grown')"
    printf '%s run %d: chime %s ms, tutorial %s ms; output %s; load %s\n' "$binary" "$run" "$c" "$t" "$grown" "$load"
    printf '%s %s %s\n' "$binary" "$c" "$t" >>"$work/results"
  done
done
python3 - "$work/results" <<'PY'
import statistics, sys
rows = {}
for line in open(sys.argv[1]):
    binary, chime, tutorial = line.split()
    rows.setdefault(binary, []).append((chime, tutorial))
for binary, values in rows.items():
    out = []
    for i, what in enumerate(("chime", "tutorial")):
        got = sorted(float(v[i]) for v in values if v[i] != "none")
        if got:
            out.append("%s median %.0f ms (%.0f to %.0f, %d runs)" % (what, statistics.median(got), got[0], got[-1], len(got)))
        else:
            out.append("%s not heard" % what)
    print("%s: %s" % (binary, "; ".join(out)))
PY
