/*
 * Finds the largest outer size the system grants by asking INT_MAX each way for a hidden bordered
 * popup and reading back what it kept; the border comes straight from the metrics.
 */
#include <windows.h>

#include <climits>

#include "platform/window_limits.h"

WindowLimits SystemWindowLimits() {
    WindowLimits limits{INT32_MAX, INT32_MAX, GetSystemMetrics(SM_CXBORDER), GetSystemMetrics(SM_CYBORDER)};
    // The splash window's kind: a popup with a thin border, never shown.
    HWND probe = CreateWindowExA(WS_EX_TOOLWINDOW, "STATIC", "", WS_POPUP | WS_BORDER, 0, 0, 1, 1, nullptr, nullptr,
                                 GetModuleHandleA(nullptr), nullptr);
    if (!probe) return limits;
    RECT outer{};
    // A side still 1 pixel long afterwards means the request was not taken: both limits then stay
    // INT32_MAX.
    if (SetWindowPos(probe, nullptr, 0, 0, INT_MAX, INT_MAX,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW) &&
        GetWindowRect(probe, &outer) && outer.right - outer.left > 1 && outer.bottom - outer.top > 1) {
        limits.maxWidth = outer.right - outer.left;
        limits.maxHeight = outer.bottom - outer.top;
    }
    DestroyWindow(probe);
    return limits;
}
