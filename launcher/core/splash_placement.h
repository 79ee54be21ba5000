#ifndef LAUNCHER_CORE_SPLASH_PLACEMENT_H
#define LAUNCHER_CORE_SPLASH_PLACEMENT_H
/* Where the splash window goes and what it shows, from the screen and the
   picture alone: the one rule the launcher, the check, its preview, the
   walk and the benchmark's floor all place it by.

   The window is asked for the screen's top-left corner with the picture's
   size as its outer size. The system keeps that size as it keeps any (a
   size not positive becomes 0, one larger than a window can be is cut to
   the largest), and the client area, where the picture shows and the
   regions act, is what it leaves inside the thin border.

   Plain C too, header only: the benchmark's floor is a C program. */

#include <stdbool.h>
#include <stdint.h>

#include "platform/system/window_limits.h"

typedef struct SplashPlacement {
    /* What the window is asked for (MoveWindow), in screen coordinates. */
    int32_t x, y, width, height;
    /* What the system makes of it. */
    int32_t outerWidth, outerHeight;
    int32_t clientWidth, clientHeight;
    /* A window with no client area never paints: its title stays empty, so
       a second launcher cannot find it, and nothing of it can be clicked. */
    bool showsPicture;
    /* The whole window lies on the screen; otherwise its right or bottom
       part, and any region there, is off it. */
    bool fitsScreen;
} SplashPlacement;

/* The side's outer and client span; in 64 bits, so that no border wraps
   the subtraction. */
static inline void SplashSpan(int32_t picture, int32_t largest, int32_t border, int32_t* outer, int32_t* client) {
    const int64_t wanted = picture > 0 ? picture : 0;
    const int64_t most = largest > 0 ? largest : 0;
    const int64_t kept = wanted < most ? wanted : most;
    const int64_t inside = kept - 2 * (int64_t)(border > 0 ? border : 0);
    *outer = (int32_t)kept;
    *client = (int32_t)(inside > 0 ? inside : 0);
}

/* A picture's height in rows, from its header's: a top-down picture
   stores it negative. */
static inline int32_t SplashPictureHeight(int32_t headerHeight) {
    return headerHeight >= 0 ? headerHeight : headerHeight == INT32_MIN ? INT32_MAX : -headerHeight;
}

/* The picture's width and its height in rows, as the launcher's image
   gives them. */
static inline SplashPlacement PlaceSplash(WindowScreen screen, int32_t pictureWidth, int32_t pictureHeight) {
    SplashPlacement p;
    p.x = screen.screen.left;
    p.y = screen.screen.top;
    p.width = pictureWidth;
    p.height = pictureHeight;
    SplashSpan(pictureWidth, screen.limits.maxWidth, screen.limits.borderWidth, &p.outerWidth, &p.clientWidth);
    SplashSpan(pictureHeight, screen.limits.maxHeight, screen.limits.borderHeight, &p.outerHeight,
               &p.clientHeight);
    p.showsPicture = p.clientWidth > 0 && p.clientHeight > 0;
    p.fitsScreen = p.x >= screen.screen.left && p.y >= screen.screen.top &&
                   (int64_t)p.x + p.outerWidth <= screen.screen.right &&
                   (int64_t)p.y + p.outerHeight <= screen.screen.bottom;
    return p;
}

#ifdef __cplusplus
/* What a typical Windows gives the launcher, for judging a disc away from
   the machine it will run on: SM_CXBORDER and SM_CYBORDER are 1 (also for a
   program that, like the launcher, is not DPI-aware on a scaled screen),
   and the window manager keeps a window's size within 16-bit coordinates,
   so 32767 at most. */
inline constexpr WindowLimits typicalWindowLimits{32767, 32767, 1, 1};
/* The smallest screen a disc is likely to meet, with a task bar of 30
   pixels at its bottom, and the limits above. */
inline constexpr WindowScreen smallScreen{{0, 0, 640, 480}, {0, 0, 640, 450}, typicalWindowLimits};
#endif

#endif
