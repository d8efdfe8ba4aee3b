#!/usr/bin/python3
"""Writes BMP and JPEG files as other programs write them, each with a reference decoding.

    foreign_pictures.py DIR

For every file NAME.bmp or NAME.jpg it writes NAME.ref.png, the same picture as an independent
decoder reads it (PIL, or ffmpeg where PIL cannot read the file), and a line "NAME.EXT DECODER
BITS WRITER" in DIR/manifest.txt: BITS is how many top bits of each channel the file holds
(decoders widen 4, 5 and 6 bits to 8 in different ways). Exits 77 when PIL, ImageMagick's convert or ffmpeg is missing.
"""
import shutil
import struct
import subprocess
import sys
from pathlib import Path

try:
    from PIL import Image, ImageOps
except ImportError:
    sys.exit(77)
if not shutil.which("convert") or not shutil.which("ffmpeg"):
    sys.exit(77)

out = Path(sys.argv[1])
out.mkdir(parents=True, exist_ok=True)
manifest = []

# 101 pixels wide: ImageMagick pads each RLE row's runs to a multiple of four pixels, so an odd
# width gets runs past the row. Long runs, short runs and lone pixels on every row.
WIDTH, HEIGHT = 101, 7


def palette(count):
    return [((i * 37) % 256, (i * 91 + 40) % 256, (i * 151 + 7) % 256) for i in range(count)]


def index_at(x, y, count):
    if x < 60:
        return (x // (1 + y % 5) + y) % count
    return (x * 7 + y * 3) % count


def source(count, alpha=False):
    colours = palette(count)
    img = Image.new("RGBA" if alpha else "RGB", (WIDTH, HEIGHT))
    px = img.load()
    for y in range(HEIGHT):
        for x in range(WIDTH):
            c = colours[index_at(x, y, count)]
            px[x, y] = c + ((x * 5 + y * 40) % 256,) if alpha else c
    return img


def run(*argv):
    subprocess.run(argv, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)


def reference(name):
    """NAME.ref.png as PIL decodes the file, or ffmpeg where PIL cannot."""
    path, ref = out / name, out / (Path(name).stem + ".ref.png")
    try:
        with Image.open(path) as img:
            img = ImageOps.exif_transpose(img) if name.endswith(".jpg") else img
            img.convert("RGBA").save(ref)
        return "PIL"
    except OSError:
        run("ffmpeg", "-loglevel", "error", "-y", "-i", str(path), "-pix_fmt", "rgba", str(ref))
        return "ffmpeg"


def add(name, writer, bits=8):
    manifest.append(f"{name} {reference(name)} {bits} {writer}")


for count, stem in ((2, "src2"), (16, "src16"), (256, "src256")):
    source(count).save(out / f"{stem}.png")
source(256, alpha=True).save(out / "srcA.png")
source(4096).save(out / "srcRGB.png")


def im(target, src, *options, bits=8):
    """convert SRC OPTIONS [FORMAT:]NAME, the format prefix naming ImageMagick's writer."""
    fmt, _, name = target.rpartition(":")
    run("convert", str(out / src), *options, (fmt + ":" if fmt else "") + str(out / name))
    add(name, "ImageMagick", bits)


im("bmp3:im_rle8.bmp", "src256.png", "-type", "Palette", "-compress", "RLE")
im("bmp3:im_rle8_16colours.bmp", "src16.png", "-type", "Palette", "-compress", "RLE")
im("bmp3:im_pal8_default.bmp", "src256.png", "-type", "Palette")
im("bmp3:im_pal4.bmp", "src16.png", "-type", "Palette")
im("bmp3:im_bilevel.bmp", "src2.png", "-type", "Bilevel")
im("bmp3:im_rgb24_v3.bmp", "srcRGB.png", "-type", "TrueColor")
im("bmp:im_rgb24_v5.bmp", "srcRGB.png", "-type", "TrueColor")
im("bmp:im_rle8_v5.bmp", "src256.png", "-type", "Palette", "-compress", "RLE")
im("bmp:im_argb32_v5.bmp", "srcA.png")
im("bmp:im_rgb565_v5.bmp", "srcRGB.png", "-define", "bmp:subtype=RGB565", bits=5)

for fmt in ("1", "L", "P", "RGB"):
    with Image.open(out / ("src256.png" if fmt != "1" else "src2.png")) as img:
        img = img.convert(fmt) if fmt != "P" else img.quantize(256)
        img.save(out / f"pil_{fmt}.bmp")
    add(f"pil_{fmt}.bmp", "PIL")

for pix_fmt, bits in (("bgr24", 8), ("bgra", 8), ("rgb565le", 5), ("rgb555le", 5),
                     ("rgb444le", 4), ("pal8", 8), ("bgr8", 8), ("rgb4_byte", 8), ("gray", 8),
                     ("monob", 8)):
    name = f"ff_{pix_fmt}.bmp"
    run("ffmpeg", "-loglevel", "error", "-y", "-i", str(out / "srcRGB.png"), "-pix_fmt", pix_fmt,
        str(out / name))
    add(name, "ffmpeg", bits)


def bmp_file(header, table, pixels):
    offset = 14 + len(header) + len(table)
    return b"BM" + struct.pack("<IHHI", offset + len(pixels), 0, 0, offset) + header + table + pixels


def info_header(size, bits, compression, image_bytes, colours, masks=b""):
    header = struct.pack("<IiiHHIIiiII", size, WIDTH, HEIGHT, 1, bits, compression, image_bytes,
                         2835, 2835, colours, 0)
    return (header + masks).ljust(size, b"\0")


def rle4_padded_rows(count):
    """RLE4 as ImageMagick lays out RLE8: each row's runs padded to a multiple of four pixels."""
    data = bytearray()
    for y in reversed(range(HEIGHT)):
        row = [index_at(x, y, count) for x in range(WIDTH)]
        row += [row[-1]] * (-WIDTH % 4)
        x = 0
        while x < len(row):
            n = 1
            while x + n < len(row) and n < 255 and row[x + n] == row[x]:
                n += 1
            data += bytes((n, row[x] << 4 | row[x]))
            x += n
        data += b"\0\0"
    return bytes(data + b"\0\1")


colours16 = b"".join(bytes((b, g, r, 0)) for r, g, b in palette(16))
pixels = rle4_padded_rows(16)
(out / "own_rle4_padded.bmp").write_bytes(
    bmp_file(info_header(40, 4, 2, len(pixels), 16), colours16, pixels))
add("own_rle4_padded.bmp", "this script")

# A V4 header (108 bytes) over 32-bit pixels with red, green, blue and alpha masks.
with Image.open(out / "srcA.png") as img:
    rgba = img.convert("RGBA")
    rows = b"".join(
        bytes((b, g, r, a)) for y in reversed(range(HEIGHT)) for x in range(WIDTH)
        for r, g, b, a in [rgba.getpixel((x, y))])
masks = struct.pack("<IIII", 0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000)
(out / "own_argb32_v4.bmp").write_bytes(
    bmp_file(info_header(108, 32, 3, len(rows), 0, masks), b"", rows))
add("own_argb32_v4.bmp", "this script")

# JPEGs: a CMYK one in Adobe's inverted form, and one for each EXIF orientation.
im("cmyk.jpg", "srcRGB.png", "-colorspace", "CMYK", "-quality", "95")
run("convert", str(out / "srcRGB.png"), "-quality", "95", str(out / "base.jpg"))
base = (out / "base.jpg").read_bytes()


def exif_segment(orientation, order):
    """An APP1 segment: "Exif", a TIFF header in byte order "II" or "MM" and one directory
    holding only the orientation."""
    e = "<" if order == "II" else ">"
    tiff = order.encode() + struct.pack(e + "HI", 42, 8)
    tiff += struct.pack(e + "H", 1) + struct.pack(e + "HHIHH", 0x0112, 3, 1, orientation, 0)
    tiff += struct.pack(e + "I", 0)
    body = b"Exif\0\0" + tiff
    return b"\xFF\xE1" + struct.pack(">H", len(body) + 2) + body


for orientation in range(1, 9):
    name = f"orient{orientation}.jpg"
    order = "II" if orientation % 2 else "MM"
    (out / name).write_bytes(base[:2] + exif_segment(orientation, order) + base[2:])
    add(name, "ImageMagick, EXIF by this script")

(out / "manifest.txt").write_text("\n".join(manifest) + "\n")
