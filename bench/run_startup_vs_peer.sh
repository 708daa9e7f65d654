#!/bin/bash
# Start-up time side by side with the peer: process start to the first presented frame of a minimal game
# (settings, a "ui" chapter with one root object, one chapter with one scene showing one 1024 x 768 picture),
# offscreen, against the peer's empty game and the bare driver's floor (bench/startup_floor). Every launch is a
# fresh process; rounds alternate the order.
#   [CPUS=0,1] [PAIRS=10] bench/run_startup_vs_peer.sh BUILD_DIR
# See bench/compare.sh for the settings and the table.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
PAIRS=${PAIRS:-10}
source "$here/compare.sh" # first: it may start the script again pinned to CPUS
build=$(cd "${1:?build directory}" && pwd)
peer=$(peer_dir startup)
game=$(mktemp -d /tmp/tarn-startup-XXXXXX)
trap 'rm -rf "$game"' EXIT
mkdir -p "$game/cfg" "$game/data/ui" "$game/data/chapters/room/scenes" "$game/home" "$game/run"
chmod 700 "$game/run"
printf 'title: Start-up\nwidth: 1024\nheight: 768\nfullscreen: 0\nscene: room.hall\n' > "$game/cfg/tarn.cfg"
printf '<Dataset>\n  <Object type="ImageBox" name="frame" rect="0,0,1024,768"/>\n</Dataset>\n' > "$game/data/ui/ui.dts"
printf '<Dataset>\n  <Texture filename="hall"/>\n</Dataset>\n' > "$game/data/chapters/room/room.datadef"
printf -- '-- The one scene: its picture is the image named after it.\n' > "$game/data/chapters/room/scenes/hall.scene"
python3 - "$game/data/chapters/room/hall.png" << 'PY'
import struct, sys, zlib
w, h = 1024, 768
rows = b"".join(b"\0" + b"".join(bytes((x * 255 // w, y * 255 // h, 128)) for x in range(w)) for y in range(h))
def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 2, 0, 0, 0))
png += chunk(b"IDAT", zlib.compress(rows, 6)) + chunk(b"IEND", b"")
open(sys.argv[1], "wb").write(png)
PY
printf '1 stamp\n2 quit\n' > "$game/steps.txt"
# The user folder in the game's own temporary home, so no earlier run's saves change the start, and a runtime
# folder of its own, so another tarn running on the machine does not hold the single-instance lock.
tarn="env HOME=$game/home XDG_DATA_HOME=$game/home XDG_RUNTIME_DIR=$game/run TARN_TEST_SCRIPT=$game/steps.txt $here/startup_once.sh $build/game/tarn $game"
floor="$here/startup_once.sh $build/bench/startup_floor"
# All alternate in one run; the floor (a bare program: window, GL context, one cleared frame, one pixel read back)
# shows how much of either side's time the window and the driver alone take; the last side is tarn with the C
# library's heap defaults (TARN_HEAP=system), the switch of host::sys::tuneHeap.
measure "$tarn" "$here/startup_once.sh love $peer" "$floor" "env TARN_HEAP=system $tarn"
header
row "start-up to first frame" 0 1
header floor peer
row "bare window + GL context + one frame" 2 1
header tarn floor
row "start-up to first frame" 0 2
header "tarn" "tarn TARN_HEAP=system"
row "start-up to first frame" 0 3
