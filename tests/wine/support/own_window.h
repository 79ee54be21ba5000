#pragma once
// A plain window of the test's own (visible unless asked otherwise), on a
// thread of its own that answers its messages: something to take the
// foreground from a program under test, or to realise a palette of its own
// as another program would.

#include <windows.h>

#include <functional>
#include <thread>

namespace wine_support {

class OwnWindow {
public:
    // Hidden: never mapped on the X screen, so under Wine it takes the
    // foreground without ever taking the X input focus.
    enum class Shown { Visible, Hidden };
    static constexpr RECT defaultPlace{300, 300, 500, 400};

    explicit OwnWindow(const RECT& place = defaultPlace, Shown shown = Shown::Visible);
    ~OwnWindow();
    OwnWindow(const OwnWindow&) = delete;
    OwnWindow& operator=(const OwnWindow&) = delete;

    HWND Handle() const { return window; }
    // Runs `job` on the window's own thread (where its device contexts and
    // palettes belong) and waits for it.
    void Run(const std::function<void()>& job);

private:
    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

    std::thread thread;
    HWND window = nullptr;
};

}  // namespace wine_support
