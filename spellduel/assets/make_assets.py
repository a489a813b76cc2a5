#!/usr/bin/env python3
"""Draws the game's opponent picture and program icon from simple shapes.

Writes opponent.bmp (280 x 250, 8 bits per pixel, 256-entry palette), spellduel.ico
(32 x 32, 16 colours) and spellduel.png (the same icon). Standard library only.
"""
import struct
import zlib
from pathlib import Path

HERE = Path(__file__).resolve().parent

# Opponent picture ----------------------------------------------------------

WIDTH, HEIGHT = 280, 250
SKY_SHADES = 64  # palette 0..63: a dusk sky from deep blue to violet
NAMED = {
    "ground": (46, 92, 52),
    "ground_dark": (30, 66, 38),
    "robe": (78, 34, 120),
    "robe_dark": (54, 22, 86),
    "hat": (58, 24, 96),
    "hat_band": (214, 170, 40),
    "skin": (250, 214, 186),
    "hair": (226, 120, 40),
    "eye": (20, 20, 40),
    "cheek": (240, 150, 150),
    "staff": (120, 78, 40),
    "crystal": (120, 230, 250),
    "crystal_light": (220, 250, 255),
    "star": (255, 250, 200),
    "moon": (250, 240, 170),
}


def picture_palette():
    palette = []
    for i in range(SKY_SHADES):
        t = i / (SKY_SHADES - 1)
        palette.append((int(20 + 90 * t), int(24 + 40 * t), int(90 + 80 * t)))
    palette.extend(NAMED.values())
    palette.extend([(0, 0, 0)] * (256 - len(palette)))
    return palette


INDEX = {name: SKY_SHADES + i for i, name in enumerate(NAMED)}


def in_ellipse(x, y, cx, cy, rx, ry):
    return ((x - cx) / rx) ** 2 + ((y - cy) / ry) ** 2 <= 1.0


def in_triangle(x, y, a, b, c):
    def side(p, q):
        return (x - q[0]) * (p[1] - q[1]) - (p[0] - q[0]) * (y - q[1])

    d1, d2, d3 = side(a, b), side(b, c), side(c, a)
    negative = d1 < 0 or d2 < 0 or d3 < 0
    positive = d1 > 0 or d2 > 0 or d3 > 0
    return not (negative and positive)


STARS = [(20, 18), (60, 40), (230, 22), (200, 60), (34, 90), (250, 100), (110, 14), (150, 34)]


def opponent_pixel(x, y):
    if 130 <= x <= 134 and 60 <= y <= 215:
        return INDEX["staff"]
    if in_triangle(x, y, (132, 30), (120, 58), (144, 58)):
        return INDEX["crystal_light"] if x < 132 else INDEX["crystal"]
    if in_triangle(x, y, (196, 20), (160, 94), (232, 94)):
        return INDEX["hat_band"] if 82 <= y <= 88 else INDEX["hat"]
    if in_ellipse(x, y, 196, 96, 44, 6):
        return INDEX["hat"]
    if in_ellipse(x, y, 176, 108, 8, 26) or in_ellipse(x, y, 216, 108, 8, 26):
        return INDEX["hair"]
    if in_ellipse(x, y, 196, 125, 26, 26):
        if in_ellipse(x, y, 186, 122, 3, 5) or in_ellipse(x, y, 206, 122, 3, 5):
            return INDEX["eye"]
        if in_ellipse(x, y, 180, 134, 5, 3) or in_ellipse(x, y, 212, 134, 5, 3):
            return INDEX["cheek"]
        if 190 <= x <= 202 and y == 140:
            return INDEX["eye"]
        return INDEX["skin"]
    if in_triangle(x, y, (196, 146), (150, 222), (242, 222)):
        return INDEX["robe_dark"] if x > 214 else INDEX["robe"]
    if in_ellipse(x, y, 140, 170, 12, 8):
        return INDEX["skin"]
    if y >= 210:
        return INDEX["ground_dark"] if (x + y) % 9 == 0 else INDEX["ground"]
    if in_ellipse(x, y, 52, 56, 18, 18) and not in_ellipse(x, y, 60, 50, 16, 16):
        return INDEX["moon"]
    if any(abs(x - sx) + abs(y - sy) <= 1 for sx, sy in STARS):
        return INDEX["star"]
    return min(SKY_SHADES - 1, y * SKY_SHADES // 210)


def write_bmp(path, width, height, palette, pixel):
    row_size = (width + 3) // 4 * 4
    rows = []
    for y in reversed(range(height)):  # bottom-up rows
        row = bytes(pixel(x, y) for x in range(width))
        rows.append(row + b"\0" * (row_size - width))
    image = b"".join(rows)
    colours = b"".join(struct.pack("<BBBB", b, g, r, 0) for r, g, b in palette)
    offset = 14 + 40 + len(colours)
    header = struct.pack("<2sIHHI", b"BM", offset + len(image), 0, 0, offset)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 8, 0, len(image), 3780, 3780, 256, 0)
    path.write_bytes(header + info + colours + image)


# Program icon: a crystal ---------------------------------------------------

ICON_SIZE = 32
ICON_PALETTE = [
    (0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0),
    (0, 0, 128), (128, 0, 128), (0, 128, 128), (192, 192, 192),
    (128, 128, 128), (255, 0, 0), (0, 255, 0), (255, 255, 0),
    (0, 0, 255), (255, 0, 255), (0, 255, 255), (255, 255, 255),
]
TRANSPARENT = None


def icon_pixel(x, y):
    """A palette index, or TRANSPARENT."""
    cx = 15.5
    dx = abs(x - cx)
    if 4 <= y <= 11:  # the crown of the crystal
        half = 4 + (y - 4) * 1.2
        if dx <= half:
            return 0 if y == 4 or dx > half - 1 else (15 if x < cx else 14)
    if 12 <= y <= 28:  # its pavilion, narrowing to the tip
        half = 12.4 - (y - 12) * 0.75
        if dx <= half:
            if dx > half - 1 or y == 28:
                return 0
            return 14 if x < cx - 4 else 6 if x < cx + 4 else 4
    for sx, sy in ((5, 3), (26, 3), (26, 23)):  # sparkles
        if (y == sy and abs(x - sx) <= 1) or (x == sx and abs(y - sy) <= 1):
            return 11
    return TRANSPARENT


def write_ico(path):
    xor_rows, and_rows = [], []
    for y in reversed(range(ICON_SIZE)):
        indices = [icon_pixel(x, y) for x in range(ICON_SIZE)]
        xor_rows.append(bytes(((indices[x] or 0) << 4) | (indices[x + 1] or 0)
                              for x in range(0, ICON_SIZE, 2)))
        mask = 0
        for x, index in enumerate(indices):
            mask = mask << 1 | (index is TRANSPARENT)
        and_rows.append(mask.to_bytes(4, "big"))
    colours = b"".join(struct.pack("<BBBB", b, g, r, 0) for r, g, b in ICON_PALETTE)
    pixels = b"".join(xor_rows) + b"".join(and_rows)
    info = struct.pack("<IiiHHIIiiII", 40, ICON_SIZE, ICON_SIZE * 2, 1, 4, 0,
                       len(pixels), 0, 0, 16, 0)
    image = info + colours + pixels
    directory = struct.pack("<HHH", 0, 1, 1)
    entry = struct.pack("<BBBBHHII", ICON_SIZE, ICON_SIZE, 16, 0, 1, 4, len(image), 6 + 16)
    path.write_bytes(directory + entry + image)


def write_png(path):
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))

    raw = b""
    for y in range(ICON_SIZE):
        raw += b"\0"
        for x in range(ICON_SIZE):
            index = icon_pixel(x, y)
            raw += bytes(ICON_PALETTE[index]) + b"\xff" if index is not TRANSPARENT else bytes(4)
    header = struct.pack(">IIBBBBB", ICON_SIZE, ICON_SIZE, 8, 6, 0, 0, 0)
    path.write_bytes(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header)
                     + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


if __name__ == "__main__":
    write_bmp(HERE / "opponent.bmp", WIDTH, HEIGHT, picture_palette(), opponent_pixel)
    write_ico(HERE / "spellduel.ico")
    write_png(HERE / "spellduel.png")
