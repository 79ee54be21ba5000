/* What the C floor programs share: the modal run of a dialog as the
   programs' own framework does it (created hidden or not by its template,
   shown, updated, then a message loop with the dialog manager's keyboard
   handling), so that a floor differs from its program only in the work the
   program does. Ends when the dialog is destroyed. */
#ifndef FLOOR_WINDOW_H
#define FLOOR_WINDOW_H

#include <windows.h>

static int RunFloorDialog(int templateId, DLGPROC procedure, LPARAM parameter) {
    HWND dialog = CreateDialogParamA(GetModuleHandleA(NULL), MAKEINTRESOURCEA(templateId), NULL, procedure,
                                     parameter);
    MSG msg;
    if (!dialog) return 1;
    ShowWindow(dialog, SW_SHOWNORMAL);
    UpdateWindow(dialog);
    while (GetMessageA(&msg, NULL, 0, 0) > 0) {
        if (!IsDialogMessageA(dialog, &msg)) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
    }
    return 0;
}

/* Close box, Escape and the benchmark's WM_CLOSE all come as IDCANCEL, and
   end the program as OK does. */
static INT_PTR OnFloorCommand(HWND dialog, WPARAM wParam) {
    if (LOWORD(wParam) == IDCANCEL || LOWORD(wParam) == IDOK) {
        DestroyWindow(dialog);
        PostQuitMessage(0);
    }
    return TRUE;
}

#endif
