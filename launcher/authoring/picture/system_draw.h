#pragma once
// What the system's picture drawing makes of a bitmap header, written once
// for the authoring check on either build and for its preview: the launcher
// hands its header to StretchDIBits (colours as RGB values) and the system
// decides. The rules are Microsoft's documented ones for BITMAPINFOHEADER,
// held against the real drawing under Wine by the Windows-side tests:
// - biPlanes must be 1;
// - a positive width and a height other than 0;
// - uncompressed (BI_RGB): 1, 4, 8, 16, 24 or 32 bits per pixel;
// - run-length coded: BI_RLE8 at 8 bits and BI_RLE4 at 4 bits only, and never
//   top-down ("top-down DIBs cannot be compressed");
// - colour masks (BI_BITFIELDS): 16 or 32 bits per pixel;
// - BI_JPEG and BI_PNG go to printers only: a screen draws nothing of them;
// - any other compression (BI_ALPHABITFIELDS among them, a Windows CE value)
//   draws nothing.
// Where a run-length picture's runs skip pixels (a jump, a row or the
// picture ended early), the system leaves what was there: the window's
// background.

#include <cstddef>
#include <cstdint>
#include <string>

struct SystemDraw {
    bool draws = false;
    std::string why;  // when it draws nothing: which rule, in one clause
};

// `info` is the BITMAPINFO handed over: the 40-byte header first.
SystemDraw WhatTheSystemDraws(const uint8_t* info, size_t infoSize);

// The colour a dialog's background is painted in where nothing is drawn
// (COLOR_BTNFACE, Windows' default since Vista), for a preview made where
// the target's colours are not known.
struct BackgroundColour {
    uint8_t red, green, blue;
};
inline constexpr BackgroundColour windowBackground = {240, 240, 240};
