"""What the Python tests of the mixers in the real clients share: pictures, and the verdict."""
import struct
import zlib


def png(path, width, height, pixel):
    """An RGB PNG file whose pixel (x, y) is pixel(x, y), a tuple of three bytes."""
    rows = b"".join(b"\0" + b"".join(bytes(pixel(x, y)) for x in range(width))
                    for y in range(height))

    def chunk(kind, data):
        return (struct.pack(">I", len(data)) + kind + data +
                struct.pack(">I", zlib.crc32(kind + data)))
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" +
                chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)) +
                chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b""))


def verdict(failures, success):
    """Prints every failure, or the success; the exit status: 1 for failures, else 0."""
    for failure in failures:
        print("FAIL: " + failure)
    if not failures:
        print("ok: " + success)
    return 1 if failures else 0
