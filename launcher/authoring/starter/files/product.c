/* Example Product, a starter to make your own from: one window, and the
 * marker by which the disc's launcher, Tapstart, knows that it runs.
 *
 * While the product runs it must hold a file mapping named like its program
 * file without folder and extension, with the same case ("Example" for
 * ...\Example.exe): the launcher then ends silently instead of showing its
 * splash picture. It is started with no arguments, in its own folder, and
 * the launcher waits until it first looks for messages (at most 30 s, with
 * the splash hidden), so it opens its window at once.
 *
 * Build with MinGW-w64 (two lines, in this folder):
 *   i686-w64-mingw32-windres product.rc -O coff -o product.res
 *   i686-w64-mingw32-gcc -Os -s -mwindows -o install/Example.exe product.c product.res
 */
#include <windows.h>

/* The program file's name without ".exe", with the same case. */
#define MARKER "Example"

static INT_PTR CALLBACK MainDialog(HWND window, UINT message, WPARAM w, LPARAM l)
{
    (void)l;
    switch (message) {
    case WM_INITDIALOG:
        return TRUE;
    case WM_COMMAND:
        if (LOWORD(w) == IDOK || LOWORD(w) == IDCANCEL) EndDialog(window, 0);
        return TRUE;
    case WM_CLOSE:
        EndDialog(window, 0);
        return TRUE;
    }
    return FALSE;
}

int WINAPI WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR arguments, int show)
{
    /* First, and held until the end. The launcher's own test may have made
       the name exist for a moment (ERROR_ALREADY_EXISTS): the handle counts
       all the same. */
    HANDLE marker = CreateFileMappingA(INVALID_HANDLE_VALUE, NULL, PAGE_READONLY, 0, 32, MARKER);
    (void)previous; (void)arguments; (void)show;

    /* The dialog box looks for messages from its first moment. */
    DialogBoxParamA(instance, MAKEINTRESOURCEA(100), NULL, MainDialog, 0);

    if (marker) CloseHandle(marker);
    return 0;
}
