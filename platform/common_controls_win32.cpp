// Apart from the rest of the application's calls, so that a program without
// common controls does not import their library, and so load it at start.
#include <windows.h>
#include <commctrl.h>

#include "platform/application.h"

void InitTabControls() {
    INITCOMMONCONTROLSEX controls{};
    controls.dwSize = sizeof(controls);
    controls.dwICC = ICC_TAB_CLASSES;
    InitCommonControlsEx(&controls);
}
