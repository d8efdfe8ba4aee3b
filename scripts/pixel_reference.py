#!/usr/bin/env python3
"""Regression golden for rendering speed work: renders every kind of every effect with a fixed
seed at a few elapsed times and stage sizes, and writes (or checks) the sha256 of every PNG
frame. The sums are the program's own output at the time they were recorded: they catch any
change of a rendered pixel (or of the PNG bytes), not a fault that was already there.

  scripts/pixel_reference.py record SUMS   render and write the sums
  scripts/pixel_reference.py check SUMS    render and compare; non-zero exit on any difference

scripts/pixel_reference.sums holds the sums at 1920x1080 and 4096x2160 (zlib of Debian 12).

Options: --mervo PATH (build/release/bin/mervo), --sizes 1920x1080,4096x2160, --jobs N.
The pictures are generated here (no files needed): a colour pattern and a drop with alpha."""
import argparse
import concurrent.futures
import hashlib
import os
import struct
import subprocess
import sys
import tempfile
import zlib

ELAPSED = "0,1,40,300,700,1000,1300,1700,1990,2000"
SEED = "43210123"


def write_png(path, width, height, pixel, alpha=False):
    """A PNG (8-bit RGB or RGBA) whose pixel(x, y) gives the channels."""
    channels = 4 if alpha else 3
    rows = bytearray()
    for y in range(height):
        rows.append(0)
        for x in range(width):
            rows.extend(pixel(x, y)[:channels])

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))

    header = struct.pack(">IIBBBBB", width, height, 8, 6 if alpha else 2, 0, 0, 0)
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) +
                chunk(b"IDAT", zlib.compress(bytes(rows), 6)) + chunk(b"IEND", b""))


def pictures(folder):
    """Small pictures that the program fits to the stage: every size scales them up."""
    new = os.path.join(folder, "new.png")
    drop = os.path.join(folder, "drop.png")
    write_png(new, 240, 180, lambda x, y: ((x * y) & 255, 255 - ((x * 3) & 255), (y * 9 + x) & 255))

    def drop_pixel(x, y):
        d = (x - 24) ** 2 + (y - 24) ** 2
        return (40 + x * 4, 90 + y * 3, 220, 255 if d < 400 else (128 if d < 520 else 0))

    write_png(drop, 48, 48, drop_pixel, alpha=True)
    return new, drop


def effects(mervo):
    """(effect, kind count) from `render --list`."""
    out = subprocess.run([mervo, "render", "--list"], check=True, capture_output=True,
                         text=True).stdout
    result, effect = [], None
    for line in out.splitlines():
        if line and not line.startswith(" "):
            effect = line.strip()
        elif line.strip().startswith("kinds:") and effect:
            result.append((effect, line.count('"') // 2))
    return result


def cases(mervo, sizes):
    for size in sizes:
        for effect, kinds in effects(mervo):
            for kind in range(kinds):
                yield size, effect, kind, []
        yield size, "MervoEarth", 0, ["--pieces", "50x50", "--border"]
        yield size, "MervoEarth", 5, ["--pieces", "50x50", "--border"]


def render(mervo, folder, pics, case):
    size, effect, kind, extra = case
    new, drop = pics
    name = f"{size}-{effect}-{kind}{''.join(extra).replace('--', '-')}"
    out = os.path.join(folder, name) + "/"
    stage_from = os.path.join(folder, f"from-{size}.png")
    cmd = [mervo, "--quiet", "render", effect, stage_from, new, "--kind", str(kind),
           "--cast", drop, "--seed", SEED, "--elapsed", ELAPSED, "-o", out] + extra
    subprocess.run(cmd, check=True, capture_output=True)
    sums = []
    for frame in sorted(os.listdir(out)):
        with open(os.path.join(out, frame), "rb") as f:
            sums.append(f"{hashlib.sha256(f.read()).hexdigest()}  {name}/{frame}")
        os.remove(os.path.join(out, frame))
    os.rmdir(out)
    return sums


def stage_pictures(folder, sizes):
    """FROM at each stage size (the stage takes FROM's size): a row of colours, each row the one
    above turned by one pixel, so that neighbouring rows and columns differ."""
    for size in sizes:
        w, h = (int(v) for v in size.split("x"))
        base = bytes(v for x in range(w) for v in ((x * 7) & 255, (x * x >> 5) & 255, (x >> 3) & 255))
        rows = bytearray()
        for y in range(h):
            k = (y * 3) % len(base)
            rows.append(0)
            rows.extend(base[k:] + base[:k])

        def chunk(kind, data):
            body = kind + data
            return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))

        header = struct.pack(">IIBBBBB", w, h, 8, 2, 0, 0, 0)
        with open(os.path.join(folder, f"from-{size}.png"), "wb") as f:
            f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) +
                    chunk(b"IDAT", zlib.compress(bytes(rows), 1)) + chunk(b"IEND", b""))


def main():
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("action", choices=["record", "check"])
    parser.add_argument("sums")
    parser.add_argument("--mervo", default="build/release/bin/mervo")
    parser.add_argument("--sizes", default="1920x1080,4096x2160")
    parser.add_argument("--jobs", type=int, default=4)
    args = parser.parse_args()
    sizes = args.sizes.split(",")
    with tempfile.TemporaryDirectory(prefix="mervo-reference-") as folder:
        pics = pictures(folder)
        stage_pictures(folder, sizes)
        with concurrent.futures.ThreadPoolExecutor(args.jobs) as pool:
            runs = list(pool.map(lambda c: render(args.mervo, folder, pics, c),
                                 list(cases(args.mervo, sizes))))
    lines = [line for run in runs for line in run]
    if args.action == "record":
        with open(args.sums, "w") as f:
            f.write("# Regression golden: the program's own frames when recorded (not an independent\n"
                    "# expectation). PNG bytes depend on zlib, so record again on another machine.\n")
            f.write("\n".join(lines) + "\n")
        print(f"recorded {len(lines)} frames in {args.sums}")
        return 0
    with open(args.sums) as f:
        expected = f.read().split("\n")
    expected = [line for line in expected if line and not line.startswith("#")]
    want = {l.split("  ", 1)[1]: l.split("  ", 1)[0] for l in expected}
    got = {l.split("  ", 1)[1]: l.split("  ", 1)[0] for l in lines}
    differ = sorted(k for k in want.keys() | got.keys() if want.get(k) != got.get(k))
    for k in differ:
        print(f"differs: {k}")
    print(f"{len(got)} frames, {len(differ)} differ")
    return 1 if differ else 0


if __name__ == "__main__":
    sys.exit(main())
