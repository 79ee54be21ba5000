#pragma once
// The splash window a picture gets: the picture's size as the window's
// outer size, as the system keeps it (a size not positive becomes 0, one
// larger than a window can be is cut to the largest), and the client area
// inside the thin border, where the picture shows and the regions act.

#include <cstdint>

#include "platform/system/window_limits.h"

struct SplashWindowSize {
    int32_t width = 0;  // outer
    int32_t height = 0;
    int32_t clientWidth = 0;
    int32_t clientHeight = 0;

    // A window with no client area never paints: its title stays empty, so
    // a second launcher cannot find it, and nothing of it can be clicked.
    bool ShowsPicture() const { return clientWidth > 0 && clientHeight > 0; }
};

SplashWindowSize SplashWindowFor(int32_t pictureWidth, int32_t pictureHeight, const WindowLimits& limits);

// What a typical Windows gives the launcher, for judging a disc away from
// the machine it will run on: SM_CXBORDER and SM_CYBORDER are 1 (also for a
// program that, like the launcher, is not DPI-aware on a scaled screen), and
// the window manager keeps a window's size within 16-bit coordinates, so
// 32767 at most.
inline constexpr WindowLimits typicalWindowLimits{32767, 32767, 1, 1};
