#!/usr/bin/env python3
"""Grabs a clip's picture off an X display with every grab stamped, and finds how far the picture runs ahead of the
clip's sound, for bench/run_clip_sync.sh.

  clip_sync.py grab X Y SECONDS OUT       grabs the 160 x 120 pixels at X, Y of the root window ($DISPLAY) as often
                                          as it can for SECONDS; OUT gets each grab's epoch seconds before and after
                                          it and every fourth pixel of every fourth row
  clip_sync.py offset GRABS RECORDING     prints the milliseconds the picture runs ahead of the sound on the clip's
                                          first pass (negative: behind), and how it was found

The picture: each grab is matched to the nearest of the sample clip's 50 frames (made again by the sample's own
generator, scripts/make-sample-video), and each frame's first grab of the first pass gives the moment it came on
screen (half-way from the grab before); less the frame's media time (40 ms a frame), the median of these is the
moment the picture's media time 0 was shown. The sound: the clip's sound rings a bell at media time 0 and 1 s, each
struck sharply; the pair of sharp rises one second apart in the recording (bench/sound_stamps.py's, the
earliest-arriving chunk setting its clock) nearest the picture's origin gives the moment its media time 0 was heard.
"""
import ctypes
import os
import re
import statistics
import struct
import subprocess
import sys
import tempfile
import time

import sound_stamps

WIDTH, HEIGHT, FRAMES, FRAME_SECONDS = 160, 120, 50, 0.04
STEP = 4  # every fourth pixel of every fourth row
SAMPLES = (WIDTH // STEP) * (HEIGHT // STEP) * 3
RECORD = struct.Struct("dd%ds" % SAMPLES)
RATE = sound_stamps.RATE
ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


class XImage(ctypes.Structure):
    _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int),
                ("format", ctypes.c_int), ("data", ctypes.c_void_p), ("byte_order", ctypes.c_int),
                ("bitmap_unit", ctypes.c_int), ("bitmap_bit_order", ctypes.c_int), ("bitmap_pad", ctypes.c_int),
                ("depth", ctypes.c_int), ("bytes_per_line", ctypes.c_int), ("bits_per_pixel", ctypes.c_int)]


def grab(x, y, seconds, out):
    x11 = ctypes.CDLL("libX11.so.6")
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XDefaultRootWindow.restype = ctypes.c_ulong
    x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
    x11.XGetImage.restype = ctypes.POINTER(XImage)
    x11.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_uint,
                              ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
    x11.XDestroyImage.argtypes = [ctypes.POINTER(XImage)]
    display = x11.XOpenDisplay(None)
    if not display:
        sys.exit("clip_sync: no X display")
    root = x11.XDefaultRootWindow(display)
    end = time.time() + seconds
    with open(out, "wb") as f:
        while time.time() < end:
            before = time.time()
            image = x11.XGetImage(display, root, x, y, WIDTH, HEIGHT, 0xFFFFFFFF, 2)  # ZPixmap
            after = time.time()
            if not image:
                sys.exit("clip_sync: the grab failed")
            line = image.contents.bytes_per_line
            raw = ctypes.string_at(image.contents.data, line * HEIGHT)
            x11.XDestroyImage(image)
            picked = bytearray()
            for row in range(0, HEIGHT, STEP):
                # 32-bit pixels, blue first: picked as red, green, blue
                for i in range(row * line, row * line + WIDTH * 4, STEP * 4):
                    picked += bytes((raw[i + 2], raw[i + 1], raw[i]))
            f.write(RECORD.pack(before, after, bytes(picked)))
            time.sleep(0.002)


def clip_frames():
    """The sample clip's frames before coding, every fourth pixel of every fourth row, from its own generator."""
    script = open(os.path.join(ROOT, "scripts", "make-sample-video")).read()
    pictures = re.search(r"<<'PY'\n(.*?)\nPY\n", script, re.S).group(1)
    with tempfile.TemporaryDirectory() as folder:
        path = os.path.join(folder, "pictures")
        subprocess.run([sys.executable, "-", path], input=pictures.encode(), check=True)
        raw = open(path, "rb").read()
    frames = []
    size = WIDTH * HEIGHT * 3
    for k in range(FRAMES):
        frame = raw[k * size:(k + 1) * size]
        picked = bytearray()
        for row in range(0, HEIGHT, STEP):
            line = frame[row * WIDTH * 3:(row + 1) * WIDTH * 3]
            for col in range(0, WIDTH, STEP):
                picked += line[col * 3:col * 3 + 3]
        frames.append(bytes(picked))
    return frames


def nearest(picture, frames, cache):
    if picture not in cache:
        distances = sorted((sum((a - b) * (a - b) for a, b in zip(picture, frame)), k) for k, frame in enumerate(frames))
        cache[picture] = (distances[0][1], distances[0][0] / len(picture), distances[1][0] / len(picture))
    return cache[picture]


def picture_origin(grabs_path):
    frames = clip_frames()
    data = open(grabs_path, "rb").read()
    grabs = [RECORD.unpack_from(data, i) for i in range(0, len(data) - RECORD.size + 1, RECORD.size)]
    cache = {}
    shown = []  # (grab's middle time, frame, its distance, the next best's)
    for before, after, picture in grabs:
        k, best, second = nearest(picture, frames, cache)
        shown.append(((before + after) / 2, k, best, second))
    # The first pass: from the last grab of frame 0 before frame 1 first shows, up to frame 49.
    start = next((i for i in range(1, len(shown)) if shown[i][1] == 1 and shown[i - 1][1] == 0), None)
    if start is None:
        return None, "no frame 1 after frame 0 in %d grabs" % len(shown)
    firsts = {}
    for i in range(start, len(shown)):
        k = shown[i][1]
        if k < shown[i - 1][1]:
            break  # looped
        if k not in firsts and shown[i - 1][1] == k - 1:
            firsts[k] = (shown[i - 1][0] + shown[i][0]) / 2.0
    gaps = [shown[i][0] - shown[i - 1][0] for i in range(start, min(len(shown), start + 300))]
    origins = [at - k * FRAME_SECONDS for k, at in firsts.items()]
    worst = max(s[2] for s in shown[start:start + 200])
    closest = min(s[3] for s in shown[start:start + 200])
    how = "%d of 49 frames' first showing, grabs %.1f ms apart (median), picture origin spread %.0f ms, " \
          "match distance worst %.0f, next frame's least %.0f" % (
              len(origins), statistics.median(gaps) * 1000, (max(origins) - min(origins)) * 1000, worst, closest)
    if len(origins) < 25:
        return None, how
    return statistics.median(origins), how


def sound_origin(path):
    origin, data = sound_stamps.recording(path)
    window = RATE // 1000  # 1 ms
    levels = []
    for frame in range(0, len(data) // 2 - window, window):
        chunk = data[frame * 2:(frame + window) * 2]
        levels.append((sum(v * v for v in chunk) / len(chunk)) ** 0.5)
    # A strike: louder than -54 dBFS and four times anything in the 30 ms before it.
    strikes = [i for i in range(30, len(levels)) if levels[i] > 65.0 and levels[i] > 4.0 * max(levels[i - 30:i])]
    return [(origin + a / 1000.0, origin + b / 1000.0 - 1.0) for a in strikes for b in strikes if abs(b - a - 1000) <= 15]


def offset(grabs_path, recording):
    picture, how = picture_origin(grabs_path)
    # Other bells rang before the island (the shore's finds): the pair nearest the picture is the clip's.
    pairs = sound_origin(recording)
    if picture is None or not pairs:
        print("none (%s; %d pairs of strikes a second apart)" % (how, len(pairs)))
        return 1
    first, second = min(pairs, key=lambda pair: abs(pair[0] - picture))
    print("%.0f (second bell %.0f; %s)" % ((first - picture) * 1000, (second - picture) * 1000, how))
    return 0


if __name__ == "__main__":
    if len(sys.argv) == 6 and sys.argv[1] == "grab":
        grab(int(sys.argv[2]), int(sys.argv[3]), float(sys.argv[4]), sys.argv[5])
    elif len(sys.argv) == 4 and sys.argv[1] == "offset":
        sys.exit(offset(sys.argv[2], sys.argv[3]))
    else:
        sys.exit(__doc__)
