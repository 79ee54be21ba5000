// The common controls' library is not among the system's KnownDLLs, so a
// static import would let the system load a comctl32.dll lying in the
// program's folder before any code of ours runs: it is taken by its full
// path in the system folder instead, and only by the programs that need it.
#include <windows.h>
#include <commctrl.h>

#include "platform/dialogs/common_controls.h"
#include "platform/system/system_library_win32.h"

void InitTabControls() {
    using InitFunction = BOOL(WINAPI*)(const INITCOMMONCONTROLSEX*);
    // Kept loaded for the program's life: the window classes it registers
    // live in it.
    const HMODULE library = LoadLibraryAt(SystemFolderFile("comctl32.dll")).module.Release();
    const auto init = EntryPoint<InitFunction>(library, "InitCommonControlsEx");
    // Without the library or the call the tab control's class is missing,
    // as when the initialisation fails: the main dialog cannot be made.
    if (!init) return;
    INITCOMMONCONTROLSEX controls{};
    controls.dwSize = sizeof(controls);
    controls.dwICC = ICC_TAB_CLASSES;
    init(&controls);
}
