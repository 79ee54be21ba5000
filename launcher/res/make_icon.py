#!/usr/bin/env python3
"""Draws the launcher's icon: a compact disc with a green start arrow over
it, 32 x 32 and 16 x 16, 16 colours each (the standard VGA palette), written
as an .ico file:  make_icon.py OUTPUT.ico"""

import os
import sys

# The inspector's script writes the file; both icons use its 16 colours.
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "inspector", "res"))
from make_icon import write_icon  # noqa: E402

# Indices into the standard VGA palette.
DARK_GREEN, GREY, DARK_GREY = 2, 7, 8
GREEN, MAGENTA, CYAN, WHITE = 10, 13, 14, 15


def pixel(u, v):
    """Colour index at the point (u, v) of the unit square, None for clear."""
    # The start arrow, a triangle pointing right in the lower right quarter.
    au, av = u - 0.52, v - 0.50
    if 0.0 <= au <= 0.44 and abs(av - 0.22) <= 0.22 - au / 2:
        edge = abs(av - 0.22) > 0.22 - au / 2 - 0.06 or au < 0.05
        return DARK_GREEN if edge else GREEN
    # The disc: rim, rainbow-tinted surface, inner ring and the hole.
    cu, cv = 0.44, 0.44
    d = ((u - cu) ** 2 + (v - cv) ** 2) ** 0.5
    if d > 0.42:
        return None
    if d > 0.38:
        return DARK_GREY
    if d < 0.07:
        return None
    if d < 0.13:
        return GREY
    if d < 0.16:
        return DARK_GREY
    # Light catches a band from the top left to the bottom right.
    band = (u - cu) - (v - cv)
    if abs(band) < 0.05:
        return WHITE
    if abs(band) < 0.10:
        return CYAN if band > 0 else MAGENTA
    return GREY if (u - cu) + (v - cv) > 0 else WHITE


def main():
    write_icon(sys.argv[1], pixel)


if __name__ == "__main__":
    main()
