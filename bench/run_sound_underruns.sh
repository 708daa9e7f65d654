#!/usr/bin/env bash
# Counts the dropouts of the shore's music as a sound server hears it, with the CPU loaded by twice as many busy
# workers as there are cores (stress-ng; LOAD=0 without), for the sample played by each given game binary and for a
# plain client (pacat with the given latency) as the control. The music is a steady tone here (the sample's copy
# gets one in place of its theme, whose notes have quiet moments of their own), so every run of 2 ms of digital
# silence between the first and the last sound is a dropout (scripts/sound_recordings.py). Each plays 20 s into a
# PulseAudio server of its own with a null sink, recorded from its monitor. Prints one line per player, with its
# server's underruns and, for a game, whether its output grew its buffer (KEEP=folder keeps the games' logs).
#   bench/run_sound_underruns.sh CONTROL_LATENCY_MS GAME_BINARY...
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
latency=$1
shift
for tool in pulseaudio pactl parec pacat stress-ng sox python3; do
  command -v "$tool" >/dev/null || { echo "$tool is missing" >&2; exit 1; }
done
work=$(mktemp -d)
pids=()
cleanup() {
  local i
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do kill "${pids[i]}" 2>/dev/null || true; done
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do wait "${pids[i]}" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT
mkdir -p "$work/home" "$work/run/pulse"
chmod 700 "$work/run" "$work/run/pulse"
export HOME=$work/home XDG_DATA_HOME=$work/home/data XDG_RUNTIME_DIR=$work/run PULSE_RUNTIME_PATH=$work/run/pulse
export PULSE_SERVER=unix:$work/run/pulse/native SDL_AUDIODRIVER=pulseaudio SDL_VIDEODRIVER=offscreen
unset DISPLAY
pulseaudio --daemonize=no --exit-idle-time=-1 --system=no --disallow-exit -n --use-pid-file=no -vv \
  --load="module-null-sink sink_name=tarn rate=44100 channels=2" \
  --load="module-native-protocol-unix auth-anonymous=1 socket=$work/run/pulse/native" >"$work/server.log" 2>&1 &
pids+=($!)
for _ in $(seq 1 200); do pactl info >/dev/null 2>&1 && break; sleep 0.1; done
cp -RL "$root/games/sample" "$work/sample"
sox -n -r 11025 -c 1 -b 16 "$work/sample/data/chapters/lake/audio/music/lake_theme.wav" synth 4 sine 441 vol 0.5
sox -n -r 44100 -c 2 -b 16 "$work/theme.wav" synth 24 sine 441 vol 0.4

# LOAD=0 measures without the load, to see the music's own quiet moments.
if [ "${LOAD:-1}" = 1 ]; then
  stress-ng --cpu $(($(nproc) * 2)) --timeout 600 >/dev/null 2>&1 &
  pids+=($!)
fi
sleep 1

measure() {
  local name=$1
  shift
  local before
  before=$(grep -c -i underrun "$work/server.log" || true)
  parec -d tarn.monitor --format=s16le --rate=44100 --channels=2 --raw >"$work/$(basename "$name").raw" &
  local recorder=$!
  "$@"
  kill "$recorder"
  wait "$recorder" 2>/dev/null || true
  local grown=""
  if [ -f "$work/game.log" ]; then
    grown=", $(grep -o 'asks for [0-9]* frames' "$work/game.log" || echo 'buffer not grown')"
    [ -z "${KEEP:-}" ] || cp "$work/game.log" "$KEEP/$(basename "$name")-$(date +%s).log"
    rm -f "$work/game.log"
  fi
  printf '%-28s %s, server underruns %d%s\n' "$name" "$(python3 "$root/scripts/sound_recordings.py" dropouts "$work/$(basename "$name").raw")" \
    $(($(grep -c -i underrun "$work/server.log" || true) - before)) "$grown"
}
control() { timeout 22 pacat --latency-msec="$latency" "$work/theme.wav" || true; }
game() {
  rm -rf "$work/home/data"
  printf '4 key 27\n150 hold %s/a\n151 hold %s/b\n152 quit\n' "$work" "$work" >"$work/steps"
  rm -f "$work/a" "$work/b"
  (cd "$work" && TARN_TEST_SCRIPT=steps timeout 60 "$1" sample >"$work/game.log" 2>&1) &
  local player=$!
  sleep 11
  touch "$work/a"
  sleep 10
  touch "$work/b"
  wait "$player" || true
}
measure "control ${latency} ms" control
for binary in "$@"; do
  measure "$binary" game "$binary"
done
