// Stands in for the installed product. While it runs it holds the marker by
// which the launcher knows it is running: a 32-byte read-only file mapping
// backed by the paging file, named by its own program file's name without
// folder and extension, in the case it was started by. It tells how it was
// started and runs, showing nothing, until it is closed (WM_CLOSE to its
// hidden window) or ended, or after ten minutes, so that it can never outlive
// a test run for long.

#include <windows.h>

#include <string>

#include "start_record.h"

namespace {

LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_TIMER:
        case WM_CLOSE: DestroyWindow(window); return 0;
        case WM_DESTROY: PostQuitMessage(0); return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

std::string BaseName(std::string path) {
    const auto slash = path.find_last_of('\\');
    if (slash != std::string::npos) path.erase(0, slash + 1);
    const auto dot = path.find('.');
    if (dot != std::string::npos) path.erase(dot);
    return path;
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
    const std::string name = BaseName(standin::OwnPath());
    HANDLE marker = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READONLY, 0, 32, name.c_str());
    // Held before the start is told, so a test that sees the record may count on it.
    standin::RecordStart();

    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = WindowProc;
    windowClass.hInstance = instance;
    windowClass.lpszClassName = "CdtoolsProductStandIn";
    RegisterClassA(&windowClass);
    HWND window = CreateWindowA(windowClass.lpszClassName, name.c_str(), WS_OVERLAPPED, 0, 0, 0, 0, nullptr, nullptr,
                                instance, nullptr);
    if (window) SetTimer(window, 1, 10 * 60 * 1000, nullptr);

    MSG message;
    while (window && GetMessageA(&message, nullptr, 0, 0) > 0) DispatchMessageA(&message);
    if (marker) CloseHandle(marker);
    return 0;
}
