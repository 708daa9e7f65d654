#!/usr/bin/env python3
"""Screenshots of an X server (xwd's files) for scripts/xserver-games: kept as PNG, and judged against a picture of
the game's own window.

  xwd_pictures.py png <shot.xwd> <shot.png>
  xwd_pictures.py scaled <shot.xwd> <window.xwd> <left> <top> <width> <height>
      Whether the shot shows the window's picture (800 x 600, the sample's design) scaled to fill the rectangle:
      for each of the sample's areas that stay still (its UI), the share of pixels alike at the scaled place;
      prints them, fails when one is below 85 percent.
"""
import struct
import sys
import zlib

DESIGN = (800, 600)
# The sample's UI on the shore, in design pixels: name, left, top, width, height.
AREAS = [
    ("find list", 10, 10, 200, 128),
    ("options button", 700, 10, 90, 40),
    ("inventory bar", 10, 512, 580, 86),
    ("next button", 620, 520, 160, 60),
]


def read_xwd(path):
    """Width, height and rows of (r, g, b) bytes of an xwd file of a true-colour screen or window."""
    with open(path, "rb") as f:
        data = f.read()
    if len(data) < 100:
        raise ValueError(f"{path}: not an xwd file")
    h = struct.unpack(">25I", data[:100])
    header_size, width, height = h[0], h[4], h[5]
    byte_order, bits_per_pixel, bytes_per_line, ncolors = h[7], h[11], h[12], h[19]
    step = bits_per_pixel // 8
    if step not in (3, 4) or width == 0 or height == 0:
        raise ValueError(f"{path}: {bits_per_pixel} bits a pixel, {width} x {height}: not a true-colour picture")
    start = header_size + ncolors * 12
    if len(data) < start + bytes_per_line * height:
        raise ValueError(f"{path}: cut short")
    rows = []
    for y in range(height):
        line = data[start + y * bytes_per_line:start + y * bytes_per_line + width * step]
        rgb = bytearray(width * 3)
        if byte_order == 0:  # least significant byte first: blue, green, red
            rgb[0::3], rgb[1::3], rgb[2::3] = line[2::step], line[1::step], line[0::step]
        else:
            rgb[0::3], rgb[1::3], rgb[2::3] = line[step - 3::step], line[step - 2::step], line[step - 1::step]
        rows.append(bytes(rgb))
    return width, height, rows


def write_png(path, width, height, rows):
    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF)

    raw = b"".join(b"\0" + row for row in rows)
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)) +
                chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b""))


def pixel(picture, x, y):
    width, height, rows = picture
    if x < 0 or y < 0 or x >= width or y >= height:
        return None
    return rows[y][3 * x:3 * x + 3]


def scaled(shot_path, window_path, left, top, width, height):
    shot = read_xwd(shot_path)
    window = read_xwd(window_path)
    if (window[0], window[1]) != DESIGN:
        print(f"{window_path}: the window's picture is {window[0]} x {window[1]}, not {DESIGN[0]} x {DESIGN[1]}")
        return 1
    failed = 0
    for name, ax, ay, aw, ah in AREAS:
        alike = 0
        for y in range(ay, ay + ah):
            for x in range(ax, ax + aw):
                a = pixel(window, x, y)
                b = pixel(shot, left + int((x + 0.5) * width / DESIGN[0]), top + int((y + 0.5) * height / DESIGN[1]))
                alike += b is not None and all(abs(a[i] - b[i]) <= 24 for i in range(3))
        share = alike * 100 // (aw * ah)
        print(f"{name}: {share}% alike")
        failed += share < 85
    return 1 if failed else 0


def main(args):
    if len(args) == 3 and args[0] == "png":
        write_png(args[2], *read_xwd(args[1]))
        return 0
    if len(args) == 7 and args[0] == "scaled":
        return scaled(args[1], args[2], *(int(v) for v in args[3:]))
    print(__doc__, file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
