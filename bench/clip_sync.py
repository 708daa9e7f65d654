#!/usr/bin/env python3
"""Grabs a clip's picture off an X display with every grab stamped, and finds how far the picture runs ahead of the
clip's sound, for bench/run_clip_sync.sh.

  clip_sync.py grab X Y SECONDS OUT       grabs the 160 x 120 pixels at X, Y of the root window ($DISPLAY) as often
                                          as it can for SECONDS; OUT gets each grab's epoch seconds before and after
                                          it and every fourth pixel of every fourth row, until then or SIGTERM
  clip_sync.py offset GRABS RECORDING     prints the milliseconds the picture runs ahead of the clip's own sound on
                                          its first pass, after the pause (negative: behind), and how it was found

The clip starts as the island opens, under its fade-in and the note that greets the player; early in its first pass
the note pauses the game, which holds its picture and silences its sound for about half a second. The first pass is
measured after that pause, against the clip's own sound. The picture: each grab is matched to the nearest of the
sample clip's 50 frames (made again by the sample's own generator, scripts/make-sample-video); the first pass runs
from the first grab of any of them to the first step back; the pause is its longest hold of one frame. Each frame
that came after the pause, its predecessor seen, came on screen half-way between the grab before and its first
grab; less the frame's media time (40 ms a frame), the median of these is the moment the picture's media time 0
would have shown. The sound: the clip's own sound rings a bell at media time 0 (before the pause) and 1 s, each
struck sharply; the sharp rise in the recording (bench/sound_stamps.py's, the earliest-arriving chunk setting its
clock) nearest where the picture puts media time 1 s, less 1 s, is the moment its media time 0 would have been
heard. The grabs' spacing bounds each frame's moment (half of it), the display's refresh rounds it up; the median
over some 40 frames is finer than either.
"""
import ctypes
import os
import re
import signal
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
MATCH = 400.0  # mean squared difference per sample that still counts as one of the clip's frames
PAUSE = 0.2  # a hold this long is the pause, not a slow frame
BELL_WINDOW = 0.4  # well clear of the pause's end and of the next pass's chime, both some 0.8 s away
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
    signal.signal(signal.SIGTERM, sound_stamps.interrupted)
    with open(out, "wb") as f:
        try:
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
        except KeyboardInterrupt:
            pass  # stopped: the file keeps whole records (a cut one at its end is skipped)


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


def distance(a, b, step=1):
    return sum((a[i] - b[i]) * (a[i] - b[i]) for i in range(0, len(a), step))


def nearest(picture, frames, cache):
    if picture not in cache:
        # A coarse pass over every 13th sample picks the candidates, as most grabs show other scenes.
        coarse = sorted((distance(picture, frame, 13), k) for k, frame in enumerate(frames))[:4]
        fine = sorted((distance(picture, frames[k]), k) for _, k in coarse)
        cache[picture] = (fine[0][1], fine[0][0] / len(picture), fine[1][0] / len(picture))
    return cache[picture]


def first_pass(grabs_path):
    """The first pass's frame changes: (moment the frame came on screen, frame), up to the first loop back."""
    frames = clip_frames()
    data = open(grabs_path, "rb").read()
    grabs = [RECORD.unpack_from(data, i) for i in range(0, len(data) - RECORD.size + 1, RECORD.size)]
    cache = {}
    shown = []  # (grab's middle time, frame, its distance)
    for before, after, picture in grabs:
        k, best, second = nearest(picture, frames, cache)
        shown.append(((before + after) / 2, k if best < MATCH else None, best))
    # The island fades in over the clip's first frames: the pass starts with the first grab that is one of them.
    start = next((i for i in range(len(shown)) if shown[i][1] is not None), None)
    if start is None:
        return None, shown, "none of the clip's frames in %d grabs" % len(shown)
    changes = [(shown[start][0], shown[start][1], False)]  # (when, frame, seen its predecessor's last grab)
    for i in range(start + 1, len(shown)):
        k, previous = shown[i][1], shown[i - 1][1]
        if k is None or k == previous:
            continue
        if previous is not None and k < previous:
            break  # looped
        changes.append(((shown[i - 1][0] + shown[i][0]) / 2.0, k, previous == k - 1))
    return changes, shown[start:], None


def picture_origin(grabs_path):
    """The moment the first pass's media time 0 would have shown had it not paused, from the frames after the
    pause, and how it was found."""
    changes, shown, failed = first_pass(grabs_path)
    if failed:
        return None, None, failed
    # The pause: the longest hold of one frame in the first pass (the clip's own frames hold 40 ms).
    hold, after = max((changes[i][0] - changes[i - 1][0], i) for i in range(1, len(changes)))
    if hold < PAUSE:
        return None, None, "no pause in the first pass (longest hold %.0f ms)" % (hold * 1000)
    used = [(at, k) for at, k, whole in changes[after:] if whole]
    origins = [at - k * FRAME_SECONDS for at, k in used]
    gaps = [shown[i][0] - shown[i - 1][0] for i in range(1, len(shown))]
    pause = (changes[after - 1][0], changes[after][0])
    how = "paused %.0f ms at frame %d; %d frames after it (%d to %d), grabs %.1f ms apart (median, worst %.1f), " \
          "picture origin spread %.0f ms, match distance worst %.0f" % (
              hold * 1000, changes[after - 1][1], len(used), used[0][1] if used else -1, used[-1][1] if used else -1,
              statistics.median(gaps) * 1000, max(gaps) * 1000,
              (max(origins) - min(origins)) * 1000 if origins else 0, max(s[2] for s in shown if s[1] is not None))
    if len(origins) < 20:
        return None, pause, how
    return statistics.median(origins), pause, how


def strikes(path):
    """The epoch moments of the recording's sharp rises."""
    origin, data = sound_stamps.recording(path)
    window = RATE // 1000  # 1 ms
    levels = []
    for frame in range(0, len(data) // 2 - window, window):
        chunk = data[frame * 2:(frame + window) * 2]
        levels.append((sum(v * v for v in chunk) / len(chunk)) ** 0.5)
    # A strike: louder than -54 dBFS and four times anything in the 30 ms before it.
    rises = [i for i in range(30, len(levels)) if levels[i] > sound_stamps.LOUD and levels[i] > 4.0 * max(levels[i - 30:i])]
    # A strike's next millisecond may rise as sharply again: one strike.
    rises = [i for n, i in enumerate(rises) if n == 0 or i - rises[n - 1] > 30]
    return [origin + i / 1000.0 for i in rises], levels, origin


def offset(grabs_path, recording):
    picture, pause, how = picture_origin(grabs_path)
    if picture is None:
        print("none (%s)" % how)
        return 1
    rises, levels, origin = strikes(recording)
    # The clip's own bell at media time 1 s, the first pass's second: the strike nearest where the picture puts it.
    bells = [t for t in rises if abs(t - 1.0 - picture) < BELL_WINDOW]
    if not bells:
        print("none (no strike within %.0f ms of the picture's 1 s; %s)" % (BELL_WINDOW * 1000, how))
        return 1
    bell = min(bells, key=lambda t: abs(t - 1.0 - picture))
    # The pause is silent as well: the longest silent stretch while the picture held.
    silent = longest = 0
    for level in levels[int((pause[0] - origin) * 1000):int((pause[1] - origin) * 1000)]:
        silent = silent + 1 if level < sound_stamps.LOUD else 0
        longest = max(longest, silent)
    print("%.0f (bell at media 1 s; %s; silent %d ms of the pause)" % ((bell - 1.0 - picture) * 1000, how, longest))
    return 0


if __name__ == "__main__":
    if len(sys.argv) == 6 and sys.argv[1] == "grab":
        grab(int(sys.argv[2]), int(sys.argv[3]), float(sys.argv[4]), sys.argv[5])
    elif len(sys.argv) == 4 and sys.argv[1] == "offset":
        sys.exit(offset(sys.argv[2], sys.argv[3]))
    else:
        sys.exit(__doc__)
