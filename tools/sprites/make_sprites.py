#!/usr/bin/env python3
"""Draws the ten turtle sprite strips as indexed BMP files in resources/sprites/.

Every strip holds its frames side by side; white is the transparent colour. The sprites
face up (the turtle's heading 0), so the panel only has to turn them. Run it again after
changing a drawing and commit the strips:  python3 tools/sprites/make_sprites.py
Plain Python 3 only: the drawings are made of filled ellipses, polygons and lines on a
small pixel grid, without anti-aliasing, so that no half-white pixel rims the sprite.
"""
import math
import os
import struct
import sys

WHITE = (255, 255, 255)
BLACK = (0, 0, 0)
OUTLINE = (40, 30, 30)


class Frame:
    def __init__(self, w, h):
        self.w, self.h = w, h
        self.px = [[WHITE] * w for _ in range(h)]

    def set(self, x, y, c):
        x, y = int(math.floor(x)), int(math.floor(y))
        if 0 <= x < self.w and 0 <= y < self.h:
            self.px[y][x] = c

    def get(self, x, y):
        return self.px[y][x]

    def ellipse(self, cx, cy, rx, ry, c):
        """Pixels whose centres lie inside the ellipse (centre and radii in pixels)."""
        for y in range(self.h):
            for x in range(self.w):
                dx, dy = (x + 0.5 - cx) / rx, (y + 0.5 - cy) / ry
                if dx * dx + dy * dy <= 1.0:
                    self.px[y][x] = c

    def blob(self, cx, cy, rx, ry, c, edge=OUTLINE):
        """An ellipse with a one-pixel dark rim."""
        self.ellipse(cx, cy, rx + 1, ry + 1, edge)
        self.ellipse(cx, cy, rx, ry, c)

    def polygon(self, pts, c):
        """Even-odd fill of the polygon at pixel centres."""
        for y in range(self.h):
            yc = y + 0.5
            xs = []
            for i in range(len(pts)):
                (x0, y0), (x1, y1) = pts[i], pts[(i + 1) % len(pts)]
                if (y0 <= yc < y1) or (y1 <= yc < y0):
                    xs.append(x0 + (yc - y0) * (x1 - x0) / (y1 - y0))
            xs.sort()
            for a, b in zip(xs[::2], xs[1::2]):
                for x in range(self.w):
                    if a <= x + 0.5 <= b:
                        self.px[y][x] = c

    def line(self, x0, y0, x1, y1, c, width=1):
        n = int(max(abs(x1 - x0), abs(y1 - y0)) * 2) + 1
        for i in range(n + 1):
            t = i / n
            x, y = x0 + (x1 - x0) * t, y0 + (y1 - y0) * t
            if width <= 1:
                self.set(x, y, c)
            else:
                r = width / 2
                for yy in range(int(y - r), int(y + r) + 1):
                    for xx in range(int(x - r), int(x + r) + 1):
                        if (xx + 0.5 - x) ** 2 + (yy + 0.5 - y) ** 2 <= r * r:
                            self.set(xx, yy, c)

    def rect(self, x0, y0, x1, y1, c):
        for y in range(int(y0), int(y1)):
            for x in range(int(x0), int(x1)):
                self.set(x, y, c)

    def outline(self, edge=OUTLINE):
        """Darkens the outermost pixels of the drawing, so it stands out on any canvas."""
        marks = []
        for y in range(self.h):
            for x in range(self.w):
                if self.px[y][x] == WHITE:
                    continue
                for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1)):
                    nx, ny = x + dx, y + dy
                    if not (0 <= nx < self.w and 0 <= ny < self.h) or self.px[ny][nx] == WHITE:
                        marks.append((x, y))
                        break
        for x, y in marks:
            if self.px[y][x] not in (BLACK, OUTLINE):
                self.px[y][x] = edge

    def mirror_x(self):
        for row in self.px:
            row.reverse()


# --- The drawings ---------------------------------------------------------------------

def turtle(i):
    f = Frame(20, 25)
    shell, skin, dark = (60, 140, 50), (120, 190, 90), (30, 90, 30)
    swing = [2, 0, -2, 0][i]
    # Legs: front pair and back pair move against each other, as in a walk.
    for side in (-1, 1):
        f.blob(10 + side * 6.5, 8.5 - swing * side, 2, 2.2, skin)
        f.blob(10 + side * 6.5, 17.5 + swing * side, 2, 2.2, skin)
    f.polygon([(9, 21), (11, 21), (10, 24.5)], skin)
    f.blob(10, 3.5 - (1 if i in (1, 3) else 0) * 0.5, 2.6, 3, skin)
    f.set(8.6, 2.5, BLACK)
    f.set(11, 2.5, BLACK)
    f.blob(10, 13, 6, 7.5, shell, dark)
    # Shell plates.
    f.polygon([(10, 9), (12.5, 11), (12.5, 14.5), (10, 16.5), (7.5, 14.5), (7.5, 11)], dark)
    f.polygon([(10, 10), (11.5, 11.5), (11.5, 14), (10, 15.5), (8.5, 14), (8.5, 11.5)], (90, 170, 70))
    for a in range(6):
        ang = a * math.pi / 3 + math.pi / 6
        f.line(10 + 3 * math.cos(ang), 13 + 3.6 * math.sin(ang), 10 + 5.6 * math.cos(ang), 13 + 7 * math.sin(ang), dark)
    f.outline()
    return f


def butterfly(i):
    f = Frame(32, 29)
    # Ten frames of one wing beat: wide open, closing to nearly shut, opening again.
    open_ = 0.25 + 0.75 * (0.5 + 0.5 * math.cos(i * 2 * math.pi / 10))
    upper, lower, spot, body = (250, 150, 20), (240, 200, 40), (20, 20, 20), (60, 40, 30)
    for side in (-1, 1):
        cx = 16 + side * 7.5 * open_
        f.blob(cx, 10, 7.2 * open_ + 0.6, 7, upper, BLACK)
        f.blob(16 + side * 5.5 * open_, 19.5, 5 * open_ + 0.6, 5.5, lower, BLACK)
        if open_ > 0.45:
            f.ellipse(16 + side * 9 * open_, 8, 1.8 * open_, 1.8, spot)
            f.ellipse(16 + side * 9 * open_, 8, 0.8 * open_, 0.8, (255, 255, 250))
            f.ellipse(16 + side * 5.5 * open_, 20.5, 1.4 * open_, 1.4, (200, 40, 40))
    f.blob(16, 15, 1.5, 9, body, BLACK)
    f.blob(16, 5, 1.8, 1.8, body, BLACK)
    f.line(15.5, 4, 12, 0.5, BLACK)
    f.line(16.5, 4, 20, 0.5, BLACK)
    f.set(12, 0, BLACK)
    f.set(20, 0, BLACK)
    return f


def tank(i):
    f = Frame(32, 36)
    hull, dark, track = (110, 130, 60), (70, 85, 40), (60, 60, 60)
    # Tracks with treads that run back a little every frame.
    for x0 in (3, 24):
        f.rect(x0, 8, x0 + 5, 35, track)
        for y in range(8 + i * 2 % 6, 35, 6):
            f.rect(x0, y, x0 + 5, y + 2, (120, 120, 120))
        for y in range(8, 35):
            f.set(x0, y, BLACK)
            f.set(x0 + 4, y, BLACK)
    f.rect(7, 10, 25, 33, hull)
    f.rect(7, 10, 25, 11, dark)
    f.rect(7, 32, 25, 33, dark)
    f.blob(16, 22, 6, 6, (130, 150, 70), dark)
    f.rect(14.5, 0, 17.5, 16, dark)
    f.rect(15, 0, 17, 15, (90, 100, 50))
    f.blob(16, 22, 2, 2, dark, dark)
    if i == 2:
        f.ellipse(16, 1, 2.5, 1.5, (250, 200, 40))
    f.outline()
    return f


def plane(i, body, trim):
    f = Frame(29, 37)
    # Top view, nose up: the propeller turns a sixth of a half-turn each frame.
    f.polygon([(1, 16), (28, 16), (28, 21), (1, 21)], body)
    f.polygon([(8, 31), (21, 31), (21, 34), (8, 34)], body)
    f.blob(14.5, 20, 3.3, 15, body, OUTLINE)
    f.rect(1, 16, 28, 17, trim)
    f.rect(8, 31, 21, 32, trim)
    f.ellipse(14.5, 13, 2, 3, (150, 210, 250))
    f.ellipse(14.5, 12.5, 1, 1.2, (230, 250, 255))
    f.ellipse(5, 18.5, 1.6, 1.6, (250, 250, 240))
    f.ellipse(24, 18.5, 1.6, 1.6, (250, 250, 240))
    f.ellipse(5, 18.5, 0.8, 0.8, trim)
    f.ellipse(24, 18.5, 0.8, 0.8, trim)
    f.outline()
    ang = i * math.pi / 6
    dx, dy = 9 * math.cos(ang), 1.6 * math.sin(ang)
    f.line(14.5 - dx, 3 - dy, 14.5 + dx, 3 + dy, (70, 70, 70), 1.6)
    f.blob(14.5, 3.5, 1.4, 1.4, (200, 200, 200), OUTLINE)
    return f


def car(i):
    f = Frame(28, 40)
    paint, glass, tyre = (240, 200, 30), (120, 170, 220), (30, 30, 30)
    f.blob(14, 20, 10, 18, paint)
    f.rect(5, 4, 23, 36, paint)
    f.polygon([(7, 11), (21, 11), (19, 16), (9, 16)], glass)
    f.polygon([(9, 29), (19, 29), (21, 32), (7, 32)], glass)
    f.rect(8, 17, 20, 28, (250, 220, 80))
    f.rect(13.5, 2, 14.5, 38, (230, 120, 20))
    lamp = (255, 255, 200) if i == 0 else (250, 250, 60)
    f.ellipse(8.5, 3.5, 2, 1.5, lamp)
    f.ellipse(19.5, 3.5, 2, 1.5, lamp)
    f.rect(7, 36, 10, 37, (220, 30, 30))
    f.rect(18, 36, 21, 37, (220, 30, 30))
    # Wheels stand out at the sides; their treads roll on from frame to frame.
    for x in (0, 23):
        for y in (7, 27):
            f.rect(x, y, x + 5, y + 8, tyre)
            for k in range(y + i, y + 8, 2):
                f.rect(x + 1, k, x + 4, k + 1, (100, 100, 100))
    f.outline()
    return f


def robot(i):
    f = Frame(25, 18)
    metal, dark = (170, 175, 185), (90, 95, 110)
    arm = [0, 2, 0][i]
    f.rect(1, 7 - arm, 4, 14 - arm, metal)
    f.rect(21, 7 + arm, 24, 14 + arm, metal)
    f.rect(5, 4, 20, 16, metal)
    f.rect(5, 15, 20, 17, dark)
    f.line(12.5, 4, 12.5, 1, dark)
    f.ellipse(12.5, 1.2, 1.3, 1.3, [(250, 60, 60), (60, 220, 60), (60, 120, 250)][i])
    f.rect(7, 9, 18, 13, (60, 60, 70))
    eye = (90, 230, 250) if i != 1 else (60, 60, 70)
    f.rect(8, 10, 11, 12, eye)
    f.rect(14, 10, 17, 12, eye)
    f.outline()
    return f


def blue_robot(i):
    f = Frame(38, 36)
    blue, light, dark = (50, 110, 210), (120, 170, 240), (20, 50, 120)
    lift = 3 if i == 1 else 0
    f.rect(3, 12 - lift, 8, 26 - lift, blue)
    f.rect(30, 12 + lift, 35, 26 + lift, blue)
    f.blob(5.5, 27 - lift, 2.8, 2.5, light, dark)
    f.blob(32.5, 27 + lift, 2.8, 2.5, light, dark)
    f.rect(9, 11, 29, 29, blue)
    f.rect(12, 29, 17, 35, dark)
    f.rect(21, 29, 26, 35, dark)
    f.rect(13, 2, 25, 11, light)
    f.line(19, 2, 19, 0, dark)
    f.rect(15, 5, 18, 8, WHITE if i == 1 else (250, 240, 60))
    f.rect(20, 5, 23, 8, WHITE if i == 1 else (250, 240, 60))
    if i == 1:
        f.rect(15, 6, 18, 7, dark)
        f.rect(20, 6, 23, 7, dark)
    f.rect(13, 15, 25, 24, light)
    f.ellipse(19, 19.5, 3, 3, (250, 80, 80) if i == 0 else (80, 230, 120))
    f.outline(dark)
    return f


def ladybug(i):
    f = Frame(25, 30)
    red, spot = (220, 30, 30), BLACK
    # Six legs stepping in three beats.
    steps = [(-1.5, 1.5, -1.5), (0, 0, 0), (1.5, -1.5, 1.5)][i]
    for side in (-1, 1):
        for k, y in enumerate((11, 17, 23)):
            s = steps[k] * side
            f.line(12.5 + side * 7, y, 12.5 + side * 11.5, y - 2 + s, BLACK, 1.2)
    f.line(11, 4, 8, 0.5 + (i == 1), BLACK)
    f.line(14, 4, 17, 0.5 + (i == 1), BLACK)
    f.blob(12.5, 6.5, 4.5, 3.5, BLACK, BLACK)
    eye = (250, 250, 250)
    f.rect(9.5, 5, 11.5, 7, eye)
    f.rect(13.5, 5, 15.5, 7, eye)
    f.blob(12.5, 18, 8.5, 10, red, BLACK)
    f.line(12.5, 9, 12.5, 28, BLACK)
    for sx, sy, r in ((8.5, 13, 1.8), (16.5, 13, 1.8), (7.5, 20, 2), (17.5, 20, 2), (10, 25, 1.5), (15, 25, 1.5)):
        f.ellipse(sx, sy, r, r, spot)
    f.ellipse(9, 12, 0.8, 0.8, (255, 150, 150))
    return f


def balloon(i):
    f = Frame(39, 56)
    colours = [(230, 50, 50), (250, 200, 40), (60, 140, 230), (250, 200, 40), (230, 50, 50)]
    f.ellipse(19.5, 19, 18, 18.5, OUTLINE)
    # Vertical stripes of the envelope.
    for y in range(f.h):
        for x in range(f.w):
            dx, dy = (x + 0.5 - 19.5) / 17, (y + 0.5 - 19) / 17.5
            if dx * dx + dy * dy <= 1:
                band = int((math.asin(max(-1, min(1, dx))) / math.pi + 0.5) * 5)
                f.px[y][x] = colours[min(band, 4)]
    f.polygon([(8, 31), (31, 31), (24, 39), (15, 39)], colours[2])
    f.polygon([(9, 31), (30, 31), (29, 32), (10, 32)], OUTLINE)
    for x0, x1 in ((15, 15.5), (24, 23.5)):
        f.line(x0, 39, x1, 46, (90, 70, 50))
    f.rect(14, 46, 26, 54, (150, 100, 50))
    f.rect(14, 46, 26, 47, (110, 70, 30))
    f.rect(14, 50, 26, 51, (120, 80, 40))
    if i == 0:
        f.polygon([(18, 44), (21, 44), (19.5, 38.5)], (250, 150, 20))
        f.polygon([(18.8, 44), (20.2, 44), (19.5, 41)], (255, 240, 120))
    f.ellipse(12, 11, 2.5, 4, (255, 230, 230) if i == 0 else (255, 210, 210))
    f.outline()
    return f


STRIPS = [
    ("TURTLE", 4, turtle, 8),
    ("BUTT", 10, butterfly, 4),
    ("TANK", 3, tank, 8),
    ("R_AER", 6, lambda i: plane(i, (220, 40, 40), (250, 240, 240)), 8),
    ("B_AER", 6, lambda i: plane(i, (40, 90, 220), (250, 250, 250)), 8),
    ("CAR", 2, car, 8),
    ("ROBOT", 3, robot, 8),
    ("B_ROBOT", 2, blue_robot, 8),
    ("LADYBUG", 3, ladybug, 8),
    ("BALLOON", 2, balloon, 8),
]


def write_bmp(path, frames, bits):
    """An uncompressed indexed BMP (8 or 4 bits per pixel) of the frames side by side."""
    w, h = sum(fr.w for fr in frames), frames[0].h
    rows = [[c for fr in frames for c in fr.px[y]] for y in range(h)]
    palette = [WHITE]
    for row in rows:
        for c in row:
            if c not in palette:
                palette.append(c)
    limit = 1 << bits
    if len(palette) > limit:
        sys.exit("%s: %d colours do not fit %d bits" % (path, len(palette), bits))
    palette += [BLACK] * (limit - len(palette))
    index = {c: i for i, c in reversed(list(enumerate(palette)))}
    row_bytes = ((w * bits + 31) // 32) * 4
    data = bytearray()
    for row in reversed(rows):
        line = bytearray(row_bytes)
        for x, c in enumerate(row):
            if bits == 8:
                line[x] = index[c]
            else:
                line[x // 2] |= index[c] << (4 if x % 2 == 0 else 0)
        data += line
    pal = b"".join(bytes((b, g, r, 0)) for r, g, b in palette)
    offset = 14 + 40 + len(pal)
    header = b"BM" + struct.pack("<IHHI", offset + len(data), 0, 0, offset)
    info = struct.pack("<IiiHHIIiiII", 40, w, h, 1, bits, 0, len(data), 2835, 2835, limit, 0)
    with open(path, "wb") as out:
        out.write(header + info + pal + data)


def main():
    root = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
    folder = os.path.join(root, "resources", "sprites")
    os.makedirs(folder, exist_ok=True)
    for name, count, draw, bits in STRIPS:
        write_bmp(os.path.join(folder, name + ".bmp"), [draw(i) for i in range(count)], bits)


if __name__ == "__main__":
    main()
