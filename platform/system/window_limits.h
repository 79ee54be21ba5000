#ifndef PLATFORM_SYSTEM_WINDOW_LIMITS_H
#define PLATFORM_SYSTEM_WINDOW_LIMITS_H
/* What the system gives a top-level window: the screen it is placed on and
   what it allows it (the largest outer size it keeps, a larger request
   being cut to it, and the thin border's width and height on each side).
   Pure header, plain C too: the benchmark's C floor places its window by
   the launcher's own rule. */

#include <stdint.h>

/* In screen coordinates; right and bottom are outside. */
typedef struct ScreenArea {
    int32_t left, top, right, bottom;
} ScreenArea;

typedef struct WindowLimits {
    int32_t maxWidth, maxHeight;
    int32_t borderWidth;  /* left and right each */
    int32_t borderHeight; /* top and bottom each */
} WindowLimits;

typedef struct WindowScreen {
    ScreenArea screen;   /* the primary screen: (0, 0) is its top-left corner */
    ScreenArea workArea; /* what the task bar leaves of it */
    WindowLimits limits;
} WindowScreen;

#ifdef __cplusplus
inline bool operator==(const ScreenArea& a, const ScreenArea& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

inline bool operator==(const WindowLimits& a, const WindowLimits& b) {
    return a.maxWidth == b.maxWidth && a.maxHeight == b.maxHeight && a.borderWidth == b.borderWidth &&
           a.borderHeight == b.borderHeight;
}

#ifdef _WIN32
// The border from the system metrics; the largest size as the system keeps
// it for a hidden window asked for more than any, since no metric names it.
// A size the system would not take counts as unlimited.
WindowLimits SystemWindowLimits();
// The primary screen's work area; the whole screen when the system does not
// say.
ScreenArea SystemWorkArea();
// The primary screen, its work area and the limits above.
WindowScreen SystemWindowScreen();
#endif
#endif

#endif
