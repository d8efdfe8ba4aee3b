#!/usr/bin/env python3
"""Draws the library's bitmaps and writes them as BMP files into resources/.

    mervobmp.bmp  16 x 16, 4 bits, 16 colours: the icon, a flame-coloured drop
    thumb.bmp     80 x 60, 8 bits, 256 colours: the thumbnail, a cool picture wiped by a warm one
    102.bmp       204 x 160, 24 bits, grey: the flame's cooling noise, soft blobs on a dark
                  ground with grey levels 17 to 183, tiling across its edges

Deterministic and standard library only: running it again writes the same bytes. The build
embeds the committed .bmp files and never runs this script.
"""

import math
import os
import struct
import sys


def bmp_file(width, height, bits, palette, rows):
    """A bottom-up BI_RGB BMP file. `rows` are top-down rows of bytes, unpadded."""
    stride = (width * bits + 31) // 32 * 4
    pixels = b"".join(bytes(row) + bytes(stride - len(row)) for row in reversed(rows))
    table = b"".join(struct.pack("<BBBB", b, g, r, 0) for (r, g, b) in palette)
    offset = 14 + 40 + len(table)
    file_header = struct.pack("<2sIHHI", b"BM", offset + len(pixels), 0, 0, offset)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, bits, 0, len(pixels), 2835, 2835,
                       len(palette), 0)
    return file_header + info + table + pixels


def pack_nibbles(indices):
    row = bytearray((len(indices) + 1) // 2)
    for x, i in enumerate(indices):
        row[x // 2] |= i << 4 if x % 2 == 0 else i
    return row


def lerp(a, b, t):
    return a + (b - a) * t


def ramp(stops, count):
    """`count` colours spread evenly along the colour stops."""
    out = []
    for i in range(count):
        t = i / (count - 1) * (len(stops) - 1)
        k = min(int(t), len(stops) - 2)
        f = t - k
        out.append(tuple(round(lerp(stops[k][c], stops[k + 1][c], f)) for c in range(3)))
    return out


def smoothstep(e0, e1, x):
    t = min(max((x - e0) / (e1 - e0), 0.0), 1.0)
    return t * t * (3 - 2 * t)


def icon():
    """A drop with its tip up, glowing from a hot core near its bottom, outlined in dark red."""
    palette = [(255, 255, 255), (96, 16, 0)]
    palette += ramp([(176, 24, 0), (240, 96, 0), (255, 184, 16), (255, 248, 200)], 14)
    size = 16
    cx, cy, radius = 7.5, 10.0, 5.2

    def inside(x, y):
        if math.hypot(x - cx, y - cy) <= radius:
            return True
        # The tip: a cone from the circle up to (cx, 0.5), tangent-ish to the circle.
        if 0.5 <= y <= cy:
            half = radius * (y - 0.5) / (cy - 0.5)
            return abs(x - cx) <= half
        return False

    rows = []
    for y in range(size):
        row = []
        for x in range(size):
            px, py = x + 0.5, y + 0.5
            if not inside(px, py):
                row.append(0)
            elif not all(inside(px + dx, py + dy) for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1))):
                row.append(1)
            else:
                heat = 1.0 - min(math.hypot(px - cx, (py - cy - 1.5) * 0.8) / 7.0, 1.0)
                row.append(2 + round(heat * 13))
        rows.append(pack_nibbles(row))
    return bmp_file(size, size, 4, palette, rows)


def thumbnail():
    """A cool rippled picture on the left, a warm sunlit one coming in from the right, and the
    bright slanted edge of the wipe between them."""
    cool = ramp([(8, 24, 72), (24, 96, 168), (150, 220, 240)], 120)
    warm = ramp([(96, 16, 8), (224, 96, 16), (255, 224, 96)], 120)
    edge = ramp([(255, 240, 200), (255, 255, 255)], 16)
    palette = cool + warm + edge
    width, height = 80, 60
    rows = []
    for y in range(height):
        row = bytearray(width)
        edge_x = 46 - (y - height / 2) * 0.45
        for x in range(width):
            d = x - edge_x
            if abs(d) < 1.5:
                row[x] = 240 + round((1.5 - abs(d)) / 1.5 * 15)
            elif d < 0:
                wave = 0.5 + 0.5 * math.sin(x * 0.35 + math.sin(y * 0.2) * 2.0)
                t = 0.65 * (1 - y / height) + 0.35 * wave
                row[x] = round(t * 119)
            else:
                sun = math.hypot(x - 66, y - 16) / 50
                row[x] = 120 + round((1 - min(sun, 1.0)) * 119)
        rows.append(row)
    return bmp_file(width, height, 8, palette, rows)


class Lcg:
    """The same recurrence every run, whatever the Python version."""

    def __init__(self, seed):
        self.seed = seed

    def next(self):
        self.seed = (self.seed * 134775813 + 1) % 2**32
        return self.seed / 2**32


def periodic_value_noise(width, height, cells_x, cells_y, rng):
    """Value noise on a lattice that wraps at the picture's edges, smoothly interpolated."""
    lattice = [[rng.next() for _ in range(cells_x)] for _ in range(cells_y)]
    out = []
    for y in range(height):
        fy = y / height * cells_y
        y0 = int(fy)
        ty = smoothstep(0.0, 1.0, fy - y0)
        row = []
        for x in range(width):
            fx = x / width * cells_x
            x0 = int(fx)
            tx = smoothstep(0.0, 1.0, fx - x0)
            a = lattice[y0 % cells_y][x0 % cells_x]
            b = lattice[y0 % cells_y][(x0 + 1) % cells_x]
            c = lattice[(y0 + 1) % cells_y][x0 % cells_x]
            d = lattice[(y0 + 1) % cells_y][(x0 + 1) % cells_x]
            row.append(lerp(lerp(a, b, tx), lerp(c, d, tx), ty))
        out.append(row)
    return out


def periodic_blobs(width, height, count, rng):
    """Round Gaussian blobs of random place, size and strength, wrapping at the edges."""
    field = [[0.0] * width for _ in range(height)]
    for _ in range(count):
        cx, cy = rng.next() * width, rng.next() * height
        sigma = 6 + rng.next() * 8
        strength = 0.4 + rng.next() * 0.6
        reach = int(3 * sigma)
        left, top = math.floor(cx), math.floor(cy)
        for y in range(top - reach, top + reach + 1):
            row = field[y % height]
            for x in range(left - reach, left + reach + 1):
                d2 = (x - cx) ** 2 + (y - cy) ** 2
                row[x % width] += strength * math.exp(-d2 / (2 * sigma * sigma))
    return field


def cooling_noise():
    """Soft blobs rising from a dark ground, with a faint grain of value noise over all."""
    width, height = 204, 160
    low, high = 17, 183
    rng = Lcg(102)
    blobs = periodic_blobs(width, height, 30, rng)
    grain = periodic_value_noise(width, height, 17, 16, rng)
    shaped = [[(1 - math.exp(-1.5 * b)) ** 1.3 + 0.08 * g for b, g in zip(br, gr)]
              for br, gr in zip(blobs, grain)]
    lo = min(map(min, shaped))
    hi = max(map(max, shaped))
    rows = []
    for line in shaped:
        row = bytearray()
        for v in line:
            grey = low + round((v - lo) / (hi - lo) * (high - low))
            row += bytes((grey, grey, grey))
        rows.append(row)
    return bmp_file(width, height, 24, [], rows)


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    out_dir = sys.argv[1] if len(sys.argv) > 1 else os.path.join(root, "resources")
    for name, data in (("mervobmp.bmp", icon()), ("thumb.bmp", thumbnail()),
                       ("102.bmp", cooling_noise())):
        with open(os.path.join(out_dir, name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
