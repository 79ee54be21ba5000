#pragma once
// Real input for a driven program: keys and clicks go through SendInput
// to whatever window has the focus, as a user's would; each call waits a
// little afterwards so the target can act on it.

#include <windows.h>

#include <string>

namespace desktop {

// Brings the window to the foreground; false if it did not get there.
bool BringToFront(HWND window);
// Presses and releases a key, with modifiers (VK_SHIFT, VK_CONTROL,
// VK_MENU) held around it.
void PressKey(WORD virtualKey, std::initializer_list<WORD> modifiers = {});
// A left click at a screen point.
void ClickAt(POINT screen);
// A left click at the middle of a window.
void Click(HWND window);
// Waits for input to be taken up.
void Settle(DWORD ms = 400);

// The focus window of the thread that owns `window` (GetGUIThreadInfo);
// null when it has none.
HWND FocusOf(HWND window);

// Saves the whole screen as a 24-bit BMP named `name`.bmp in the folder
// named by CDTOOLS_ARTIFACTS (made when missing); returns the path or an
// empty string when there is no such folder or the file can't be written.
std::string SaveScreenshot(const std::string& name);

}  // namespace desktop
