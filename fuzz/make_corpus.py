#!/usr/bin/env python3
"""Writes the fuzz targets' seed corpora into fuzz/corpus/<target>/: a few small, valid inputs
each, so that the fuzzers start from every format's main paths. The committed files are this
script's output; run it again only to change them. JPEG seeds need the ffmpeg program."""

import base64
import os
import shutil
import struct
import subprocess
import tempfile
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))


def write(target, name, data):
    folder = os.path.join(HERE, "corpus", target)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)


# ---- settings streams ------------------------------------------------------------------------
# fuzz_settings input: effect index (registration order Water, Fire, Wind, Earth), stage width
# and height bytes, then the stream as WriteSettings writes it.

def integer(v):
    return struct.pack("<i", v)


def string(s):
    return struct.pack("<H", len(s)) + s.encode("latin-1")


def boolean(b):
    return bytes([1 if b else 0])


def settings_seeds():
    water = lambda mode, name, direction: (
        integer(1) + integer(mode) + string(name) + string("") + integer(direction))
    fire = lambda mode, name, direction, start, end: (
        integer(1) + integer(mode) + string(name) + string("") + integer(direction) +
        integer(start) + integer(end))
    wind = lambda mode, direction, size: (
        integer(1) + integer(mode) + string("") + string("") + integer(direction) + integer(size))
    earth = lambda mode, name, direction, deformation, sx, sy, border: (
        integer(1) + integer(mode) + string(name) + string("Internal") + integer(direction) +
        integer(deformation) + integer(sx) + integer(sy) + boolean(border))
    seeds = {
        "water_circles": (0, water(0, "a", 0)),
        "water_rain": (0, water(1, "a", 0)),
        "water_reflect_east": (0, water(4, "a", 2)),
        "water_blur_by_number": (0, water(5, "1", 7)),
        "water_rain2": (0, water(6, "", 0)),
        "fire_circle": (1, fire(0, "a", 0, 0, 0)),
        "fire_page2_custom_colors": (1, fire(4, "", 3, 0x0000FF, 0x00FFFF)),
        "fire_real_fire": (1, fire(5, "", 0, 0, 0)),
        "wind_sand": (2, wind(0, 0, 100)),
        "wind_push_south_west": (2, wind(2, 5, 100)),
        "wind_explosion_half": (2, wind(7, 0, 50)),
        "earth_puzzle": (3, earth(1, "", 0, 50, 10, 10, True)),
        "earth_run_away": (3, earth(3, "", 0, 100, 2, 50, False)),
        "earth_break": (3, earth(4, "a", 0, 0, 2, 2, False)),
        "earth_step_up": (3, earth(5, "", 1, 0, 2, 2, False)),
    }
    for i, (name, (effect, stream)) in enumerate(sorted(seeds.items())):
        write("fuzz_settings", name, bytes([effect, 7 + 5 * i, 3 + 4 * i]) + stream)


# ---- BMP files and packed DIBs ---------------------------------------------------------------

def dib(width, height, bits, rows, palette=b"", compression=0, header_size=40, masks=b""):
    """A packed DIB: header, masks, palette, pixel data (rows already in file order)."""
    pixels = b"".join(rows)
    colors = len(palette) // 4
    header = struct.pack("<IiiHHIIiiII", header_size, width, height, 1, bits, compression,
                         len(pixels), 2835, 2835, colors, 0)
    header += b"\0" * (header_size - 40)
    return header + masks + palette + pixels


def bmp_file(packed, pixel_offset_in_dib):
    return (b"BM" + struct.pack("<IHHI", 14 + len(packed), 0, 0, 14 + pixel_offset_in_dib) +
            packed)


def padded(row):
    return row + b"\0" * (-len(row) % 4)


def bmp_seeds():
    seeds = {}
    # 24 bits, 3 x 2, bottom-up.
    rows = [padded(bytes([0, 0, 255, 0, 255, 0, 255, 0, 0])),
            padded(bytes([10, 20, 30, 40, 50, 60, 70, 80, 90]))]
    seeds["rgb24_3x2"] = (dib(3, 2, 24, rows), 40)
    # 32 bits, 2 x 2, top-down (negative height), fourth bytes as alpha.
    rows = [bytes([1, 2, 3, 255, 4, 5, 6, 128]), bytes([7, 8, 9, 0, 10, 11, 12, 64])]
    seeds["rgba32_topdown_2x2"] = (dib(2, -2, 32, rows), 40)
    # 8 bits with a four-colour palette, 4 x 3.
    palette = b"".join(bytes([b, g, r, 0]) for r, g, b in
                       [(0, 0, 0), (255, 0, 0), (0, 255, 0), (0, 0, 255)])
    rows = [bytes([0, 1, 2, 3]), bytes([3, 2, 1, 0]), bytes([1, 1, 2, 2])]
    seeds["pal8_4x3"] = (dib(4, 3, 8, rows, palette), 40 + len(palette))
    # 8 bits, run-length encoded: two runs, an absolute run, end of line, end of bitmap.
    rle8 = bytes([2, 1, 2, 2, 0, 0, 0, 4, 3, 2, 1, 0, 0, 0, 0, 1])
    seeds["rle8_4x2"] = (dib(4, 2, 8, [rle8], palette, compression=1), 40 + len(palette))
    # 4 bits, run-length encoded, with a delta.
    rle4 = bytes([4, 0x12, 0, 0, 0, 2, 1, 0, 2, 0x30, 0, 1])
    seeds["rle4_4x3"] = (dib(4, 3, 4, [rle4], palette, compression=2), 40 + len(palette))
    # 1 bit, 10 x 2: the row is padded past its 2 bytes.
    mono = bytes([0, 0, 0, 0, 255, 255, 255, 0])
    rows = [padded(bytes([0b10101010, 0b11000000])), padded(bytes([0b01010101, 0b00000000]))]
    seeds["mono1_10x2"] = (dib(10, 2, 1, rows, mono), 40 + len(mono))
    # 16 bits with bit-field masks (5-6-5), 2 x 1.
    masks = struct.pack("<III", 0xF800, 0x07E0, 0x001F)
    rows = [padded(struct.pack("<HH", 0xF800, 0x07FF))]
    seeds["bitfields16_2x1"] = (dib(2, 1, 16, rows, compression=3, masks=masks), 52)
    for name, (packed, offset) in seeds.items():
        write("fuzz_bmp", name + ".bmp", bmp_file(packed, offset))
        write("fuzz_dib", name + ".dib", packed)
    write("fuzz_dib", "rgb24_3x2.bmp", bmp_file(*seeds["rgb24_3x2"]))


# ---- PNG -------------------------------------------------------------------------------------

def chunk(kind, data):
    return (struct.pack(">I", len(data)) + kind + data +
            struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF))


def png(width, height, depth, color_type, rows, extra=b"", interlace=0):
    raw = b"".join(b"\0" + r for r in rows)  # filter type 0 on every row
    ihdr = struct.pack(">IIBBBBB", width, height, depth, color_type, 0, 0, interlace)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", ihdr) + extra +
            chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def png_seeds():
    write("fuzz_png", "rgb_3x2.png",
          png(3, 2, 8, 2, [bytes([255, 0, 0, 0, 255, 0, 0, 0, 255]), bytes(range(9))]))
    write("fuzz_png", "rgba_2x2.png",
          png(2, 2, 8, 6, [bytes([1, 2, 3, 255, 4, 5, 6, 0]), bytes([7, 8, 9, 128, 0, 0, 0, 64])]))
    plte = chunk(b"PLTE", bytes([0, 0, 0, 255, 255, 255, 255, 0, 0]))
    trns = chunk(b"tRNS", bytes([0, 255, 128]))
    write("fuzz_png", "palette_4x1.png", png(4, 1, 2, 3, [bytes([0b00011000])], plte + trns))
    write("fuzz_png", "grey16_1x1.png", png(1, 1, 16, 0, [bytes([0x12, 0x34])]))
    # Adam7 interlaced, 3 x 3 grey: the passes' rows, each with its filter byte.
    passes = [b"\0\x10", b"\0\x20", b"\0\x30", b"\0\x40", b"\0\x50\x60", b"\0\x70", b"\0\x80",
              b"\0\x90\xa0\xb0"]
    ihdr = struct.pack(">IIBBBBB", 3, 3, 8, 0, 0, 0, 1)
    interlaced = (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", ihdr) +
                  chunk(b"IDAT", zlib.compress(b"".join(passes), 9)) + chunk(b"IEND", b""))
    write("fuzz_png", "grey_interlaced_3x3.png", interlaced)


# ---- JPEG ------------------------------------------------------------------------------------

def jpeg_seeds():
    ffmpeg = shutil.which("ffmpeg")
    if not ffmpeg:
        print("ffmpeg not found: JPEG seeds left as they are")
        return
    with tempfile.TemporaryDirectory() as tmp:
        for name, size, pix_fmt in [("yuv444_3x2", "3x2", "yuvj444p"),
                                    ("yuv420_5x3", "5x3", "yuvj420p"),
                                    ("grey_4x4", "4x4", "gray")]:
            out = os.path.join(tmp, name + ".jpg")
            subprocess.run([ffmpeg, "-v", "error", "-f", "lavfi", "-i",
                            "testsrc=size=%s:rate=1" % size, "-frames:v", "1",
                            "-pix_fmt", pix_fmt, "-q:v", "5", out], check=True)
            with open(out, "rb") as f:
                write("fuzz_jpeg", name + ".jpg", f.read())


# ---- movies ----------------------------------------------------------------------------------

def movie_seeds():
    water = integer(1) + integer(0) + string("drop") + string("") + integer(0)
    settings = base64.b64encode(water).decode()
    write("fuzz_movie", "full.json", ("""{ "format": "mervo-movie", "version": 1,
  "stage": { "width": 64, "height": 48 }, "fps": 30,
  "cast": [ { "name": "Internal",
              "members": [ { "number": 1, "name": "drop", "picture": "drop.png" } ] } ],
  "score": [
    { "frame": "a.png", "duration": 1000 },
    { "transition": { "class": "{5E396A67-D318-4D8E-A50D-834CA5CA7AE0}", "name": "MervoWater",
                      "duration": 2000, "settings": "%s" } },
    { "frame": "b.png", "duration": 1000 } ] }
""" % settings).encode())
    write("fuzz_movie", "two_transitions.json", b"""{"format":"mervo-movie","version":1,
"stage":{"width":7,"height":3},"score":[{"frame":"a.png"},
{"transition":{"class":"{00000000-0000-0000-0000-000000000000}"}},{"frame":"b.png"},
{"transition":{"class":"{11111111-2222-3333-4444-555555555555}","duration":0,"settings":""}},
{"frame":"c.png","duration":0}]}
""")
    # A number the JSON parser cannot hold: it must become the program's own error.
    write("fuzz_movie", "number_overflow.json",
          b'{"format":"mervo-movie","version":1,"stage":{"width":1e400,"height":1},"score":[]}\n')
    write("fuzz_movie", "frames_only.json", b"""{"format":"mervo-movie","version":1,
"stage":{"width":1,"height":1},"fps":1000,"cast":[{"members":[]}],"score":[{"frame":"a.png"}]}
""")


if __name__ == "__main__":
    settings_seeds()
    bmp_seeds()
    png_seeds()
    jpeg_seeds()
    movie_seeds()
