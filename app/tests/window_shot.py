#!/usr/bin/env python3
"""Writes what a window of a virtual X server shows as a PNG file.

Usage: window_shot.py SCREEN_XWD X Y WIDTH HEIGHT OUT.png

SCREEN_XWD is the screen file Xvfb keeps with -fbdir (Xvfb_screen0, in the
X window dump format); X, Y, WIDTH and HEIGHT are the window's rectangle on
the screen (xdotool getwindowgeometry). Only 24- and 32-bit TrueColor
screens are read (what Xvfb is started with by the app's window tests).
Exit status 1 with a message for any other file.
"""
import struct
import sys
import zlib


def fail(message):
    sys.stderr.write("window_shot.py: %s\n" % message)
    sys.exit(1)


def read_screen(path):
    with open(path, "rb") as f:
        data = f.read()
    if len(data) < 100:
        fail("%s is too short for a window dump" % path)
    fields = struct.unpack(">25I", data[:100])
    (header_size, version, _format, depth, width, height, _xoffset, byte_order, _unit, _bit_order, _pad,
     bits_per_pixel, bytes_per_line, _visual, red_mask, green_mask, blue_mask, _bits_per_rgb, _entries,
     ncolors) = fields[:20]
    if version != 7 or depth not in (24, 32) or bits_per_pixel != 32:
        fail("%s is not a 24-bit screen of 32-bit pixels (version %d, depth %d, %d bits a pixel)" %
             (path, version, depth, bits_per_pixel))
    start = header_size + 12 * ncolors
    if len(data) < start + bytes_per_line * height:
        fail("%s holds fewer rows than its header says" % path)
    masks = (red_mask, green_mask, blue_mask)
    return data[start:], width, height, bytes_per_line, byte_order, masks


def shift_of(mask):
    shift = 0
    while mask and not mask & 1:
        mask >>= 1
        shift += 1
    return shift


def png(width, height, rows):
    def chunk(kind, body):
        return (struct.pack(">I", len(body)) + kind + body +
                struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF))
    raw = b"".join(b"\x00" + row for row in rows)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(raw, 6)) + chunk(b"IEND", b""))


def main():
    if len(sys.argv) != 7:
        fail("usage: window_shot.py SCREEN_XWD X Y WIDTH HEIGHT OUT.png")
    pixels, screen_w, screen_h, stride, byte_order, masks = read_screen(sys.argv[1])
    x, y, w, h = (int(v) for v in sys.argv[2:6])
    if w <= 0 or h <= 0 or x < 0 or y < 0 or x + w > screen_w or y + h > screen_h:
        fail("the rectangle %d,%d %dx%d is not inside the %dx%d screen" % (x, y, w, h, screen_w, screen_h))
    order = "<" if byte_order == 0 else ">"
    shifts = [shift_of(m) for m in masks]
    rows = []
    for row in range(y, y + h):
        start = row * stride + 4 * x
        values = struct.unpack("%s%dI" % (order, w), pixels[start:start + 4 * w])
        rows.append(bytes(b for v in values for b in ((v & masks[0]) >> shifts[0], (v & masks[1]) >> shifts[1],
                                                       (v & masks[2]) >> shifts[2])))
    with open(sys.argv[6], "wb") as f:
        f.write(png(w, h, rows))


if __name__ == "__main__":
    main()
