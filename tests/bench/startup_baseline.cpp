// The start-up benchmark's baseline: a minimal Win32 program that opens a
// dialog of the given size at the screen's top-left corner and paints it
// (with the dialog's own background, nothing else):
//   startup_baseline WIDTH HEIGHT [FILE]
// It stays until it is closed, so the benchmark sees its first paint the same
// way as the programs it compares with it. With FILE it writes there the
// performance-counter reading taken right after that first paint, which
// tells the benchmark how late it notices a paint.
#include <windows.h>

#include <cstdio>
#include <cstdlib>

namespace {

struct Options {
    int width = 640;
    int height = 480;
    const char* report = nullptr;
    bool painted = false;
};

INT_PTR CALLBACK BaselineProc(HWND dialog, UINT message, WPARAM, LPARAM lParam) {
    auto* options = reinterpret_cast<Options*>(GetWindowLongPtrA(dialog, DWLP_USER));
    switch (message) {
    case WM_INITDIALOG:
        SetWindowLongPtrA(dialog, DWLP_USER, lParam);
        options = reinterpret_cast<Options*>(lParam);
        MoveWindow(dialog, 0, 0, options->width, options->height, TRUE);
        return TRUE;
    case WM_PAINT: {
        if (!options) return FALSE;
        PAINTSTRUCT paint;
        BeginPaint(dialog, &paint);
        EndPaint(dialog, &paint);
        if (!options->painted && options->report) {
            LARGE_INTEGER now;
            QueryPerformanceCounter(&now);
            if (FILE* file = std::fopen(options->report, "w")) {
                std::fprintf(file, "%lld\n", static_cast<long long>(now.QuadPart));
                std::fclose(file);
            }
        }
        options->painted = true;
        return TRUE;
    }
    case WM_CLOSE:
        EndDialog(dialog, 0);
        return TRUE;
    default:
        return FALSE;
    }
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
    Options options;
    if (__argc > 2) {
        options.width = std::atoi(__argv[1]);
        options.height = std::atoi(__argv[2]);
    }
    if (__argc > 3) options.report = __argv[3];
    DialogBoxParamA(instance, MAKEINTRESOURCEA(1), nullptr, BaselineProc,
                    reinterpret_cast<LPARAM>(&options));
    return 0;
}
