/*
 * Keeps a window alive on a second thread that runs its message loop. The constructor starts the
 * thread and waits for the signal that creation was tried. Run() passes work over as a sent
 * message. The destructor posts WM_CLOSE, whose default handling destroys the window; WM_DESTROY
 * then posts the quit message that ends the loop, and the thread can be joined.
 */
#include "tests/wine/support/own_window.h"

namespace wine_support {

namespace {
constexpr UINT runMessage = WM_APP + 1;
constexpr char className[] = "CdtoolsTestWindow";
}  // namespace

LRESULT CALLBACK OwnWindow::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        // lParam points at the caller's own function object, which stays valid because Run() is
        // blocked in SendMessageA meanwhile.
        case runMessage: (*reinterpret_cast<const std::function<void()>*>(lParam))(); return 0;
        case WM_DESTROY: PostQuitMessage(0); return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

OwnWindow::OwnWindow(const RECT& place, Shown shown) {
    HANDLE ready = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    const DWORD style = WS_POPUP | WS_BORDER | (shown == Shown::Visible ? WS_VISIBLE : 0);
    thread = std::thread([this, place, style, ready] {
        WNDCLASSA windowClass{};
        windowClass.lpfnWndProc = WindowProc;
        windowClass.hInstance = GetModuleHandleA(nullptr);
        windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH));
        windowClass.lpszClassName = className;
        // For a second OwnWindow in the same process this fails, as the class is still registered,
        // and the earlier registration serves.
        RegisterClassA(&windowClass);
        window = CreateWindowExA(0, className, "test window", style, place.left,
                                 place.top, place.right - place.left, place.bottom - place.top, nullptr, nullptr,
                                 windowClass.hInstance, nullptr);
        SetEvent(ready);
        MSG message;
        // Without a window no WM_DESTROY would ever come to end the loop, so it is not entered.
        while (window && GetMessageA(&message, nullptr, 0, 0) > 0) {
            TranslateMessage(&message);
            DispatchMessageA(&message);
        }
    });
    WaitForSingleObject(ready, 10000);
    CloseHandle(ready);
}

OwnWindow::~OwnWindow() {
    // Posted rather than destroyed here, since DestroyWindow works only on the thread that made
    // the window.
    if (window) PostMessageA(window, WM_CLOSE, 0, 0);
    if (thread.joinable()) thread.join();
}

void OwnWindow::Run(const std::function<void()>& job) {
    if (window) SendMessageA(window, runMessage, 0, reinterpret_cast<LPARAM>(&job));
}

}  // namespace wine_support
