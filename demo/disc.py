#!/usr/bin/env python3
"""The demo disc's splash picture, drawn for the demo's description.

  disc.py splash DISC_TOML OUT_BMP
      draws the splash: its START, INSTALL and EXIT buttons lie exactly where
      the description's regions (start, install, exit) say, so the picture
      and tapstart.txt's lines 5 to 7 come from one table. tapdisc build
      makes the rest of the disc from the same description.
"""

import argparse
import os
import struct
import sys
import tomllib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import font  # noqa: E402

# The picture; the window's one-pixel border covers its last two columns
# and rows, so nothing that matters goes there.
WIDTH, HEIGHT = 640, 480
BORDER_HIDDEN = 2
# The description's region keys, in the order the picture draws them.
REGION_KEYS = ("start", "install", "exit")
LABELS = {
    "start": ("START", "RUN PRODUCT"),
    "install": ("INSTALL", "SET UP AGAIN"),
    "exit": ("EXIT", "CLOSE"),
}


def regions(description):
    """{key: (left, top, right, bottom)} from the description file."""
    with open(description, "rb") as f:
        table = tomllib.load(f)
    return {key: tuple(table[key]) for key in REGION_KEYS}


# ---------------------------------------------------------------- picture

# Palette indexes. 0 to 15 are fixed colours; the background's gradient
# takes the entries from GRADIENT on.
BLACK, WHITE, SHADOW = 0, 1, 2
FILLS = {"start": 3, "install": 5, "exit": 7}
FRAMES = {"start": 4, "install": 6, "exit": 8}
GRADIENT, GRADIENT_STEPS = 16, 240

FIXED_COLOURS = [
    (0, 0, 0), (255, 255, 255), (10, 20, 40),
    (30, 140, 60), (170, 255, 190),    # start: fill, frame
    (200, 130, 20), (255, 220, 140),   # install
    (170, 40, 40), (255, 170, 170),    # exit
]


def palette():
    colours = list(FIXED_COLOURS)
    colours += [(0, 0, 0)] * (GRADIENT - len(colours))
    for step in range(GRADIENT_STEPS):
        t = step / (GRADIENT_STEPS - 1)
        colours.append((int(20 + 20 * t), int(40 + 90 * t), int(90 + 80 * t)))
    colours += [(0, 0, 0)] * (256 - len(colours))
    return colours


class Canvas:
    def __init__(self, width, height):
        self.width, self.height = width, height
        self.pixels = bytearray(width * height)

    def fill(self, left, top, right, bottom, index):
        for y in range(max(top, 0), min(bottom, self.height)):
            row = y * self.width
            self.pixels[row + max(left, 0):row + min(right, self.width)] = \
                bytes([index]) * (min(right, self.width) - max(left, 0))

    def frame(self, rect, thickness, index):
        left, top, right, bottom = rect
        self.fill(left, top, right, top + thickness, index)
        self.fill(left, bottom - thickness, right, bottom, index)
        self.fill(left, top, left + thickness, bottom, index)
        self.fill(right - thickness, top, right, bottom, index)

    def text(self, text, centre_x, top, scale, index, shadow=None):
        left = centre_x - font.text_width(text, scale) // 2
        if shadow is not None:
            for x, y in font.text_pixels(text, scale):
                self.fill(left + x + scale // 2 + 1, top + y + scale // 2 + 1,
                          left + x + scale // 2 + 2, top + y + scale // 2 + 2, shadow)
        for x, y in font.text_pixels(text, scale):
            self.fill(left + x, top + y, left + x + 1, top + y + 1, index)

    def bmp(self, colours):
        """An 8-bit bottom-up BMP with the 40-byte Windows header."""
        stride = (self.width + 3) & ~3
        table = b"".join(struct.pack("<BBBB", b, g, r, 0) for r, g, b in colours)
        rows = b"".join(bytes(self.pixels[y * self.width:(y + 1) * self.width]).ljust(stride, b"\0")
                        for y in reversed(range(self.height)))
        offset = 14 + 40 + len(table)
        header = struct.pack("<2sIHHI", b"BM", offset + len(rows), 0, 0, offset)
        info = struct.pack("<IiiHHIIiiII", 40, self.width, self.height, 1, 8, 0,
                           len(rows), 2835, 2835, 256, 0)
        return header + info + table + rows


def draw_splash(rects):
    canvas = Canvas(WIDTH, HEIGHT)
    for y in range(HEIGHT):
        canvas.fill(0, y, WIDTH, y + 1, GRADIENT + y * GRADIENT_STEPS // HEIGHT)
    middle = (WIDTH - BORDER_HIDDEN) // 2
    canvas.text("TAPSTART DEMO", middle, 60, 6, WHITE, SHADOW)
    canvas.text("A DEMO DISC - NOT A REAL PRODUCT", middle, 150, 2, WHITE, SHADOW)
    canvas.text("CLICK A REGION, OR PRESS ENTER TO START", middle, 250, 2, WHITE, SHADOW)
    canvas.text("ESC CLOSES", middle, 275, 2, WHITE, SHADOW)
    for name, rect in rects.items():
        left, top, right, bottom = rect
        canvas.fill(left, top, right, bottom, FILLS[name])
        # The outermost pixels of the frame are the region's own edges.
        canvas.frame(rect, 3, FRAMES[name])
        title, hint = LABELS[name]
        centre = (left + right) // 2
        canvas.text(title, centre, top + 22, 3, WHITE, SHADOW)
        canvas.text(hint, centre, top + 58, 2, WHITE)
    canvas.text("REGIONS LIE WHERE TAPSTART.TXT LINES 5 TO 7 SAY", middle, 440, 1, WHITE)
    return canvas.bmp(palette())



def frame_problems(bmp, rects):
    """The picture against the regions: each region's outermost pixels are
    its button's frame, the pixels just outside are not."""
    problems = []
    offset = struct.unpack_from("<I", bmp, 10)[0]
    size, width, height, _, bits = struct.unpack_from("<IiiHH", bmp, 14)
    if (size, bits) != (40, 8):
        return [f"splash: header {size}, {bits} bits; want 40, 8"]
    stride = (width + 3) & ~3

    def pixel(x, y):
        return bmp[offset + (abs(height) - 1 - y) * stride + x]
    for name, (left, top, right, bottom) in rects.items():
        if not (0 < left < right <= width - BORDER_HIDDEN and 0 < top < bottom <= height - BORDER_HIDDEN):
            problems.append(f"{name}: {left} {top} {right} {bottom} is not inside the visible picture")
            continue
        frame = FRAMES[name]
        edges = ([(x, top) for x in range(left, right)] + [(x, bottom - 1) for x in range(left, right)] +
                 [(left, y) for y in range(top, bottom)] + [(right - 1, y) for y in range(top, bottom)])
        if any(pixel(x, y) != frame for x, y in edges):
            problems.append(f"{name}: the button's frame is not on the region's edges")
        outside = ([(x, top - 1) for x in range(left, right)] + [(x, bottom) for x in range(left, right)] +
                   [(left - 1, y) for y in range(top, bottom)] + [(right, y) for y in range(top, bottom)])
        if any(pixel(x, y) == frame for x, y in outside):
            problems.append(f"{name}: the button's frame reaches past the region's edges")
    return problems


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    commands = parser.add_subparsers(dest="command", required=True)
    splash = commands.add_parser("splash")
    splash.add_argument("description")
    splash.add_argument("out")
    args = parser.parse_args()
    bmp = draw_splash(regions(args.description))
    with open(args.out, "wb") as f:
        f.write(bmp)
    return 0


if __name__ == "__main__":
    sys.exit(main())
