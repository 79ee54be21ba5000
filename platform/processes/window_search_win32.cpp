/*
 * Carries window handles as integers, so the 0 of a failed search can go straight into
 * BringToForeground.
 */
#include <windows.h>

#include "platform/processes/window_search.h"

std::uintptr_t Win32WindowSearch::FindTopLevel(const std::string& title) {
    return reinterpret_cast<std::uintptr_t>(FindWindowA(nullptr, title.c_str()));
}

void Win32WindowSearch::BringToForeground(std::uintptr_t window) {
    if (window) SetForegroundWindow(reinterpret_cast<HWND>(window));
}
