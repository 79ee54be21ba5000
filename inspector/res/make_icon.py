#!/usr/bin/env python3
"""Draws the inspector's icon: a magnifying glass over a processor chip,
32 x 32 and 16 x 16, 16 colours each (the standard VGA palette), written as
an .ico file:  make_icon.py OUTPUT.ico"""

import struct
import sys

# The 16 colours every display of the time has, as (red, green, blue).
PALETTE = [
    (0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0),
    (0, 0, 128), (128, 0, 128), (0, 128, 128), (192, 192, 192),
    (128, 128, 128), (255, 0, 0), (0, 255, 0), (255, 255, 0),
    (0, 0, 255), (255, 0, 255), (0, 255, 255), (255, 255, 255),
]
BLACK, DARK_GREY, GREY, WHITE = 0, 8, 7, 15
DARK_BLUE, CYAN, YELLOW, DARK_GREEN = 4, 14, 11, 2


def pixel(u, v):
    """Colour index at the point (u, v) of the unit square, None for clear."""
    # Magnifier: ring, glass and a handle towards the bottom right.
    cu, cv, radius = 0.42, 0.42, 0.27
    d = ((u - cu) ** 2 + (v - cv) ** 2) ** 0.5
    if d <= radius - 0.07:
        return CYAN if (u - cu) + (v - cv) > -0.12 else WHITE
    if d <= radius:
        return DARK_BLUE
    along = (u + v) / 2
    across = abs(u - v)
    if 0.64 <= along <= 0.94 and across <= 0.10:
        return BLACK if across > 0.06 else DARK_GREY
    # The chip behind the glass: a green body with yellow pins.
    if 0.12 <= u <= 0.72 and 0.12 <= v <= 0.72:
        return DARK_GREEN
    pin_u = (0.04 <= u < 0.12 or 0.72 < u <= 0.80) and 0.12 <= v <= 0.72
    pin_v = (0.04 <= v < 0.12 or 0.72 < v <= 0.80) and 0.12 <= u <= 0.72
    if (pin_u and int(v * 10) % 2 == 0) or (pin_v and int(u * 10) % 2 == 0):
        return YELLOW
    return None


def image(size, pixel=pixel):
    """BITMAPINFOHEADER, palette, 4-bit colour rows and the 1-bit mask of the
    picture that pixel(u, v) draws (a colour index, None for clear)."""
    rows = []
    mask_rows = []
    for y in reversed(range(size)):  # bottom-up
        indices = []
        mask = []
        for x in range(size):
            c = pixel((x + 0.5) / size, (y + 0.5) / size)
            indices.append(0 if c is None else c)
            mask.append(1 if c is None else 0)
        packed = bytes((indices[i] << 4) | indices[i + 1] for i in range(0, size, 2))
        rows.append(packed + bytes(-len(packed) % 4))
        bits = bytearray((size + 7) // 8)
        for x, m in enumerate(mask):
            if m:
                bits[x // 8] |= 0x80 >> (x % 8)
        mask_rows.append(bytes(bits) + bytes(-len(bits) % 4))
    xor = b"".join(rows)
    and_mask = b"".join(mask_rows)
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 4, 0,
                         len(xor) + len(and_mask), 0, 0, 16, 0)
    palette = b"".join(struct.pack("<BBBB", b, g, r, 0) for r, g, b in PALETTE)
    return header + palette + xor + and_mask


def write_icon(path, pixel=pixel, sizes=(32, 16)):
    """An .ico file with one image of each size."""
    images = [image(s, pixel) for s in sizes]
    out = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for size, data in zip(sizes, images):
        out += struct.pack("<BBBBHHII", size, size, 16, 0, 1, 4, len(data), offset)
        offset += len(data)
    out += b"".join(images)
    with open(path, "wb") as f:
        f.write(out)


def main():
    write_icon(sys.argv[1])


if __name__ == "__main__":
    main()
