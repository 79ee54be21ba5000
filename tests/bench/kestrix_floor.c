/* Kestrix's start-up floor: the inspector's own window and nothing else.
   Built from Kestrix's own resources, it initialises the common controls as
   the inspector does, creates the main dialog, its tab items and its three
   pages in the same order, and fills the System Info page with the texts
   the inspector shows on this machine, without reading any of them: they
   come on its command line, as pairs of a control id and its text (the
   hard-drive list's id once for each of its lines), read from the
   inspector's own window by whoever starts the floor. Each page centres
   itself in the main dialog's client area and the main dialog on the work
   area, as the inspector's do.
     kestrix_floor [ID TEXT]... */
#include <windows.h>
#include <commctrl.h>
#include <stdlib.h>

#include "floor_window.h"
#include "inspector/res/resource.h"

static const char* const tabTexts[] = {"System Info", "Troubleshooting", "Tech Support"};
static const int pageTemplates[] = {IDD_SYSTEM_INFO, IDD_TROUBLESHOOTING, IDD_TECH_SUPPORT};

/* The words as the C runtime split the command line. */
static void FillSystemInfo(HWND page) {
    int i;
    for (i = 1; i + 1 < __argc; i += 2) {
        const int id = atoi(__argv[i]);
        if (id == IDC_HARD_DRIVES) {
            SendDlgItemMessageA(page, id, LB_ADDSTRING, 0, (LPARAM)__argv[i + 1]);
        } else {
            SetDlgItemTextA(page, id, __argv[i + 1]);
        }
    }
}

/* The span's start centred on [low, high), kept inside it where it fits. */
static int CentreSpan(int centre, int length, int low, int high) {
    int start = centre - length / 2;
    if (start + length > high) start = high - length;
    if (start < low) start = low;
    return start;
}

static void CentrePage(HWND page) {
    RECT client, own;
    HWND parent = GetParent(page);
    if (!GetClientRect(parent, &client) || !GetWindowRect(page, &own)) return;
    SetWindowPos(page, NULL, CentreSpan(client.right / 2, own.right - own.left, 0, client.right),
                 CentreSpan(client.bottom / 2, own.bottom - own.top, 0, client.bottom), 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

static void CentreOnWorkArea(HWND window) {
    RECT area, own;
    if (!SystemParametersInfoA(SPI_GETWORKAREA, 0, &area, 0)) {
        SetRect(&area, 0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
    }
    GetWindowRect(window, &own);
    SetWindowPos(window, NULL, CentreSpan((area.left + area.right) / 2, own.right - own.left, area.left, area.right),
                 CentreSpan((area.top + area.bottom) / 2, own.bottom - own.top, area.top, area.bottom), 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

static INT_PTR CALLBACK PageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
    (void)wParam;
    if (message != WM_INITDIALOG) return FALSE;
    if (lParam) FillSystemInfo(page);
    CentrePage(page);
    return TRUE;
}

static INT_PTR CALLBACK MainProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    (void)lParam;
    switch (message) {
    case WM_INITDIALOG: {
        HINSTANCE instance = GetModuleHandleA(NULL);
        HICON icon = LoadIconA(instance, MAKEINTRESOURCEA(IDR_MAINFRAME));
        HWND tabs = GetDlgItem(dialog, IDC_TABS);
        HMENU systemMenu = GetSystemMenu(dialog, FALSE);
        char about[256];
        int i;
        if (systemMenu && LoadStringA(instance, IDS_ABOUTBOX, about, sizeof about) > 0) {
            AppendMenuA(systemMenu, MF_SEPARATOR, 0, NULL);
            AppendMenuA(systemMenu, MF_STRING, IDM_ABOUTBOX, about);
        }
        SendMessageA(dialog, WM_SETICON, ICON_BIG, (LPARAM)icon);
        SendMessageA(dialog, WM_SETICON, ICON_SMALL, (LPARAM)icon);
        for (i = 0; i < 3; ++i) {
            TCITEMA item;
            ZeroMemory(&item, sizeof item);
            item.mask = TCIF_TEXT;
            item.pszText = (char*)tabTexts[i];
            SendMessageA(tabs, TCM_INSERTITEMA, i, (LPARAM)&item);
        }
        for (i = 0; i < 3; ++i) {
            if (!CreateDialogParamA(instance, MAKEINTRESOURCEA(pageTemplates[i]), dialog, PageProc, i == 0)) break;
        }
        CentreOnWorkArea(dialog);
        return TRUE;
    }
    case WM_COMMAND:
        return OnFloorCommand(dialog, wParam);
    default:
        return FALSE;
    }
}

/* As the inspector does it: the library taken by its full path in the
   system folder at run time, kept loaded. */
static void InitTabControls(void) {
    typedef BOOL(WINAPI * InitFunction)(const INITCOMMONCONTROLSEX*);
    char path[MAX_PATH + 16];
    const UINT length = GetSystemDirectoryA(path, MAX_PATH);
    HMODULE library;
    InitFunction init;
    INITCOMMONCONTROLSEX controls;
    if (length == 0 || length >= MAX_PATH) return;
    lstrcpyA(path + length, "\\comctl32.dll");
    library = LoadLibraryExA(path, NULL, LOAD_WITH_ALTERED_SEARCH_PATH);
    init = library ? (InitFunction)(void*)GetProcAddress(library, "InitCommonControlsEx") : NULL;
    if (!init) return;
    controls.dwSize = sizeof controls;
    controls.dwICC = ICC_TAB_CLASSES;
    init(&controls);
}

int WINAPI WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR commandLine, int show) {
    (void)instance, (void)previous, (void)commandLine, (void)show;
    InitTabControls();
    return RunFloorDialog(IDD_INSPECTOR, MainProc, 0);
}
