#include <windows.h>

#include <climits>

#include "platform/system/window_limits.h"

WindowLimits SystemWindowLimits() {
    WindowLimits limits{INT32_MAX, INT32_MAX, GetSystemMetrics(SM_CXBORDER), GetSystemMetrics(SM_CYBORDER)};
    // A popup with a thin border, the splash window's kind, but message-only:
    // it has no screen side to make, so asking costs about a millisecond
    // where a hidden top-level window costs several.
    HWND probe = CreateWindowExA(0, "STATIC", "", WS_POPUP | WS_BORDER, 0, 0, 1, 1, HWND_MESSAGE, nullptr,
                                 GetModuleHandleA(nullptr), nullptr);
    if (!probe) return limits;
    RECT outer{};
    if (SetWindowPos(probe, nullptr, 0, 0, INT_MAX, INT_MAX,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW) &&
        GetWindowRect(probe, &outer) && outer.right - outer.left > 1 && outer.bottom - outer.top > 1) {
        limits.maxWidth = outer.right - outer.left;
        limits.maxHeight = outer.bottom - outer.top;
    }
    DestroyWindow(probe);
    return limits;
}

ScreenArea SystemWorkArea() {
    RECT area;
    if (!SystemParametersInfoA(SPI_GETWORKAREA, 0, &area, 0)) {
        area = {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    }
    return {area.left, area.top, area.right, area.bottom};
}

WindowScreen SystemWindowScreen() {
    return {{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)}, SystemWorkArea(),
            SystemWindowLimits()};
}
