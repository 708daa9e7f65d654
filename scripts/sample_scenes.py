"""The sample game's painted pictures: the lake's two scenes, the shore's finds and their look-alikes, the boat,
the inventory's items and panels, the note and options panels and the landing page. make-sample-images calls
paint_all; positions here match the scene scripts (games/sample/data/chapters/lake/scenes/*.scene)."""
import math
import os
import random

from paintlib import Canvas, Noise, clamp01, mix

# Where the shore's finds lie, in scene pixels: the scene script places its hidden objects on the same rectangles.
SHELL = (462, 448, 40, 28)
BOTTLE = (124, 352, 22, 50)
KITE = (604, 98, 44, 56)
BOAT = (356, 372, 124, 52)
CHAIN = (326, 362, 56, 60)

SKY_TOP = (84, 140, 206)
SKY_LOW = (216, 226, 228)
WATER_TOP = (126, 168, 196)
WATER_LOW = (34, 84, 128)
SAND = (196, 178, 138)
GRASS = (78, 128, 58)
GRASS_DARK = (44, 88, 40)


def shell_picture(c, left, top, w, h, tint=(244, 226, 196)):
    # A scallop: a fan of ribs from a hinge at the bottom, lit from the upper left.
    cx, base = left + w / 2, top + h - 3
    for y in range(int(top), int(top + h)):
        for x in range(int(left), int(left + w)):
            dx, dy = (x + 0.5 - cx) / (w / 2), (base - y - 0.5) / (h - 4)
            if dy < -0.15:
                continue
            r = math.hypot(dx, max(dy, 0) * 1.05)
            if r > 1.0 or (dy < 0 and abs(dx) > 0.28):
                continue
            ang = math.atan2(dx, max(dy, 0.01))
            rib = 0.5 + 0.5 * math.cos(ang * 9)
            light = 0.78 + 0.22 * (1 - r) + 0.12 * rib - 0.1 * dx
            col = tuple(min(255, v * light) for v in tint)
            edge = clamp01((1.0 - r) * w / 2)
            c.blend(x, y, col + (255,), edge)
    c.line(cx - w * 0.14, base - 1, cx + w * 0.14, base - 1, 3, (150, 120, 96, 200))


def bottle_picture(c, left, top, w, h):
    # Green glass with a cork, leaning a little, a highlight down one side.
    glass = (52, 140, 96)
    c.ellipse(left + w / 2, top + h * 0.64, w * 0.46, h * 0.34, glass + (235,), soft=1.2)
    c.line(left + w / 2, top + h * 0.36, left + w / 2, top + h * 0.12, w * 0.36, glass + (235,))
    c.line(left + w / 2, top + h * 0.12, left + w / 2, top + 2, w * 0.34, (170, 126, 80, 255))
    c.line(left + w * 0.34, top + h * 0.46, left + w * 0.32, top + h * 0.82, 2.5, (210, 250, 220, 170))
    c.ellipse(left + w / 2, top + h * 0.9, w * 0.3, h * 0.05, (30, 90, 60, 200))


def kite_picture(c, left, top, w, h):
    # A diamond kite in red and orange quarters with its cross spars and a bowed tail.
    cx, cy = left + w / 2, top + h * 0.36
    t, b, lx, rx = (cx, top + 1), (cx, top + h * 0.78), (left + 2, cy), (left + w - 2, cy)
    c.polygon([t, rx, (cx, cy)], (220, 60, 50))
    c.polygon([t, (cx, cy), lx], (238, 128, 48))
    c.polygon([(cx, cy), rx, b], (240, 140, 56))
    c.polygon([lx, (cx, cy), b], (206, 50, 44))
    c.line(t[0], t[1], b[0], b[1], 1.6, (90, 50, 30, 255))
    c.line(lx[0], lx[1], rx[0], rx[1], 1.6, (90, 50, 30, 255))
    c.line(b[0], b[1], cx + 4, top + h - 2, 1.2, (90, 70, 50, 255))
    for k, y in enumerate((top + h * 0.86, top + h * 0.95)):
        c.ellipse(cx + 2 + k * 2, y, 3.5, 2, (230, 200, 60, 255))


def key_picture(c, left, top, s):
    brass, dark = (226, 184, 64), (140, 100, 30)
    c.ellipse(left + s * 0.3, top + s * 0.5, s * 0.19, s * 0.19, dark + (255,))
    c.ellipse(left + s * 0.3, top + s * 0.5, s * 0.16, s * 0.16, brass + (255,))
    c.ellipse(left + s * 0.3, top + s * 0.5, s * 0.07, s * 0.07, (0, 0, 0, 0))
    c.line(left + s * 0.46, top + s * 0.5, left + s * 0.88, top + s * 0.5, s * 0.09, brass + (255,))
    for x in (0.72, 0.82):
        c.line(left + s * x, top + s * 0.5, left + s * x, top + s * 0.64, s * 0.07, brass + (255,))
    c.line(left + s * 0.5, top + s * 0.47, left + s * 0.86, top + s * 0.47, 1.2, (255, 240, 170, 200))


def boat_picture(c, left, top, w, h):
    # A rowing boat seen from the side: a dark hull with a lighter strake and two oars shipped.
    hull = [(left + 4, top + h * 0.38), (left + w - 2, top + h * 0.30), (left + w - 16, top + h * 0.86),
            (left + 18, top + h * 0.9)]
    c.polygon(hull, (112, 68, 38))
    c.polygon([(left + 6, top + h * 0.38), (left + w - 4, top + h * 0.31), (left + w - 7, top + h * 0.46),
               (left + 9, top + h * 0.52)], (160, 104, 58))
    c.line(left + 30, top + h * 0.36, left + 86, top + h * 0.1, 3, (190, 150, 96, 255))
    c.line(left + 44, top + h * 0.34, left + 100, top + h * 0.14, 3, (190, 150, 96, 255))
    c.ellipse(left + w / 2, top + h * 0.93, w * 0.42, h * 0.06, (20, 50, 80, 120))


def chain_picture(c, left, top):
    # The boat's chain, a picture of its own over the boat so that it can go when the key opens it: a bollard on the
    # jetty, steel links sagging from it to a ring at the bow, and a brass padlock hanging from the ring. Drawn in
    # scene pixels from CHAIN's corner.
    def at(x, y):
        return x - CHAIN[0] + left, y - CHAIN[1] + top

    bx, by = at(338, 370)
    c.line(bx, by + 2, bx, by + 24, 8, (64, 42, 24, 255))
    c.line(bx - 1.5, by + 4, bx - 1.5, by + 22, 2, (120, 86, 54, 255))
    c.ellipse(bx, by + 2, 5.5, 2.6, (96, 66, 40, 255))
    steel, dark = (186, 188, 196, 255), (46, 46, 54, 255)
    (x0, y0), (xc, yc), (x1, y1) = at(341, 377), at(353, 400), at(366, 394)
    links = 7
    for k in range(links + 1):
        s = k / links
        x = (1 - s) ** 2 * x0 + 2 * (1 - s) * s * xc + s * s * x1
        y = (1 - s) ** 2 * y0 + 2 * (1 - s) * s * yc + s * s * y1
        dx = 2 * (1 - s) * (xc - x0) + 2 * s * (x1 - xc)
        dy = 2 * (1 - s) * (yc - y0) + 2 * s * (y1 - yc)
        angle = math.atan2(dy, dx)
        if k % 2 == 0:
            c.ellipse(x, y, 3.6, 2.4, dark, angle=angle)
            c.ellipse(x, y, 2.7, 1.6, steel, angle=angle)
            c.ellipse(x, y, 1.5, 0.6, (0, 0, 0, 0), angle=angle)
        else:
            ux, uy = math.cos(angle) * 2.6, math.sin(angle) * 2.6
            c.line(x - ux, y - uy, x + ux, y + uy, 2.6, dark)
            c.line(x - ux, y - uy, x + ux, y + uy, 1.2, steel)
    lx, ly = at(368, 399)
    c.ellipse(lx, ly, 4.2, 4.6, dark)
    c.ellipse(lx, ly, 3.2, 3.6, steel)
    c.ellipse(lx, ly + 0.5, 2.0, 2.6, (0, 0, 0, 0))
    c.polygon([(lx - 6.5, ly + 3), (lx + 6.5, ly + 3), (lx + 6.5, ly + 14), (lx - 6.5, ly + 14)], (90, 62, 16))
    c.polygon([(lx - 5.5, ly + 4), (lx + 5.5, ly + 4), (lx + 5.5, ly + 13), (lx - 5.5, ly + 13)], (226, 180, 64))
    c.line(lx - 4, ly + 5.5, lx + 3, ly + 5.5, 1.2, (255, 236, 160, 220))
    c.ellipse(lx, ly + 8, 1.4, 1.4, (40, 28, 10, 255))
    c.line(lx, ly + 8.5, lx, ly + 11, 1.2, (40, 28, 10, 255))


def paint_shore(path):
    rng = random.Random(7)
    noise = Noise(3)
    c = Canvas(800, 600, SKY_TOP)
    horizon = 238
    c.vgradient(0, horizon, SKY_TOP, SKY_LOW)
    c.glow(300, 70, 140, (255, 244, 210), 0.55)
    c.glow(300, 70, 26, (255, 252, 236), 1.0, power=0.6)
    for cx, cy, n in ((500, 56, 7), (150, 120, 6), (720, 150, 5)):
        for k in range(n):
            x, y = cx + rng.uniform(-60, 60), cy + rng.uniform(-10, 10)
            rx = rng.uniform(22, 40)
            c.ellipse(x, y + 4, rx, rx * 0.45, (196, 204, 216), 0.7, soft=6)
            c.ellipse(x, y, rx, rx * 0.45, (252, 252, 250), 0.75, soft=6)
    # Far hills in the haze, then the wooded far shore.
    far = [(x, 196 + 16 * math.sin(x / 95.0) + 9 * math.sin(x / 31.0 + 1)) for x in range(0, 801, 8)]
    c.polygon(far + [(800, horizon + 2), (0, horizon + 2)], (136, 162, 178))
    near = [(x, 222 + 7 * math.sin(x / 21.0) + 5 * math.sin(x / 9.0 + 2) + 4 * noise.value(x / 13.0, 1))
            for x in range(0, 801, 4)]
    c.polygon(near + [(800, horizon + 3), (0, horizon + 3)], (64, 98, 78))
    # The lake: lighter far away, its far shore mirrored, sun glitter and ripples.
    c.vgradient(horizon, 450, WATER_TOP, WATER_LOW)
    c.polygon([(x, 2 * horizon - y + 6) for x, y in near[::-1]] + [(0, horizon), (800, horizon)], (60, 96, 100),
              0.45)
    for _ in range(900):
        y = rng.uniform(horizon + 4, 446)
        depth = (y - horizon) / (446 - horizon)
        x = rng.uniform(-20, 820)
        length = 4 + depth * rng.uniform(6, 22)
        near_sun = math.exp(-((x - 310) / 110.0) ** 2)
        colour = mix((160, 200, 226), (255, 246, 214), near_sun)
        c.line(x, y, x + length, y, 1.0 + depth, colour + (255,), 0.18 + 0.5 * near_sun * (1 - depth * 0.5))
    # The near bank: a sandy rim along the water, then grass down to the bottom of the screen.
    rim = [(x, 440 + 6 * math.sin(x / 57.0) + 3 * math.sin(x / 13.0)) for x in range(0, 801, 4)]
    c.polygon(rim + [(800, 600), (0, 600)], SAND)
    grass = [(x, y + 24 + 8 * math.sin(x / 41.0)) for x, y in rim]
    c.polygon(grass + [(800, 600), (0, 600)], GRASS)

    def ground(x, y):
        n = noise.fbm(x / 18.0, y / 9.0)
        return ((20, 30, 10), 0.35 * n) if y > 470 else ((90, 70, 40), 0.25 * n)

    c.each(ground, top=430)
    for _ in range(700):
        x, y = rng.uniform(0, 800), rng.uniform(468, 600)
        c.line(x, y, x + rng.uniform(-4, 4), y - rng.uniform(5, 12), 1.2,
               mix(GRASS_DARK, (130, 170, 80), rng.random()) + (255,), 0.8)
    # The jetty runs out into the lake; posts stand in the water under it.
    for x in (322, 350):
        for y0 in (372, 402):
            c.line(x + (y0 - 372) * -0.1, y0, x + (y0 - 372) * -0.1, y0 + 26, 5, (70, 48, 30, 255))
    c.polygon([(314, 350), (358, 350), (380, 452), (294, 452)], (150, 112, 74))
    for k in range(14):
        y = 354 + k * 7
        t = (y - 350) / 102.0
        c.line(314 - 20 * t, y, 358 + 22 * t, y, 1.0, (96, 70, 46, 255), 0.9)
    # Reeds in the shallows at the left: olive stems and brown heads, the bottle lies among them.
    for _ in range(70):
        x = rng.uniform(40, 230)
        base = 438 + rng.uniform(-6, 6)
        top = rng.uniform(300, 380)
        lean = rng.uniform(-14, 14)
        colour = mix((70, 110, 50), (120, 140, 60), rng.random())
        c.line(x, base, x + lean, top, 2.6, colour + (255,), 1.0, width1=1.0)
        if rng.random() < 0.35:
            c.line(x + lean * 0.92, top + 6, x + lean * 0.85, top + 22, 5, (110, 72, 40, 255))
    for _ in range(16):
        # Look-alikes of the bottle: broken green stems lying low among the reeds.
        x, y = rng.uniform(50, 220), rng.uniform(380, 432)
        c.line(x, y, x + rng.uniform(-8, 8), y + rng.uniform(14, 26), 5.5, (58, 128, 88, 255), 0.9, width1=4)
    # The tree at the right with autumn leaves; the kite hangs caught among them.
    c.line(704, 470, 700, 150, 22, (84, 60, 40, 255), width1=10)
    for x0, y0, x1, y1 in ((700, 260, 610, 170), (702, 220, 780, 140), (700, 190, 650, 90), (701, 300, 770, 250)):
        c.line(x0, y0, x1, y1, 9, (84, 60, 40, 255), width1=3)
    leaf_colours = [(206, 70, 44), (232, 128, 46), (222, 170, 60), (150, 150, 60), (190, 90, 40), (236, 96, 56)]
    for _ in range(1400):
        a, r = rng.uniform(0, 2 * math.pi), math.sqrt(rng.random())
        x, y = 690 + math.cos(a) * r * 130, 170 + math.sin(a) * r * 120
        col = rng.choice(leaf_colours)
        shade = 0.75 + 0.25 * clamp01((700 - x) / 200 + (200 - y) / 200)
        c.ellipse(x, y, rng.uniform(3, 7), rng.uniform(2, 4), tuple(v * shade for v in col), 0.95,
                  angle=rng.uniform(0, math.pi))
    for _ in range(10):
        # Look-alikes of the kite: leaf clusters in its colours, with a diamond's outline.
        x, y = 690 + rng.uniform(-110, 90), 170 + rng.uniform(-90, 90)
        s = rng.uniform(10, 16)
        c.polygon([(x, y - s), (x + s * 0.8, y), (x, y + s * 1.1), (x - s * 0.8, y)],
                  rng.choice(leaf_colours[:2] + leaf_colours[-1:]), 0.95)
    # Stones and pebbles along the rim, many as pale as the shell.
    for _ in range(120):
        x = rng.uniform(0, 800)
        y = 446 + rng.uniform(-2, 26) + 6 * math.sin(x / 57.0)
        if 290 <= x <= 384:
            continue
        pale = rng.random() < 0.5
        col = mix((236, 220, 190), (250, 238, 214), rng.random()) if pale else mix((110, 108, 104), (170, 160, 146),
                                                                                  rng.random())
        rx = rng.uniform(4, 12 if pale else 10)
        c.ellipse(x + 1, y + 2, rx, rx * 0.6, (60, 50, 40), 0.35)
        c.ellipse(x, y, rx, rx * 0.6, col, 1.0, angle=rng.uniform(-0.4, 0.4))
    # Bushes at the far right of the bank and a rock at the left, for depth.
    for _ in range(40):
        x, y = rng.uniform(720, 810), rng.uniform(430, 500)
        c.ellipse(x, y, rng.uniform(12, 24), rng.uniform(9, 16), mix((44, 86, 40), (80, 126, 54), rng.random()), 0.9,
                  soft=2)
    c.ellipse(28, 470, 40, 24, (110, 108, 110), soft=2)
    c.ellipse(22, 462, 30, 14, (150, 148, 146), 0.8, soft=6)
    c.write(path, opaque=True)


def paint_island(path):
    rng = random.Random(11)
    c = Canvas(800, 600)
    horizon = 300
    c.vgradient(0, horizon, (60, 52, 112), (246, 150, 84))
    c.glow(420, 292, 220, (255, 190, 110), 0.7)
    c.glow(420, 292, 40, (255, 236, 190), 1.0, power=0.8)
    for cx, cy in ((180, 110), (560, 70), (330, 160)):
        for k in range(6):
            x, y = cx + rng.uniform(-70, 70), cy + rng.uniform(-8, 8)
            c.ellipse(x, y, rng.uniform(30, 60), rng.uniform(6, 12), (226, 120, 110), 0.55, soft=5)
    c.vgradient(horizon, 600, (210, 128, 92), (34, 34, 70))
    for _ in range(1400):
        y = rng.uniform(horizon + 2, 600)
        depth = (y - horizon) / 300.0
        x = rng.uniform(-20, 820)
        near_sun = math.exp(-((x - 420) / (60 + 120 * depth)) ** 2)
        c.line(x, y, x + 4 + depth * rng.uniform(8, 30), y, 1 + depth * 1.5,
               mix((110, 80, 120), (255, 210, 150), near_sun) + (255,), 0.25 + 0.55 * near_sun)
    # The island: a dark hump with pines and a hut with a lit window, mirrored in the water.
    hump = [(x, 300 - 46 * math.exp(-((x - 380) / 120.0) ** 2) - 6 * math.sin(x / 17.0)) for x in range(200, 581, 4)]
    c.polygon(hump + [(580, 304), (200, 304)], (36, 44, 50))
    c.polygon([(x, 600 - y) for x, y in hump] + [(580, 296), (200, 296)], (36, 44, 60), 0.5)
    for x in (250, 282, 318, 456, 490, 520, 540):
        h = rng.uniform(50, 90)
        base = 296 - 30 * math.exp(-((x - 380) / 120.0) ** 2)
        c.polygon([(x, base - h), (x + 16, base), (x - 16, base)], (26, 36, 38))
    c.polygon([(354, 254), (404, 254), (404, 290), (354, 290)], (70, 50, 40))
    c.polygon([(346, 256), (379, 232), (412, 256)], (50, 34, 30))
    c.polygon([(366, 264), (378, 264), (378, 276), (366, 276)], (255, 210, 120))
    c.glow(372, 270, 26, (255, 200, 110), 0.5)
    # A frame for the ripples clip at the top right: the player looks down into the water through it (its wooden back
    # shows until the clip is drawn).
    for k, col in enumerate(((60, 40, 24), (120, 84, 50), (84, 58, 34))):
        c.polygon([(612 + k * 2, 52 + k * 2), (788 - k * 2, 52 + k * 2), (788 - k * 2, 188 - k * 2),
                   (612 + k * 2, 188 - k * 2)], col)
    c.polygon([(620, 60), (780, 60), (780, 180), (620, 180)], (52, 36, 22))
    c.write(path, opaque=True)


def paint_items(path):
    # The inventory's pictures, 64 by 64 each: the shell, the bottle, the kite and the key.
    c = Canvas(256, 64)
    shell_picture(c, 6, 14, 52, 38)
    bottle_picture(c, 64 + 20, 6, 24, 54)
    kite_picture(c, 128 + 8, 2, 48, 60)
    key_picture(c, 192, 0, 64)
    c.write(path)


def paint_finds(path):
    # The shore's hidden objects at their size in the scene, side by side: shell, bottle, kite.
    c = Canvas(128, 64)
    shell_picture(c, 0, 0, SHELL[2], SHELL[3], tint=(240, 222, 194))
    bottle_picture(c, 44, 0, BOTTLE[2], BOTTLE[3])
    kite_picture(c, 70, 0, KITE[2], KITE[3])
    c.write(path)


def paint_boat(path, chain_path):
    c = Canvas(BOAT[2], BOAT[3])
    boat_picture(c, 0, 0, BOAT[2], BOAT[3])
    c.write(path)
    c = Canvas(CHAIN[2], CHAIN[3])
    chain_picture(c, 0, 0)
    c.write(chain_path)


def wood_panel(w, h, seed, slots=()):
    # A varnished wooden board with a dark rim; slots are sunk frames (x, y, w, h) on it.
    noise = Noise(seed)
    c = Canvas(w, h)

    def board(x, y):
        grain = noise.fbm(x / 60.0, y / 4.0, 2)
        edge = min(x, y, w - 1 - x, h - 1 - y)
        if edge < 3:
            return (58, 36, 20, 255), 1.0
        return mix((118, 78, 44), (156, 108, 62), grain) + (255,), 1.0

    c.each(board)
    for x, y, sw, sh in slots:
        for yy in range(y, y + sh):
            for xx in range(x, x + sw):
                edge = min(xx - x, yy - y, x + sw - 1 - xx, y + sh - 1 - yy)
                colour = (40, 26, 14, 255) if edge < 2 else (82, 56, 34, 255) if edge < 4 else (68, 46, 28, 255)
                c.blend(xx, yy, colour, 1.0)
    return c


def paper_panel(w, h, seed):
    # Parchment: warm paper, darker towards the rim, with a thin ink border.
    noise = Noise(seed)
    c = Canvas(w, h)

    def paper(x, y):
        edge = min(x, y, w - 1 - x, h - 1 - y)
        if edge < 2:
            return (96, 70, 40, 255), 1.0
        if edge in (5, 6):
            return (150, 116, 70, 255), 0.8
        n = noise.fbm(x / 24.0, y / 24.0)
        dark = 0.18 * clamp01(1 - edge / 30.0)
        return mix((246, 232, 200), (214, 190, 146), n * 0.6 + dark) + (250,), 1.0

    c.each(paper)
    return c


def button_face(w, h, face, rim, pushed=False):
    c = Canvas(w, h)
    light = 0.85 if pushed else 1.0

    def shade(x, y):
        edge = min(x, y, w - 1 - x, h - 1 - y)
        if edge < 2:
            return rim + (255,), 1.0
        t = y / float(h)
        return tuple(v * light * (1.12 - 0.3 * t) for v in face) + (255,), 1.0

    c.each(shade)
    return c


def rounded_distance(x, y, w, h, radius):
    # How far the pixel's centre lies inside a rectangle with rounded corners (negative outside).
    px, py = x + 0.5, y + 0.5
    qx = max(radius - px, px - (w - radius), 0.0)
    qy = max(radius - py, py - (h - radius), 0.0)
    if qx > 0.0 and qy > 0.0:
        return radius - math.hypot(qx, qy)
    return min(px, py, w - px, h - py)


def plate(w, h, radius, fill, rim):
    # A dark plate with rounded corners and a thin warm rim, for light text over any scene: the captions and the
    # name of the item in hand. Scripts stretch it to the text's width.
    c = Canvas(w, h)

    def shade(x, y):
        d = rounded_distance(x, y, w, h, radius)
        if d <= -0.5:
            return None
        cover = clamp01(d + 0.5)
        if d < 2.0:
            return rim, cover
        return mix(fill, (fill[0] * 0.7, fill[1] * 0.7, fill[2] * 0.7, fill[3]), y / float(h)), 1.0

    c.each(shade)
    return c


def slot_frame(s, colour, width, glow):
    # The frame a slot of the inventory wears under its item: a bright border and a glow fading inwards, clear in
    # the middle, so that the item and the slot's own look stay seen.
    c = Canvas(s, s)

    def shade(x, y):
        d = rounded_distance(x, y, s, s, 8)
        if d <= -0.5:
            return None
        if d < width:
            return colour + (255,), clamp01(d + 0.5)
        return colour + (255,), glow * (1.0 - clamp01((d - width) / 14.0)) ** 2

    c.each(shade)
    return c


def paint_ui(ui):
    wood_panel(580, 86, 5, [(10 + 70 * k, 8, 70, 70) for k in range(8)]).write(os.path.join(ui, "inventory_panel.png"))
    paper_panel(200, 128, 6).write(os.path.join(ui, "find_list.png"))
    paper_panel(440, 260, 8).write(os.path.join(ui, "note.png"))
    wood_panel(400, 340, 9).write(os.path.join(ui, "options_panel.png"))
    button_face(140, 46, (88, 130, 64), (40, 60, 30)).write(os.path.join(ui, "button.png"))
    button_face(140, 46, (88, 130, 64), (40, 60, 30), pushed=True).write(os.path.join(ui, "button_pushed.png"))
    # The "next" button: a green board with a cream arrow pointing on; the options button: a wooden one with the
    # three lines that stand for settings.
    for name, pushed in (("next.png", False), ("next_pushed.png", True)):
        face = button_face(160, 60, (70, 150, 70), (24, 60, 28), pushed)
        face.polygon([(62, 14), (104, 30), (62, 46)], (250, 246, 220))
        face.write(os.path.join(ui, name))
    options = button_face(90, 40, (150, 104, 60), (58, 36, 20))
    for y in (12, 20, 28):
        options.line(31, y, 59, y, 3, (250, 240, 220, 255))
    options.write(os.path.join(ui, "options.png"))
    close = Canvas(36, 36)
    close.ellipse(18, 18, 16, 16, (60, 36, 20))
    close.ellipse(18, 18, 13.5, 13.5, (176, 70, 50))
    close.line(12, 12, 24, 24, 3.5, (255, 240, 220, 255))
    close.line(24, 12, 12, 24, 3.5, (255, 240, 220, 255))
    close.write(os.path.join(ui, "close.png"))
    paint_items(os.path.join(ui, "items.png"))
    plate(400, 44, 14, (30, 22, 14, 214), (214, 180, 120, 230)).write(os.path.join(ui, "caption.png"))
    slot_frame(70, (255, 206, 84), 3, 0.55).write(os.path.join(ui, "slot_selected.png"))
    slot_frame(70, (255, 244, 210), 2, 0.3).write(os.path.join(ui, "slot_hover.png"))


def landing_backdrop(path):
    # The landing page's backdrop: the lake at night under a sky of stars, darker at the right behind the games.
    rng = random.Random(21)
    c = Canvas(800, 600)
    c.vgradient(0, 380, (14, 20, 44), (52, 60, 104))
    for _ in range(220):
        x, y = rng.uniform(0, 800), rng.uniform(0, 360)
        c.ellipse(x, y, rng.uniform(0.6, 1.4), rng.uniform(0.6, 1.4), (250, 246, 220), rng.uniform(0.4, 0.9))
    c.glow(250, 110, 120, (210, 210, 240), 0.25)
    c.ellipse(250, 110, 30, 30, (244, 240, 214), soft=1.5)
    hills = [(x, 372 - 30 * math.sin(x / 120.0 + 1) - 10 * math.sin(x / 37.0)) for x in range(0, 801, 8)]
    c.polygon(hills + [(800, 382), (0, 382)], (20, 30, 40))
    c.vgradient(380, 600, (36, 44, 80), (10, 14, 30))
    for _ in range(500):
        y = rng.uniform(384, 600)
        x = 250 + rng.gauss(0, 20 + (y - 380) * 0.3)
        c.line(x, y, x + rng.uniform(4, 16), y, 1.2, (220, 220, 230, 255), 0.35)
    c.polygon([(420, 0), (800, 0), (800, 600), (420, 600)], (8, 12, 28), 0.55)
    c.write(path, opaque=True)


def lake_picture(w, h, seed, sky, water, band=0):
    # A small painted lake view for the catalogue's pictures, with a caption band of the given height at the bottom.
    rng = random.Random(seed)
    c = Canvas(w, h)
    horizon = int((h - band) * 0.55)
    c.vgradient(0, horizon, sky[0], sky[1])
    c.glow(w * 0.7, horizon * 0.5, h * 0.3, (255, 240, 200), 0.6)
    ridge = [(x, horizon - 10 - 10 * math.sin(x / 23.0 + seed)) for x in range(0, w + 1, 4)]
    c.polygon(ridge + [(w, horizon + 1), (0, horizon + 1)], (40, 60, 60))
    c.vgradient(horizon, h, water[0], water[1])
    for _ in range(w):
        y = rng.uniform(horizon + 2, h)
        x = rng.uniform(0, w)
        c.line(x, y, x + rng.uniform(3, 12), y, 1, (230, 230, 240, 255), 0.3)
    if band:
        c.polygon([(0, h - band), (w, h - band), (w, h), (0, h)], (10, 14, 26), 0.72)
    for y in range(h):
        for x in (0, 1, w - 2, w - 1):
            c.blend(x, y, (230, 224, 200, 255), 1.0)
    for x in range(w):
        for y in (0, 1, h - 2, h - 1):
            c.blend(x, y, (230, 224, 200, 255), 1.0)
    return c


def paint_landing(more_games, catalogue):
    landing_backdrop(os.path.join(more_games, "panel.png"))
    pictures = {
        "tarn_sample": (((84, 140, 206), (216, 226, 228)), ((126, 168, 196), (34, 84, 128))),
        "heron_hollow": (((236, 130, 70), (250, 210, 140)), ((150, 90, 70), (50, 40, 60))),
        "lantern_keep": (((30, 24, 70), (110, 70, 120)), ((60, 50, 100), (16, 14, 40))),
    }
    for seed, (game, (sky, water)) in enumerate(sorted(pictures.items())):
        lake_picture(320, 180, seed, sky, water, band=64).write(os.path.join(catalogue, game, "thumbnail.png"))
        lake_picture(320, 120, seed + 10, sky, water, band=56).write(os.path.join(catalogue, game, "logo.png"))
    for name, pushed in (("play.png", False), ("play_pushed.png", True)):
        play = button_face(320, 100, (70, 150, 70), (24, 60, 28), pushed)
        play.polygon([(34, 28), (74, 50), (34, 72)], (250, 246, 220))
        play.write(os.path.join(more_games, name))
    splash = lake_picture(320, 240, 30, ((20, 26, 60), (90, 80, 130)), ((40, 50, 90), (12, 14, 34)))
    splash.write(os.path.join(more_games, "splash.png"))


def paint_all(root):
    lake = os.path.join(root, "chapters", "lake")
    paint_shore(os.path.join(lake, "shore.png"))
    paint_island(os.path.join(lake, "island.png"))
    paint_finds(os.path.join(lake, "finds.png"))
    paint_boat(os.path.join(lake, "boat.png"), os.path.join(lake, "boat_chain.png"))
    paint_ui(os.path.join(root, "ui"))
    paint_landing(os.path.join(root, "nimbra", "system", "more-games"),
                  os.path.join(root, "nimbra", "games", "sample", "games"))
