#pragma once
// What the system allows a top-level window: the largest outer size it
// keeps (a larger request is cut to it) and the thin border's width and
// height on each side. Pure header.

#include <cstdint>

struct WindowLimits {
    int32_t maxWidth = 0;
    int32_t maxHeight = 0;
    int32_t borderWidth = 0;   // left and right each
    int32_t borderHeight = 0;  // top and bottom each
};

inline bool operator==(const WindowLimits& a, const WindowLimits& b) {
    return a.maxWidth == b.maxWidth && a.maxHeight == b.maxHeight && a.borderWidth == b.borderWidth &&
           a.borderHeight == b.borderHeight;
}

#ifdef _WIN32
// The border from the system metrics; the largest size as the system keeps
// it for a hidden window asked for more than any, since no metric names it.
// A size the system would not take counts as unlimited.
WindowLimits SystemWindowLimits();
#endif
