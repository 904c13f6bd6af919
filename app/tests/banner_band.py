#!/usr/bin/env python3
"""Measures how much of a window shot a dashboard banner covers: the share
of a 60-point strip along the window's top edge, and of one along its
bottom edge, in the banners' navy.

Usage: banner_band.py SHOT.png

SHOT.png is a picture window_shot.py wrote (8-bit RGB, every row unfiltered).
Prints the larger share in per cent and its edge ("54 top"). Exit status 1
with a message for a file it cannot read.
"""
import struct
import sys
import zlib

STRIP = 60  # points: a banner's height and a little more


def fail(message):
    sys.stderr.write("banner_band.py: %s\n" % message)
    sys.exit(1)


def rows_of(path):
    with open(path, "rb") as f:
        data = f.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        fail("%s is not a PNG file" % path)
    pos, idat, width, height = 8, b"", 0, 0
    while pos + 8 <= len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            width, height, depth, colour = struct.unpack(">IIBB", body[:10])
            if depth != 8 or colour != 2:
                fail("%s is not 8-bit RGB" % path)
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    raw = zlib.decompress(idat)
    stride = 1 + 3 * width
    if len(raw) != stride * height or any(raw[r * stride] for r in range(height)):
        fail("%s holds filtered or missing rows" % path)
    return [raw[r * stride + 1:(r + 1) * stride] for r in range(height)]


def navy_share(rows):
    navy = total = 0
    for row in rows:
        for i in range(0, len(row), 3):
            red, blue = row[i], row[i + 2]
            total += 1
            navy += blue - red > 30 and blue > 40
    return 100 * navy // max(total, 1)


def main():
    if len(sys.argv) != 2:
        fail("usage: banner_band.py SHOT.png")
    rows = rows_of(sys.argv[1])
    top, bottom = navy_share(rows[:STRIP]), navy_share(rows[-STRIP:])
    print("%d top" % top if top >= bottom else "%d bottom" % bottom)

if __name__ == "__main__":
    main()
