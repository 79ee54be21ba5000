/* The start-up benchmark's smallest yardstick: a minimal C program that opens
   a dialog of the given size at the screen's top-left corner and paints it
   (with the dialog's own background, nothing else):
     startup_baseline WIDTH HEIGHT [FILE]
   It stays until it is closed, so the benchmark sees its first paint the same
   way as the programs it compares with it. With FILE it writes there the
   performance-counter reading taken right after that first paint, which
   tells the benchmark how late it notices a paint. */
#include <windows.h>

#include <stdio.h>
#include <stdlib.h>

struct Options {
    int width;
    int height;
    const char* report;
    BOOL painted;
};

static INT_PTR CALLBACK BaselineProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    struct Options* options = (struct Options*)GetWindowLongPtrA(dialog, DWLP_USER);
    (void)wParam;
    switch (message) {
    case WM_INITDIALOG:
        SetWindowLongPtrA(dialog, DWLP_USER, lParam);
        options = (struct Options*)lParam;
        MoveWindow(dialog, 0, 0, options->width, options->height, TRUE);
        return TRUE;
    case WM_PAINT: {
        PAINTSTRUCT paint;
        if (!options) return FALSE;
        BeginPaint(dialog, &paint);
        EndPaint(dialog, &paint);
        if (!options->painted && options->report) {
            LARGE_INTEGER now;
            FILE* file;
            QueryPerformanceCounter(&now);
            if ((file = fopen(options->report, "w")) != NULL) {
                fprintf(file, "%lld\n", (long long)now.QuadPart);
                fclose(file);
            }
        }
        options->painted = TRUE;
        return TRUE;
    }
    case WM_CLOSE:
        EndDialog(dialog, 0);
        return TRUE;
    default:
        return FALSE;
    }
}

int WINAPI WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR commandLine, int show) {
    struct Options options = {640, 480, NULL, FALSE};
    (void)previous, (void)commandLine, (void)show;
    if (__argc > 2) {
        options.width = atoi(__argv[1]);
        options.height = atoi(__argv[2]);
    }
    if (__argc > 3) options.report = __argv[3];
    DialogBoxParamA(instance, MAKEINTRESOURCEA(1), NULL, BaselineProc, (LPARAM)&options);
    return 0;
}
