#!/usr/bin/env python3
"""Judges recordings of a sound server's monitor (raw signed 16-bit little-endian stereo at 44100 Hz), for
scripts/sound-games and bench/run_sound_underruns.sh.

  sound_recordings.py audible REC [FROM_S [UNTIL_S]]
                                               exit 0 when a 10 ms window from FROM_S on (and before UNTIL_S) is
                                                louder than -54 dBFS; prints the first such time and the loudest window
  sound_recordings.py gaps REC                 prints the silent gaps (runs of 10 ms windows below -72 dBFS) between
                                                the first and the last loud window, as "gaps N longest_ms"
  sound_recordings.py dropouts REC            prints the runs of at least 2 ms of digital silence from half a
                                                second after the first sound to the last, as "dropouts N longest_ms": of a steady tone,
                                                each is sound the server had none of
  sound_recordings.py same X,Y,W,H PNG...      exit 0 when the screenshots show the same pixels in the box; prints
                                                each one's mean difference from the first there
"""
import array
import struct
import sys
import zlib

RATE = 44100
WINDOW = RATE // 100
LOUD = 65.0  # RMS, about -54 dBFS
QUIET = 8.0  # about -72 dBFS


def windows(path):
    data = array.array("h")
    with open(path, "rb") as f:
        raw = f.read()
        data.frombytes(raw[:len(raw) // 2 * 2])
    if sys.byteorder != "little":
        data.byteswap()
    step = WINDOW * 2
    out = []
    for start in range(0, len(data) - step + 1, step):
        chunk = data[start:start + step]
        out.append((sum(v * v for v in chunk) / len(chunk)) ** 0.5)
    return out


def audible(path, since=0.0, until=float("inf")):
    levels = windows(path)
    first = next((i for i, level in enumerate(levels) if since <= i / 100.0 < until and level > LOUD), None)
    loudest = max(levels[int(since * 100):int(min(until, len(levels) / 100.0) * 100)], default=0.0)
    print("windows %d first_loud %s loudest_rms %.1f" % (len(levels), "none" if first is None else "%.2f s" % (first / 100.0), loudest))
    return first is not None


def gaps(path):
    levels = windows(path)
    loud = [i for i, level in enumerate(levels) if level > LOUD]
    count = longest = run = 0
    if loud:
        for level in levels[loud[0]:loud[-1] + 1]:
            if level < QUIET:
                run += 1
            else:
                if run:
                    count += 1
                    longest = max(longest, run)
                run = 0
    print("gaps %d longest_ms %d" % (count, longest * 10))
    return count


def dropouts(path):
    data = array.array("h")
    with open(path, "rb") as f:
        raw = f.read()
        data.frombytes(raw[:len(raw) // 4 * 4])
    frames = len(data) // 2
    sounding = [i for i in range(frames) if data[2 * i] or data[2 * i + 1]]
    count = longest = run = 0
    if sounding:
        # The first half second is the stream's start, where a server may wait for its first buffers.
        for i in range(sounding[0] + RATE // 2, sounding[-1] + 1):
            if data[2 * i] == 0 and data[2 * i + 1] == 0:
                run += 1
            else:
                if run >= RATE // 500:
                    count += 1
                    longest = max(longest, run)
                run = 0
    print("dropouts %d longest_ms %d" % (count, longest * 1000 // RATE))
    return count


def png_rows(path):
    """The rows of an 8-bit RGB or RGBA PNG, unfiltered, and its bytes per pixel."""
    with open(path, "rb") as f:
        data = f.read()
    pos, idat, channels, width, height = 8, b"", 3, 0, 0
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            width, height, _, colour = struct.unpack(">IIBB", body[:10])
            channels = {2: 3, 6: 4}[colour]
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    raw = zlib.decompress(idat)
    stride = width * channels
    rows, previous, at = [], bytearray(stride), 0
    for _ in range(height):
        kind, line = raw[at], bytearray(raw[at + 1:at + 1 + stride])
        at += 1 + stride
        for i in range(stride):
            left = line[i - channels] if i >= channels else 0
            up = previous[i]
            corner = previous[i - channels] if i >= channels else 0
            if kind == 1:
                line[i] = (line[i] + left) & 255
            elif kind == 2:
                line[i] = (line[i] + up) & 255
            elif kind == 3:
                line[i] = (line[i] + (left + up) // 2) & 255
            elif kind == 4:
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                line[i] = (line[i] + (left if pa <= pb and pa <= pc else up if pb <= pc else corner)) & 255
        rows.append(bytes(line))
        previous = line
    return rows, channels


def same(box, paths):
    x, y, w, h = box
    crops = []
    for path in paths:
        rows, channels = png_rows(path)
        crops.append(bytes(b for row in rows[y:y + h] for b in row[x * channels:(x + w) * channels]))
    differences = [sum(abs(a - b) for a, b in zip(crop, crops[0])) / len(crops[0]) for crop in crops]
    print("mean differences from the first: " + " ".join("%.2f" % d for d in differences))
    return max(differences) < 0.5


if __name__ == "__main__":
    command = sys.argv[1]
    if command == "audible":
        bounds = [float(v) for v in sys.argv[3:5]]
        sys.exit(0 if audible(sys.argv[2], *bounds) else 1)
    if command == "gaps":
        gaps(sys.argv[2])
        sys.exit(0)
    if command == "same":
        sys.exit(0 if same(tuple(int(v) for v in sys.argv[2].split(",")), sys.argv[3:]) else 1)
    if command == "dropouts":
        dropouts(sys.argv[2])
        sys.exit(0)
    sys.exit(__doc__)
