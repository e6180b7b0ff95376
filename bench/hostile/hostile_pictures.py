#!/usr/bin/env python3
"""Writes two folders of 23 hostile but legal pictures, named as the game's.

noise/: 1024 x 2048 RGBA of random bytes, every row Paeth-filtered (the
        slowest to decode), about 8 MB each.
bomb/:  1024 x 2048 RGBA of one colour whose deflate stream goes on after the
        image with 1 GiB of compressed zeros, about 1 MB each.
"""
import os
import random
import struct
import sys
import zlib

WIDTH, HEIGHT = 1024, 2048  # as many pixels as the loader takes


def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)


def png(stream):
    header = struct.pack(">IIBBBBB", WIDTH, HEIGHT, 8, 6, 0, 0, 0)
    out = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header)
    for at in range(0, len(stream), 1 << 20):
        out += chunk(b"IDAT", stream[at:at + (1 << 20)])
    return out + chunk(b"IEND", b"")


def noise():
    rng = random.Random(14)
    rows = b"".join(b"\x04" + rng.randbytes(WIDTH * 4) for _ in range(HEIGHT))
    return png(zlib.compress(rows, 1))


def bomb():
    z = zlib.compressobj(9)
    rows = b"".join(b"\x00" + b"\x90\x30\x60\xff" * WIDTH for _ in range(HEIGHT))
    stream = z.compress(rows) + z.flush(zlib.Z_FULL_FLUSH)
    segment = z.compress(b"\x00" * (1 << 20)) + z.flush(zlib.Z_FULL_FLUSH)
    # After a full flush the same MiB of zeros gives the same bytes every time;
    # the checksum at the end is never reached by a reader that stops in time.
    return png(stream + segment * 1024 + z.flush())


def main():
    shipped, out = sys.argv[1], sys.argv[2]
    pictures = [os.path.relpath(os.path.join(d, f), shipped)
                for d, _, files in os.walk(shipped) for f in files if f.endswith(".png") and f != "icon.png"]
    assert len(pictures) == 23, pictures
    for name, make in (("noise", noise), ("bomb", bomb)):
        data = make()
        for picture in pictures:
            path = os.path.join(out, name, picture)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "wb") as f:
                f.write(data)


if __name__ == "__main__":
    main()
