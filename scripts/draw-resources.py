#!/usr/bin/env python3
"""Draws Zelvar's pictures: tool button glyphs, style bitmaps, the About
picture, the cursors and the program icon. Pure Python (zlib), no imaging
library needed. Writes into resources/; run from anywhere:

    python3 scripts/draw-resources.py
"""
import math
import os
import struct
import zlib

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "resources")

# The 16 colours of the classic VGA palette.
PALETTE = [
    (0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0),
    (0, 0, 128), (128, 0, 128), (0, 128, 128), (192, 192, 192),
    (128, 128, 128), (255, 0, 0), (0, 255, 0), (255, 255, 0),
    (0, 0, 255), (255, 0, 255), (0, 255, 255), (255, 255, 255),
]
BLACK, MAROON, GREEN, OLIVE, NAVY, PURPLE, TEAL, SILVER = range(8)
GRAY, RED, LIME, YELLOW, BLUE, FUCHSIA, AQUA, WHITE = range(8, 16)
CLEAR = FUCHSIA  # the transparent index of glyphs and cursors


def png_chunk(kind, data):
    c = struct.pack(">I", len(data)) + kind + data
    return c + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)


def write_indexed_png(path, pixels, transparent=None):
    """pixels: rows of palette indices 0..15; written as a 4-bit palette PNG."""
    h, w = len(pixels), len(pixels[0])
    raw = bytearray()
    for row in pixels:
        raw.append(0)
        for x in range(0, w, 2):
            hi = row[x]
            lo = row[x + 1] if x + 1 < w else 0
            raw.append((hi << 4) | lo)
    data = b"\x89PNG\r\n\x1a\n"
    data += png_chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 4, 3, 0, 0, 0))
    data += png_chunk(b"PLTE", bytes(v for c in PALETTE for v in c))
    if transparent is not None:
        data += png_chunk(b"tRNS", bytes(0 if i == transparent else 255 for i in range(16)))
    data += png_chunk(b"IDAT", zlib.compress(bytes(raw), 9))
    data += png_chunk(b"IEND", b"")
    save(path, data)


def write_rgba_png(path, pixels):
    h, w = len(pixels), len(pixels[0])
    raw = bytearray()
    for row in pixels:
        raw.append(0)
        for p in row:
            raw.extend(p)
    data = b"\x89PNG\r\n\x1a\n"
    data += png_chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0))
    data += png_chunk(b"IDAT", zlib.compress(bytes(raw), 9))
    data += png_chunk(b"IEND", b"")
    save(path, data)


def save(path, data):
    full = os.path.join(ROOT, path)
    os.makedirs(os.path.dirname(full), exist_ok=True)
    with open(full, "wb") as f:
        f.write(data)


class Canvas:
    """A small indexed-colour canvas with the drawing we need."""

    def __init__(self, w, h, fill):
        self.w, self.h = w, h
        self.p = [[fill] * w for _ in range(h)]

    def set(self, x, y, c):
        if 0 <= x < self.w and 0 <= y < self.h:
            self.p[y][x] = c

    def get(self, x, y):
        return self.p[y][x]

    def rect(self, x0, y0, x1, y1, c):
        for y in range(y0, y1 + 1):
            for x in range(x0, x1 + 1):
                self.set(x, y, c)

    def frame(self, x0, y0, x1, y1, c):
        for x in range(x0, x1 + 1):
            self.set(x, y0, c)
            self.set(x, y1, c)
        for y in range(y0, y1 + 1):
            self.set(x0, y, c)
            self.set(x1, y, c)

    def line(self, x0, y0, x1, y1, c, width=1):
        n = max(abs(x1 - x0), abs(y1 - y0), 1)
        for i in range(n + 1):
            x = round(x0 + (x1 - x0) * i / n)
            y = round(y0 + (y1 - y0) * i / n)
            for dx in range(width):
                for dy in range(width):
                    self.set(x + dx, y + dy, c)

    def ellipse(self, cx, cy, rx, ry, c):
        for y in range(int(cy - ry) - 1, int(cy + ry) + 2):
            for x in range(int(cx - rx) - 1, int(cx + rx) + 2):
                if ((x - cx) / rx) ** 2 + ((y - cy) / ry) ** 2 <= 1.0:
                    self.set(x, y, c)

    def ring(self, cx, cy, r, c, thickness=1.0):
        for y in range(int(cy - r) - 2, int(cy + r) + 3):
            for x in range(int(cx - r) - 2, int(cx + r) + 3):
                d = math.hypot(x - cx, y - cy)
                if r - thickness <= d <= r:
                    self.set(x, y, c)

    def polygon(self, pts, c):
        ys = [p[1] for p in pts]
        for y in range(int(min(ys)), int(max(ys)) + 1):
            yc = y + 0.5
            xs = []
            for i in range(len(pts)):
                (xa, ya), (xb, yb) = pts[i], pts[(i + 1) % len(pts)]
                if (ya <= yc < yb) or (yb <= yc < ya):
                    xs.append(xa + (yc - ya) * (xb - xa) / (yb - ya))
            xs.sort()
            for i in range(0, len(xs) - 1, 2):
                for x in range(int(math.ceil(xs[i] - 0.5)), int(math.floor(xs[i + 1] - 0.5)) + 1):
                    self.set(x, y, c)

    def stamp(self, x0, y0, rows, colours):
        for y, row in enumerate(rows):
            for x, ch in enumerate(row):
                if ch in colours:
                    self.set(x0 + x, y0 + y, colours[ch])

    def flood(self, x, y, c):
        old = self.get(x, y)
        if old == c:
            return
        todo = [(x, y)]
        while todo:
            x, y = todo.pop()
            if 0 <= x < self.w and 0 <= y < self.h and self.p[y][x] == old:
                self.p[y][x] = c
                todo += [(x + 1, y), (x - 1, y), (x, y + 1), (x, y - 1)]


def disabled(c):
    """The disabled image of a glyph: an engraved grey shape with a white
    highlight below and to the right, as disabled tool buttons show."""
    out = Canvas(c.w, c.h, CLEAR)
    shape = [[c.get(x, y) not in (CLEAR, WHITE, SILVER, YELLOW, AQUA, LIME) for x in range(c.w)] for y in range(c.h)]
    for y in range(c.h):
        for x in range(c.w):
            if shape[y][x]:
                out.set(x + 1, y + 1, WHITE)
    for y in range(c.h):
        for x in range(c.w):
            if shape[y][x]:
                out.set(x, y, GRAY)
    return out


# ---- style bitmaps, 18 x 18 -------------------------------------------------

BOLD = """
..................
..................
..................
...##########.....
....###....###....
....###.....###...
....###.....###...
....###....###....
....#########.....
....###....###....
....###.....###...
....###.....###...
....###.....###...
....###....###....
...##########.....
..................
..................
..................
"""

ITALIC = """
..................
..................
..................
.........######...
...........##.....
..........###.....
..........##......
.........###......
.........##.......
........###.......
........##........
.......###........
.......##.........
......###.........
....######........
..................
..................
..................
"""

UNDERLINE = """
..................
..................
...####....####...
....##......##....
....##......##....
....##......##....
....##......##....
....##......##....
....##......##....
....##......##....
....##......##....
.....##....##.....
......######......
..................
...############...
..................
..................
..................
"""


def grid(text):
    return [r for r in text.strip("\n").split("\n")]


def style_bitmap(name, text):
    c = Canvas(18, 18, CLEAR)
    c.stamp(0, 0, grid(text), {"#": BLACK})
    write_indexed_png("bitmaps/%s.png" % name, c.p, CLEAR)


# ---- tool button glyphs, 18 x 18 --------------------------------------------

QUESTION = """
.####.
##..##
....##
...##.
..##..
..##..
......
..##..
"""


def glyph_help():
    c = Canvas(18, 18, CLEAR)
    c.ellipse(8.5, 8.5, 8, 8, YELLOW)
    c.ring(8.5, 8.5, 8.6, OLIVE, 1.2)
    c.stamp(6, 4, grid(QUESTION), {"#": NAVY})
    return c


def glyph_about():
    c = Canvas(18, 18, CLEAR)
    c.ellipse(8.5, 8.5, 8, 8, BLUE)
    c.ring(8.5, 8.5, 8.6, NAVY, 1.2)
    c.rect(8, 3, 9, 4, WHITE)
    c.rect(8, 7, 9, 13, WHITE)
    c.rect(7, 7, 7, 7, WHITE)
    c.rect(7, 13, 10, 13, WHITE)
    return c


def glyph_exit():
    c = Canvas(18, 18, CLEAR)
    c.rect(2, 1, 10, 16, GRAY)          # door frame
    c.frame(2, 1, 10, 16, BLACK)
    c.polygon([(3, 2), (8, 4), (8, 17), (3, 15)], MAROON)  # the open door
    c.set(7, 10, YELLOW)                # its knob
    c.rect(10, 8, 14, 9, RED)           # arrow out of the door
    c.polygon([(13, 5), (17.5, 8.5), (13, 12.5)], RED)
    return c


def tray(c):
    c.rect(2, 12, 15, 16, OLIVE)
    c.rect(3, 12, 14, 14, YELLOW)
    c.frame(2, 11, 15, 16, BLACK)


def glyph_install():
    c = Canvas(18, 18, CLEAR)
    tray(c)
    c.rect(7, 1, 10, 6, GREEN)
    c.polygon([(4, 6), (13.5, 6), (8.75, 11.5)], GREEN)
    c.frame(7, 1, 10, 1, BLACK)
    return c


def glyph_uninstall():
    c = Canvas(18, 18, CLEAR)
    tray(c)
    c.line(4, 1, 12, 9, RED, 2)
    c.line(12, 1, 4, 9, RED, 2)
    return c


def printer(c):
    c.rect(5, 1, 12, 7, WHITE)          # paper going in
    c.frame(5, 1, 12, 7, BLACK)
    c.rect(1, 7, 16, 13, SILVER)        # body
    c.frame(1, 7, 16, 13, BLACK)
    c.rect(3, 9, 14, 9, GRAY)
    c.set(14, 11, LIME)                 # power light
    c.rect(4, 13, 13, 16, WHITE)        # paper out
    c.frame(4, 13, 13, 16, BLACK)
    c.rect(6, 14, 11, 14, GRAY)


def glyph_print():
    c = Canvas(18, 18, CLEAR)
    printer(c)
    return c


def glyph_printer_choice():
    c = Canvas(18, 18, CLEAR)
    printer(c)
    # a drop-down arrow: choose among printers
    c.rect(12, 0, 17, 5, NAVY)
    c.polygon([(12.5, 1.5), (17, 1.5), (14.75, 4)], WHITE)
    return c


def tool_glyph(name, canvas, with_disabled=True):
    write_indexed_png("bitmaps/%s.png" % name, canvas.p, CLEAR)
    if with_disabled:
        write_indexed_png("bitmaps/%s_DISABLED.png" % name, disabled(canvas).p, CLEAR)


# ---- the About picture "PELIKRON", 120 x 125 --------------------------------

def pelikron():
    c = Canvas(120, 125, AQUA)
    c.ellipse(98, 20, 11, 11, YELLOW)                # sun
    c.ring(98, 20, 11.5, OLIVE, 1)
    for i, (x, y) in enumerate([(14, 16), (40, 10), (66, 22)]):  # clouds
        c.ellipse(x, y, 9, 4, WHITE)
        c.ellipse(x + 7, y - 2, 6, 4, WHITE)
    c.rect(0, 96, 119, 124, BLUE)                    # the sea
    for y in range(99, 125, 6):
        for x in range((y * 7) % 11, 120, 16):
            c.line(x, y, x + 5, y, NAVY)
    c.rect(70, 84, 79, 124, MAROON)                  # mooring post
    c.frame(70, 84, 79, 124, BLACK)
    c.ellipse(74.5, 84, 5, 2, OLIVE)
    # legs and feet on the post
    c.line(63, 74, 66, 84, YELLOW, 2)
    c.line(71, 74, 72, 84, YELLOW, 2)
    c.rect(62, 83, 69, 84, OLIVE)
    c.rect(70, 83, 76, 84, OLIVE)
    # body and wing
    c.ellipse(70, 64, 24, 14, WHITE)
    c.polygon([(52, 56), (82, 52), (100, 62), (92, 72), (60, 70)], SILVER)
    c.polygon([(88, 58), (110, 64), (100, 70), (90, 68)], GRAY)   # tail feathers
    c.line(60, 62, 92, 62, GRAY)
    c.line(62, 66, 90, 67, GRAY)
    # neck curving up to the head
    c.polygon([(50, 60), (56, 52), (50, 40), (44, 30), (38, 32), (44, 44), (46, 56)], WHITE)
    c.ellipse(40, 28, 8, 7, WHITE)                   # head
    c.polygon([(38, 21), (46, 22), (42, 26)], YELLOW)  # crest
    c.ellipse(42, 27, 1.5, 1.5, BLACK)               # eye
    # the long beak with its pouch
    c.polygon([(34, 26), (36, 31), (6, 40), (4, 38)], YELLOW)
    c.polygon([(35, 31), (6, 40), (14, 48), (28, 44)], OLIVE)
    c.line(34, 26, 4, 38, OLIVE)
    c.line(36, 31, 6, 40, BLACK)
    # outline strokes to set the bird off the sky
    for y in range(c.h):
        for x in range(c.w):
            if c.get(x, y) in (WHITE, SILVER) and y > 18:
                for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1)):
                    xx, yy = x + dx, y + dy
                    if 0 <= xx < c.w and 0 <= yy < c.h and c.get(xx, yy) == AQUA:
                        c.set(xx, yy, GRAY)
    return c


# ---- cursors, 32 x 32 ---------------------------------------------------------

HAND = """
.##..............
#..#.............
#..#.............
#..#.............
#..#.............
#..###...........
#..#..###........
#..#..#..###.....
#..#..#..#..##...
#..#..#..#..#.#..
#.............#..
#.............#..
#.............#..
#............#...
.#...........#...
.#..........#....
..#.........#....
..#.........#....
..###########....
"""


def cursor_hand():
    c = Canvas(32, 32, CLEAR)
    c.stamp(0, 0, grid(HAND), {"#": BLACK})
    c.flood(2, 3, WHITE)
    c.flood(5, 12, WHITE)
    return c


def cursor_zoom():
    c = Canvas(32, 32, CLEAR)
    c.ellipse(12, 12, 9, 9, WHITE)
    c.ring(12, 12, 10, BLACK, 2)
    c.rect(8, 11, 16, 12, BLACK)   # a plus sign in the lens
    c.rect(11, 8, 12, 16, BLACK)
    c.line(18, 18, 27, 27, BLACK, 3)
    return c


# ---- program icon -----------------------------------------------------------

def icon(size):
    """A sheet of paper with a large serif "A", drawn at 4x and averaged."""
    s = 4
    n = size * s
    c = [[(0, 0, 0, 0)] * n for _ in range(n)]

    def put_poly(pts, rgba):
        pts = [(x * n, y * n) for x, y in pts]
        ys = [p[1] for p in pts]
        for y in range(max(0, int(min(ys))), min(n, int(max(ys)) + 1)):
            yc = y + 0.5
            xs = []
            for i in range(len(pts)):
                (xa, ya), (xb, yb) = pts[i], pts[(i + 1) % len(pts)]
                if (ya <= yc < yb) or (yb <= yc < ya):
                    xs.append(xa + (yc - ya) * (xb - xa) / (yb - ya))
            xs.sort()
            for i in range(0, len(xs) - 1, 2):
                for x in range(max(0, int(math.ceil(xs[i] - 0.5))), min(n, int(math.floor(xs[i + 1] - 0.5)) + 1)):
                    c[y][x] = rgba

    ink = (20, 40, 120, 255)
    # paper with a folded corner
    put_poly([(0.12, 0.04), (0.70, 0.04), (0.90, 0.24), (0.90, 0.96), (0.12, 0.96)], (60, 60, 60, 255))
    put_poly([(0.15, 0.07), (0.68, 0.07), (0.87, 0.26), (0.87, 0.93), (0.15, 0.93)], (255, 255, 255, 255))
    put_poly([(0.68, 0.07), (0.68, 0.26), (0.87, 0.26)], (200, 200, 200, 255))
    # the letter A: two strokes, a bar and serifs
    put_poly([(0.45, 0.16), (0.55, 0.16), (0.34, 0.80), (0.25, 0.80)], ink)
    put_poly([(0.45, 0.16), (0.55, 0.16), (0.78, 0.80), (0.64, 0.80)], ink)
    put_poly([(0.34, 0.56), (0.66, 0.56), (0.69, 0.64), (0.31, 0.64)], ink)
    put_poly([(0.19, 0.78), (0.41, 0.78), (0.41, 0.83), (0.19, 0.83)], ink)
    put_poly([(0.58, 0.78), (0.84, 0.78), (0.84, 0.83), (0.58, 0.83)], ink)
    # a red baseline under the sample
    put_poly([(0.19, 0.87), (0.84, 0.87), (0.84, 0.89), (0.19, 0.89)], (200, 30, 30, 255))

    out = []
    for y in range(size):
        row = []
        for x in range(size):
            acc = [0, 0, 0, 0]
            for dy in range(s):
                for dx in range(s):
                    r, g, b, a = c[y * s + dy][x * s + dx]
                    acc[0] += r * a
                    acc[1] += g * a
                    acc[2] += b * a
                    acc[3] += a
            a = acc[3]
            row.append((acc[0] // a, acc[1] // a, acc[2] // a, a // (s * s)) if a else (0, 0, 0, 0))
        out.append(row)
    return out


def main():
    style_bitmap("BOLD", BOLD)
    style_bitmap("ITALIC", ITALIC)
    style_bitmap("UNDERLINE", UNDERLINE)
    tool_glyph("ABOUT", glyph_about())
    tool_glyph("HELP", glyph_help())
    tool_glyph("INSTALL", glyph_install())
    tool_glyph("UNINSTALL", glyph_uninstall())
    tool_glyph("EXIT", glyph_exit())
    tool_glyph("PRINTER", glyph_printer_choice())
    tool_glyph("PRINT", glyph_print(), with_disabled=False)
    write_indexed_png("bitmaps/PELIKRON.png", pelikron().p)
    write_indexed_png("cursors/HAND.png", cursor_hand().p, CLEAR)
    write_indexed_png("cursors/ZOOM.png", cursor_zoom().p, CLEAR)
    for size in (16, 32, 48, 128):
        write_rgba_png("icons/zelvar-%d.png" % size, icon(size))


if __name__ == "__main__":
    main()
