"""The sample's match-3 board: the backdrop with its framed field, the five tiles its rules name (ruby, leaf, sun,
stone, skull) and the guardian and hourglass above the two gauges. make-sample-images calls paint_board; positions
match games/sample/data/chapters/puzzle/scenes/board.match3.scene."""
import math
import os

from paintlib import Canvas, Noise, clamp01, mix

# The cells: 6 x 5 of 70 pixels from (190, 110); the frame lies round them.
FIELD = (190, 110, 6 * 70, 5 * 70)
CELL = 70
FRAME = 14
# The pictures above the gauges, and the gauges' wells, as the scene script places them.
GUARDIAN = (20, 96, 120, 120)
HOURGLASS = (680, 96, 80, 120)
TILE = 64


def backdrop(path):
    # A lake's depths: dark water lit from above, weed shadows at the sides, a stone frame round a slate field whose
    # cells alternate faintly so that the grid reads.
    noise = Noise(21)
    c = Canvas(800, 600)
    fx, fy, fw, fh = FIELD

    def water(x, y):
        n = noise.fbm(x / 90.0, y / 70.0, 3)
        light = clamp01(1.0 - y / 600.0) * 0.5 + 0.35 * n
        return mix((8, 30, 40), (36, 92, 104), light) + (255,), 1.0

    c.each(water)
    # Shafts of light from the surface.
    for sx in (120, 330, 560, 740):
        c.polygon([(sx - 12, 0), (sx + 26, 0), (sx + 110, 600), (sx + 40, 600)], (150, 210, 210), 0.06)
    # Weed at the foot of both sides.
    for base, lean in ((14, 1), (160, 1), (650, -1), (790, -1)):
        for k in range(4):
            x0 = base + k * 9 * lean
            c.line(x0, 600, x0 + lean * (18 + 6 * k), 470 - 22 * k, 5 - k * 0.8, (20, 70, 46, 255), 0.85, 2)
    # The frame: carved stone, lighter on its upper and left faces.
    left, top, right, bottom = fx - FRAME, fy - FRAME, fx + fw + FRAME, fy + fh + FRAME

    def frame(x, y):
        inside = fx <= x < fx + fw and fy <= y < fy + fh
        if inside:
            return None
        d = min(x - left, y - top, right - 1 - x, bottom - 1 - y)
        n = noise.fbm(x / 7.0, y / 7.0, 2)
        base = mix((92, 96, 96), (132, 136, 128), n)
        if d < 3:
            base = mix(base, (40, 44, 46), 0.7)
        elif d < 6 and (x - left < 6 or y - top < 6):
            base = mix(base, (196, 200, 186), 0.45)
        elif FRAME - 3 <= d:
            base = mix(base, (34, 38, 40), 0.6)
        return base + (255,), 1.0

    c.each(frame, top, bottom, left, right)

    def field(x, y):
        i, j = (x - fx) // CELL, (y - fy) // CELL
        n = noise.fbm(x / 30.0, y / 30.0, 2)
        tone = (30, 44, 54) if (i + j) % 2 == 0 else (38, 54, 64)
        return mix(tone, (20, 32, 40), 0.35 * n) + (255,), 1.0

    c.each(field, fy, fy + fh, fx, fx + fw)
    # A banner behind the title above the field.
    c.polygon([(208, 32), (592, 32), (606, 56), (592, 80), (208, 80), (194, 56)], (24, 50, 58), 0.75)
    c.line(208, 32, 592, 32, 2, (150, 170, 150, 200))
    c.line(208, 80, 592, 80, 2, (150, 170, 150, 200))
    c.write(path, opaque=True)


def ruby(c):
    # A cut gem: an octagon of facets round a flat table, lit from the upper left.
    cx, cy, r = 32, 32, 28
    outer = [(cx + r * math.cos(math.pi / 8 + k * math.pi / 4), cy + r * math.sin(math.pi / 8 + k * math.pi / 4))
             for k in range(8)]
    inner = [(cx + 14 * math.cos(math.pi / 8 + k * math.pi / 4), cy + 14 * math.sin(math.pi / 8 + k * math.pi / 4))
             for k in range(8)]
    c.polygon(outer, (96, 10, 24))
    shades = [(170, 20, 44), (150, 16, 38), (120, 12, 30), (150, 16, 38), (200, 40, 64), (236, 80, 100),
              (250, 120, 136), (210, 50, 74)]
    for k in range(8):
        a, b = outer[k], outer[(k + 1) % 8]
        p, q = inner[k], inner[(k + 1) % 8]
        c.polygon([a, b, q, p], shades[k])
    c.polygon(inner, (214, 38, 62))
    c.polygon([inner[5], inner[6], (cx - 2, cy - 4)], (246, 150, 160), 0.8)
    c.glow(24, 20, 6, (255, 230, 236), 0.9)


def leaf(c):
    # A green leaf on the diagonal, its midrib and side veins lighter, its stalk at the lower left.
    ax, ay, bx, by = 8, 52, 54, 6
    angle = math.atan2(by - ay, bx - ax)
    length = math.hypot(bx - ax, by - ay)
    mx, my = (ax + bx) / 2, (ay + by) / 2
    ca, sa = math.cos(angle), math.sin(angle)

    def blade(x, y):
        dx, dy = x + 0.5 - mx, y + 0.5 - my
        u, v = dx * ca + dy * sa, -dx * sa + dy * ca
        t = u / (length / 2)
        if abs(t) >= 1.0:
            return None
        half = 17 * (1 - t * t) ** 0.8
        cover = clamp01(half - abs(v) + 0.5)
        if cover <= 0:
            return None
        shade = 0.5 + 0.5 * clamp01(-v / 17.0 + 0.3)
        return mix((40, 120, 40), (90, 190, 70), shade) + (255,), cover

    c.each(blade)
    c.line(ax - 4, ay + 4, bx - 3, by + 3, 2.2, (200, 240, 150, 255))
    for k in range(1, 5):
        t = k / 5.0
        px, py = ax + (bx - ax) * t, ay + (by - ay) * t
        for side in (1, -1):
            ex = px + 11 * (ca * 0.5 - sa * side)
            ey = py + 11 * (sa * 0.5 + ca * side)
            c.line(px, py, ex, ey, 1.2, (170, 226, 130, 220))


def sun(c):
    # A golden sun: a ring of pointed rays round a bright disc.
    cx, cy = 32, 32
    for k in range(12):
        a = k * math.pi / 6
        w = 0.2
        c.polygon([(cx + 18 * math.cos(a - w), cy + 18 * math.sin(a - w)), (cx + 30 * math.cos(a), cy + 30 * math.sin(a)),
                   (cx + 18 * math.cos(a + w), cy + 18 * math.sin(a + w))], (244, 150, 30) if k % 2 else (252, 196, 40))
    c.ellipse(cx, cy, 19, 19, (226, 130, 20))
    c.ellipse(cx, cy, 17, 17, (252, 204, 48))
    c.glow(cx - 6, cy - 6, 12, (255, 250, 200), 0.7)


def stone(c):
    # A grey pebble: a rounded lump, speckled, lit from the upper left, its shadow on the ground below.
    noise = Noise(33)
    c.ellipse(33, 52, 24, 6, (20, 20, 24), 0.35, soft=4)

    def lump(x, y):
        dx, dy = (x + 0.5 - 32) / 27.0, (y + 0.5 - 32) / 25.0
        d = math.hypot(dx, dy) + 0.06 * math.sin(math.atan2(dy, dx) * 3 + 0.5)
        if d >= 1.0:
            return None
        n = noise.fbm(x / 4.0, y / 4.0, 2)
        light = clamp01(0.7 - dy * 0.4 - dx * 0.25 - d * d * 0.3) * 0.75 + 0.25 * n
        return mix((70, 72, 80), (200, 200, 204), light) + (255,), clamp01((1.0 - d) * 24)

    c.each(lump)
    c.glow(22, 20, 9, (250, 250, 250), 0.35)


def skull(c):
    # A bone-white skull: a round crown over a narrower jaw, dark eye sockets, a nose and teeth.
    bone, shadow, dark = (232, 226, 204), (176, 166, 140), (40, 30, 30)
    c.ellipse(32, 28, 25, 23, shadow)
    c.ellipse(32, 27, 24, 22, bone)
    c.polygon([(17, 38), (47, 38), (44, 56), (20, 56)], bone)
    c.line(20, 56, 44, 56, 2, (shadow + (255,)))
    for x in (22, 27, 32, 37, 42):
        c.line(x, 48, x, 56, 1.2, (120, 110, 96, 255))
    c.ellipse(22, 31, 7, 8, dark)
    c.ellipse(42, 31, 7, 8, dark)
    c.polygon([(32, 38), (28.5, 45), (35.5, 45)], dark)
    c.glow(24, 15, 9, (255, 255, 245), 0.6)


def guardian(path):
    # The lake's guardian in a bronze medallion: a serpent's head with gill fins and yellow slit eyes.
    w, h = GUARDIAN[2], GUARDIAN[3]
    c = Canvas(w, h)
    cx, cy = w / 2, h / 2
    c.ellipse(cx, cy, 58, 58, (70, 48, 24))
    c.ellipse(cx, cy, 55, 55, (176, 132, 60))
    c.ellipse(cx, cy, 49, 49, (12, 40, 52))
    c.glow(cx, cy + 10, 48, (40, 110, 120), 0.6)
    # Fins behind the head.
    for side in (1, -1):
        c.polygon([(cx + side * 18, cy - 6), (cx + side * 46, cy - 26), (cx + side * 40, cy - 6),
                   (cx + side * 46, cy + 8), (cx + side * 20, cy + 10)], (54, 140, 120))
    # Head, snout and jaw.
    c.ellipse(cx, cy - 4, 26, 24, (40, 112, 92))
    c.ellipse(cx, cy + 16, 18, 16, (44, 124, 100))
    c.ellipse(cx, cy + 22, 12, 8, (150, 190, 120))
    for y in (cy - 18, cy - 10, cy - 2):
        c.line(cx - 10, y, cx, y - 4, 1.5, (30, 84, 70, 255))
        c.line(cx, y - 4, cx + 10, y, 1.5, (30, 84, 70, 255))
    for side in (1, -1):
        ex, ey = cx + side * 13, cy - 2
        c.ellipse(ex, ey, 8, 6, (250, 214, 40), angle=side * -0.35)
        c.ellipse(ex, ey, 1.8, 5.5, (20, 16, 10))
        c.ellipse(cx + side * 5, cy + 24, 1.6, 1.2, (20, 40, 30))
    c.glow(cx - 10, cy - 16, 10, (200, 255, 230), 0.4)
    c.write(path)


def hourglass(path):
    # The time left: an hourglass in a wooden frame, sand running down.
    w, h = HOURGLASS[2], HOURGLASS[3]
    c = Canvas(w, h)
    wood, dark = (150, 104, 60), (70, 46, 26)
    for y in (6, h - 16):
        c.polygon([(4, y), (w - 4, y), (w - 8, y + 10), (8, y + 10)], wood)
        c.line(6, y + 10, w - 6, y + 10, 1.5, dark + (255,))
    for x in (12, w - 12):
        c.line(x, 16, x, h - 16, 4, wood + (255,))
    glass = (200, 230, 236)
    c.polygon([(20, 17), (w - 20, 17), (w / 2 + 3, h / 2), (w / 2 - 3, h / 2)], glass, 0.45)
    c.polygon([(w / 2 - 3, h / 2), (w / 2 + 3, h / 2), (w - 20, h - 17), (20, h - 17)], glass, 0.45)
    sand = (236, 196, 110)
    c.polygon([(30, 36), (w - 30, 36), (w / 2 + 2, h / 2 - 2), (w / 2 - 2, h / 2 - 2)], sand)
    c.line(w / 2, h / 2, w / 2, h - 26, 1.4, sand + (255,))
    c.polygon([(w / 2, h - 38), (w - 24, h - 18), (24, h - 18)], sand)
    c.write(path)


TILES = {"ruby": ruby, "leaf": leaf, "sun": sun, "stone": stone, "skull": skull}


def paint_board(puzzle):
    backdrop(os.path.join(puzzle, "board.png"))
    for kind, paint in TILES.items():
        c = Canvas(TILE, TILE)
        paint(c)
        c.write(os.path.join(puzzle, "gem_" + kind + ".png"))
    guardian(os.path.join(puzzle, "guardian.png"))
    hourglass(os.path.join(puzzle, "hourglass.png"))
