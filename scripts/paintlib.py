"""A small software painter for the sample's pictures: soft-edged shapes blended onto an RGBA canvas, gradients and
value noise, written out as PNG. Pure Python, so the pictures can be redrawn on any machine that builds tarn."""
import math
import random
import struct
import zlib


def mix(a, b, t):
    return tuple(a[i] + (b[i] - a[i]) * t for i in range(len(a)))


def clamp01(v):
    return 0.0 if v < 0.0 else 1.0 if v > 1.0 else v


class Noise:
    """Smooth value noise on a lattice, summed over octaves; the same seed gives the same picture."""

    def __init__(self, seed):
        rng = random.Random(seed)
        self.values = [rng.random() for _ in range(256)]
        self.perm = list(range(256))
        rng.shuffle(self.perm)

    def _lattice(self, ix, iy):
        return self.values[self.perm[(self.perm[ix & 255] + iy) & 255]]

    def value(self, x, y):
        ix, iy = math.floor(x), math.floor(y)
        fx, fy = x - ix, y - iy
        sx, sy = fx * fx * (3 - 2 * fx), fy * fy * (3 - 2 * fy)
        a = self._lattice(ix, iy) + (self._lattice(ix + 1, iy) - self._lattice(ix, iy)) * sx
        b = self._lattice(ix, iy + 1) + (self._lattice(ix + 1, iy + 1) - self._lattice(ix, iy + 1)) * sx
        return a + (b - a) * sy

    def fbm(self, x, y, octaves=3):
        total, amplitude, norm = 0.0, 1.0, 0.0
        for _ in range(octaves):
            total += self.value(x, y) * amplitude
            norm += amplitude
            x, y, amplitude = x * 2.03, y * 2.03, amplitude * 0.5
        return total / norm


class Canvas:
    def __init__(self, width, height, colour=(0, 0, 0, 0)):
        self.w, self.h = width, height
        c = colour if len(colour) == 4 else tuple(colour) + (255,)
        self.px = [float(c[i % 4]) for i in range(4)] * (width * height)

    def blend(self, x, y, colour, alpha):
        # Colour over the pixel with the given coverage times the colour's own alpha.
        if alpha <= 0.0 or x < 0 or y < 0 or x >= self.w or y >= self.h:
            return
        a = alpha * (colour[3] / 255.0 if len(colour) == 4 else 1.0)
        if a > 1.0:
            a = 1.0
        i = (y * self.w + x) * 4
        px = self.px
        keep = 1.0 - a
        px[i] = px[i] * keep + colour[0] * a
        px[i + 1] = px[i + 1] * keep + colour[1] * a
        px[i + 2] = px[i + 2] * keep + colour[2] * a
        px[i + 3] = px[i + 3] * keep + 255.0 * a

    def get(self, x, y):
        i = (y * self.w + x) * 4
        return tuple(self.px[i:i + 4])

    def each(self, shade, top=0, bottom=None, left=0, right=None):
        # shade(x, y) gives (colour, alpha) or None for every pixel of the rectangle.
        bottom = self.h if bottom is None else min(self.h, bottom)
        right = self.w if right is None else min(self.w, right)
        for y in range(max(0, top), bottom):
            for x in range(max(0, left), right):
                got = shade(x, y)
                if got is not None:
                    self.blend(x, y, got[0], got[1])

    def vgradient(self, top, bottom, c0, c1, left=0, right=None):
        right = self.w if right is None else right
        for y in range(max(0, top), min(self.h, bottom)):
            c = mix(c0, c1, (y - top) / max(1, bottom - top - 1))
            for x in range(max(0, left), min(self.w, right)):
                self.blend(x, y, c, 1.0)

    def ellipse(self, cx, cy, rx, ry, colour, alpha=1.0, soft=1.0, angle=0.0):
        r = max(rx, ry)
        ca, sa = math.cos(angle), math.sin(angle)
        for y in range(int(cy - r - 2), int(cy + r + 3)):
            for x in range(int(cx - r - 2), int(cx + r + 3)):
                dx, dy = x + 0.5 - cx, y + 0.5 - cy
                u, v = dx * ca + dy * sa, -dx * sa + dy * ca
                d = math.sqrt((u / rx) ** 2 + (v / ry) ** 2)
                cover = clamp01((1.0 - d) * min(rx, ry) / soft + 0.5)
                if cover > 0.0:
                    self.blend(x, y, colour, alpha * cover)

    def glow(self, cx, cy, radius, colour, alpha=1.0, power=2.0):
        for y in range(int(cy - radius), int(cy + radius) + 1):
            for x in range(int(cx - radius), int(cx + radius) + 1):
                d = math.hypot(x + 0.5 - cx, y + 0.5 - cy) / radius
                if d < 1.0:
                    self.blend(x, y, colour, alpha * (1.0 - d) ** power)

    def line(self, x0, y0, x1, y1, width, colour, alpha=1.0, width1=None):
        # A stroke with round ends whose width may taper from one end to the other.
        width1 = width if width1 is None else width1
        pad = max(width, width1) / 2 + 2
        lx, ly = x1 - x0, y1 - y0
        length2 = lx * lx + ly * ly or 1e-9
        for y in range(int(min(y0, y1) - pad), int(max(y0, y1) + pad) + 1):
            for x in range(int(min(x0, x1) - pad), int(max(x0, x1) + pad) + 1):
                px, py = x + 0.5 - x0, y + 0.5 - y0
                t = clamp01((px * lx + py * ly) / length2)
                d = math.hypot(px - t * lx, py - t * ly)
                half = (width + (width1 - width) * t) / 2
                cover = clamp01(half - d + 0.5)
                if cover > 0.0:
                    self.blend(x, y, colour, alpha * cover)

    def polygon(self, points, colour, alpha=1.0):
        # Even-odd fill sampled on four sub-rows per pixel with fractional span ends.
        ys = [p[1] for p in points]
        n = len(points)
        for y in range(max(0, int(min(ys))), min(self.h, int(max(ys)) + 1)):
            cover = {}
            for sub in range(4):
                sy = y + (sub + 0.5) / 4
                xs = []
                for i in range(n):
                    (ax, ay), (bx, by) = points[i], points[(i + 1) % n]
                    if (ay <= sy < by) or (by <= sy < ay):
                        xs.append(ax + (sy - ay) * (bx - ax) / (by - ay))
                xs.sort()
                for k in range(0, len(xs) - 1, 2):
                    a, b = xs[k], xs[k + 1]
                    for x in range(int(math.floor(a)), int(math.ceil(b))):
                        part = min(b, x + 1) - max(a, x)
                        if part > 0:
                            cover[x] = cover.get(x, 0.0) + part / 4
            for x, c in cover.items():
                self.blend(x, y, colour, alpha * min(1.0, c))

    def paste(self, other, left, top):
        for y in range(other.h):
            for x in range(other.w):
                c = other.get(x, y)
                if c[3] > 0:
                    self.blend(left + x, top + y, c[:3], c[3] / 255.0)

    def write(self, path, opaque=False):
        rows = bytearray()
        channels = 3 if opaque else 4
        px = self.px
        for y in range(self.h):
            rows.append(0)
            base = y * self.w * 4
            for x in range(self.w):
                i = base + x * 4
                for k in range(channels):
                    v = int(px[i + k] + 0.5)
                    rows.append(0 if v < 0 else 255 if v > 255 else v)
        write_png(path, self.w, self.h, bytes(rows), 2 if opaque else 6)


def write_png(path, width, height, rows, colour_type=6):
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", width, height, 8, colour_type, 0, 0, 0)
    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b"")
    with open(path, "wb") as out:
        out.write(png)


def write_amp(path, width, height, regions):
    """Writes an action map (".amp") for a picture of width x height pixels. Each region is a dict with "colour"
    (0xRRGGBB, the colour a script names it by: the table _RRGGBB), "rect" (left, top, right, bottom, inclusive),
    "inside" (a function of x, y that tells the region's pixels within the rectangle) and optionally "centre" (x, y;
    the rectangle's middle by default). Where regions overlap, the earlier one wins."""
    records = []
    for region in regions:
        left, top, right, bottom = region["rect"]
        inside = region["inside"]
        bits = bytearray((((right - left + 1) * (bottom - top + 1)) + 7) // 8)
        i = 0
        # Rows run on without padding; the most significant bit of each byte comes first.
        for y in range(top, bottom + 1):
            for x in range(left, right + 1):
                if inside(x, y):
                    bits[i // 8] |= 0x80 >> (i % 8)
                i += 1
        cx, cy = region.get("centre", ((left + right) // 2, (top + bottom) // 2))
        records.append(struct.pack("<Ihhhhhhi", region["colour"] & 0xFFFFFF, left, top, right, bottom, cx, cy,
                                   len(bits)) + bytes(bits))
    masks = sum(len(r) - 20 for r in records)
    with open(path, "wb") as out:
        out.write(b"VostraAMPv3" + struct.pack("<iiii", len(records), width, height, masks) + b"".join(records))
