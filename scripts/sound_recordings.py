#!/usr/bin/env python3
"""Judges recordings of a sound server's monitor (raw signed 16-bit little-endian stereo at 44100 Hz) and
screenshots of a clip, for scripts/sound-games.

  sound_recordings.py audible REC [FROM_S]     exit 0 when a 10 ms window from FROM_S on is louder than -54 dBFS;
                                                prints the first such time and the loudest window
  sound_recordings.py gaps REC                 prints the silent gaps (runs of 10 ms windows below -72 dBFS) between
                                                the first and the last loud window, as "gaps N longest_ms"
  sound_recordings.py frames REF_DIR SHOTS...  matches each PNG to the nearest of the reference PNGs (sorted by
                                                name, one a clip frame in order) and prints the indices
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


def audible(path, since=0.0):
    levels = windows(path)
    first = next((i for i, level in enumerate(levels) if i / 100.0 >= since and level > LOUD), None)
    loudest = max(levels[int(since * 100):], default=0.0)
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


def png_pixels(path):
    with open(path, "rb") as f:
        data = f.read()
    pos = 8
    width = height = 0
    chunks = b""
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            width, height, depth, colour = struct.unpack(">IIBB", body[:10])
            channels = {2: 3, 6: 4}[colour]
        elif kind == b"IDAT":
            chunks += body
        pos += 12 + length
    raw = zlib.decompress(chunks)
    stride = width * channels
    rows = []
    previous = bytearray(stride)
    at = 0
    for _ in range(height):
        kind = raw[at]
        line = bytearray(raw[at + 1:at + 1 + stride])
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
    return width, height, channels, rows


def crop(path, box):
    x, y, w, h = box
    width, height, channels, rows = png_pixels(path)
    return bytes(b for row in rows[y:y + h] for b in row[x * channels:(x + w) * channels])


def frames(box, references, shots):
    refs = [crop(p, box) for p in references]
    indices = []
    for shot in shots:
        picture = crop(shot, box)
        best = min(range(len(refs)), key=lambda i: sum(abs(a - b) for a, b in zip(picture[::7], refs[i][::7])))
        indices.append(best)
    print(" ".join(str(i) for i in indices))


if __name__ == "__main__":
    command = sys.argv[1]
    if command == "audible":
        sys.exit(0 if audible(sys.argv[2], float(sys.argv[3]) if len(sys.argv) > 3 else 0.0) else 1)
    if command == "gaps":
        gaps(sys.argv[2])
        sys.exit(0)
    if command == "frames":
        box = tuple(int(v) for v in sys.argv[2].split(","))
        split = sys.argv.index("--")
        frames(box, sys.argv[3:split], sys.argv[split + 1:])
        sys.exit(0)
    sys.exit(__doc__)
