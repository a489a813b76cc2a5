#!/usr/bin/env python3
"""Draws the editor's pictures: the 16-colour window icon (ICO and PNG) and the
256-colour picture of the about box (BMP). Run it from any folder; it writes
next to itself. Standard library only, so the pictures can be made anywhere."""

import struct
import zlib
from pathlib import Path

HERE = Path(__file__).resolve().parent

# The standard 16-colour palette, in the order 4-bit pictures use.
VGA16 = [
    (0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0),
    (0, 0, 128), (128, 0, 128), (0, 128, 128), (192, 192, 192),
    (128, 128, 128), (255, 0, 0), (0, 255, 0), (255, 255, 0),
    (0, 0, 255), (255, 0, 255), (0, 255, 255), (255, 255, 255),
]
TRANSPARENT, TEAL, GREY, CYAN, WHITE = None, 6, 8, 14, 15


def icon_pixels():
    """A white sheet with a cyan outline and a folded top-right corner, on a
    transparent ground; a few grey lines stand for text."""
    size, left, right, top, bottom, fold = 32, 5, 26, 1, 30, 6
    rows = [[TRANSPARENT] * size for _ in range(size)]
    for y in range(top, bottom + 1):
        for x in range(left, right + 1):
            cut = (x - (right - fold)) + (top + fold - y)
            if cut > fold:
                continue  # beyond the folded corner
            edge = x in (left, right) or y in (top, bottom) or cut == fold
            rows[y][x] = CYAN if edge else WHITE
    for i in range(fold):
        rows[top + fold][right - fold + i] = CYAN  # fold's lower edge
        rows[top + i][right - fold] = CYAN  # fold's left edge
    for y in range(top + 10, bottom - 3, 3):
        for x in range(left + 4, right - 3 - (4 if y % 2 else 0)):
            rows[y][x] = GREY
    return rows


def write_ico(path, rows):
    size = len(rows)
    xor = bytearray()
    mask = bytearray()
    for row in reversed(rows):  # bitmaps are stored bottom-up
        for x in range(0, size, 2):
            hi, lo = (c if c is not None else 0 for c in row[x:x + 2])
            xor.append(hi << 4 | lo)
        bits = 0
        for x, colour in enumerate(row):
            bits = bits << 1 | (colour is None)
        mask += bits.to_bytes(size // 8, "big")
    palette = b"".join(struct.pack("<BBBB", b, g, r, 0) for r, g, b in VGA16)
    header = struct.pack("<IiiHHIIiiII", 40, size, 2 * size, 1, 4, 0,
                         len(xor) + len(mask), 0, 0, 16, 0)
    image = header + palette + bytes(xor) + bytes(mask)
    directory = struct.pack("<HHH", 0, 1, 1)
    entry = struct.pack("<BBBBHHII", size, size, 16, 0, 1, 4, len(image), 6 + 16)
    path.write_bytes(directory + entry + image)


def write_png(path, rows):
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))

    raw = bytearray()
    for row in rows:
        raw.append(0)  # no filter
        for colour in row:
            raw += bytes(VGA16[colour]) + b"\xff" if colour is not None else b"\0\0\0\0"
    size = len(rows)
    png = (b"\x89PNG\r\n\x1a\n"
           + chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0))
           + chunk(b"IDAT", zlib.compress(bytes(raw), 9))
           + chunk(b"IEND", b""))
    path.write_bytes(png)


def about_picture():
    """Two sheets side by side, joined by an arrow, on a sky gradient: the
    editor's two panes. Returns the 256-entry palette and the index rows."""
    width, height = 57, 65
    palette = [(0, 0, 0)] * 256
    for i in range(200):  # sky gradient, pale at the top, deeper below
        t = i / 199
        palette[i] = (int(200 - 150 * t), int(230 - 110 * t), int(255 - 60 * t))
    named = {"white": (255, 255, 255), "cyan": (0, 200, 220), "grey": (150, 150, 150),
             "navy": (20, 40, 120)}
    index = {}
    for n, (name, colour) in enumerate(named.items(), start=200):
        palette[n] = colour
        index[name] = n
    rows = [[int(y * 199 / (height - 1))] * width for y in range(height)]

    def sheet(left, top):
        right, bottom = left + 20, top + 30
        for y in range(top, bottom + 1):
            for x in range(left, right + 1):
                edge = x in (left, right) or y in (top, bottom)
                rows[y][x] = index["cyan" if edge else "white"]
        for y in range(top + 4, bottom - 2, 3):
            for x in range(left + 3, right - 3):
                rows[y][x] = index["grey"]

    sheet(4, 6)
    sheet(32, 6)
    for x in range(14, 43):  # the arrow between the panes, under them
        rows[48][x] = index["navy"]
    for d in range(1, 5):
        rows[48 - d][42 - d] = rows[48 + d][42 - d] = index["navy"]
    return palette, rows


def write_bmp(path, palette, rows):
    width, height = len(rows[0]), len(rows)
    stride = (width + 3) & ~3
    pixels = b"".join(bytes(row) + b"\0" * (stride - width) for row in reversed(rows))
    table = b"".join(struct.pack("<BBBB", b, g, r, 0) for r, g, b in palette)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 8, 0, len(pixels),
                       3780, 3780, 256, 0)
    offset = 14 + len(info) + len(table)
    header = struct.pack("<2sIHHI", b"BM", offset + len(pixels), 0, 0, offset)
    path.write_bytes(header + info + table + pixels)


def main():
    icon = icon_pixels()
    write_ico(HERE / "dualpad.ico", icon)
    write_png(HERE / "dualpad.png", icon)
    write_bmp(HERE / "about.bmp", *about_picture())


if __name__ == "__main__":
    main()
