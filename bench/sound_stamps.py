#!/usr/bin/env python3
"""Records a sound server's monitor with every chunk stamped, and finds sounds in such recordings, for
bench/run_sound_timing.sh.

  sound_stamps.py record SOURCE OUT        runs parec on SOURCE (10 ms fragments) until killed; OUT gets the raw
                                           signed 16-bit stereo samples at 44100 Hz, OUT.stamps each chunk's arrival
                                           (epoch seconds) and its end in samples
  sound_stamps.py onset OUT AFTER          prints the milliseconds from the epoch time AFTER to the first 2 ms
                                           louder than -54 dBFS after it

A chunk arrives when the server has played it, plus the delays of its way to the recorder; the chunk that came the
soonest after its samples sets the clock of the whole recording, so a recorder that was late now and then (a loaded
machine) does not move the sounds it found.
"""
import array
import signal
import subprocess
import sys
import time

RATE = 44100
FRAME_BYTES = 4
WINDOW = RATE // 500  # 2 ms
LOUD = 65.0  # RMS, about -54 dBFS, as scripts/sound_recordings.py


def interrupted(signum, frame):
    raise KeyboardInterrupt


def record(source, out):
    signal.signal(signal.SIGTERM, interrupted)
    parec = subprocess.Popen(["parec", "-d", source, "--format=s16le", "--rate=%d" % RATE, "--channels=2", "--raw",
                              "--latency-msec=10"], stdout=subprocess.PIPE)
    frames = 0
    with open(out, "wb") as data, open(out + ".stamps", "w") as stamps:
        try:
            while True:
                chunk = parec.stdout.read1(65536)
                now = time.time()
                if not chunk:
                    break
                data.write(chunk)
                frames += len(chunk) // FRAME_BYTES
                stamps.write("%.6f %d\n" % (now, frames))
        except KeyboardInterrupt:
            pass
        finally:
            parec.terminate()


def recording(out):
    """The epoch time of a recording's first sample, and its samples (interleaved stereo)."""
    origin = None
    with open(out + ".stamps") as stamps:
        for line in stamps:
            arrived, end = line.split()
            start = float(arrived) - int(end) / RATE
            origin = start if origin is None else min(origin, start)
    data = array.array("h")
    with open(out, "rb") as f:
        raw = f.read()
        data.frombytes(raw[:len(raw) // 4 * 4])
    return origin, data


def onset(out, after):
    origin, data = recording(out)
    first = max(0, int((after - origin) * RATE))
    for frame in range(first, len(data) // 2 - WINDOW, WINDOW):
        chunk = data[frame * 2:(frame + WINDOW) * 2]
        if (sum(v * v for v in chunk) / len(chunk)) ** 0.5 > LOUD:
            print("%.1f" % ((origin + frame / RATE - after) * 1000.0))
            return 0
    print("none")
    return 1


if __name__ == "__main__":
    if len(sys.argv) == 4 and sys.argv[1] == "record":
        record(sys.argv[2], sys.argv[3])
    elif len(sys.argv) == 4 and sys.argv[1] == "onset":
        sys.exit(onset(sys.argv[2], float(sys.argv[3])))
    else:
        sys.exit(__doc__)
