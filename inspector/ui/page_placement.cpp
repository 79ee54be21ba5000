/*
 * Moves a page to the middle of its parent's client area, keeping its size, z-order and
 * activation.
 */
#include <windows.h>

#include "inspector/ui/page_placement.h"

#include "platform/dialogs/placement.h"

void CentreInParentClient(Dialog& page) {
    HWND window = page.Handle();
    HWND parent = GetParent(window);
    RECT client;
    RECT own;
    if (!parent || !GetClientRect(parent, &client) || !GetWindowRect(window, &own)) return;
    // A client rectangle starts at 0,0, so right and bottom are its size.
    const PixelPoint at = CentreInClient(own.right - own.left, own.bottom - own.top, client.right, client.bottom);
    SetWindowPos(window, nullptr, at.x, at.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}
