#pragma once
// What the system itself records of a program's windows: their creation,
// showing, hiding, destruction and name changes (a WinEvent hook, out of
// context), in the order they happened, however late the watching thread
// was scheduled. Polling for a window between two of these moments misses
// it when the poller does not run in time; these records do not.
//
// The events come as messages to the thread that made the hook, so that
// thread takes them up with Pump or PumpUntil. What is read of a window
// (title, class, whether it is top-level) is read when an event is taken
// up, which may be later than it happened: the order of the events is
// exact, the texts beside them are the window's by then.

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

namespace desktop {

struct WindowEvent {
    DWORD event = 0;  // EVENT_OBJECT_CREATE, _DESTROY, _SHOW, _HIDE or _NAMECHANGE
    HWND window = nullptr;
    // Gone when the event was taken up: nothing more is known of it.
    bool gone = false;
    bool topLevel = false;
    std::string className;
    std::string title;
};

class WindowEvents {
public:
    // Watches the windows of this process. Made before the process runs
    // (Program::Wait::Suspended), it sees every window the program makes.
    explicit WindowEvents(DWORD processId);
    ~WindowEvents();
    WindowEvents(const WindowEvents&) = delete;
    WindowEvents& operator=(const WindowEvents&) = delete;

    bool Hooked() const { return hook != nullptr; }
    // Takes up the events that have come.
    void Pump();
    // Takes up events as they come until `done` answers true (asked after
    // each batch) or timeoutMs (stretched by Patience) ran out; answers the last answer of `done`.
    bool PumpUntil(const std::function<bool()>& done, DWORD timeoutMs);
    const std::vector<WindowEvent>& Events() const { return events; }
    // The events of one window, in order.
    std::vector<WindowEvent> Of(HWND window) const;
    // The first showing of each top-level window shown, in order. A window
    // gone before its showing was taken up counts too: it may have been one.
    std::vector<WindowEvent> Shown() const;
    // Each event on a line, for failure messages.
    std::string Describe() const;

private:
    static void CALLBACK Record(HWINEVENTHOOK hook, DWORD event, HWND window, LONG object, LONG child, DWORD thread,
                                DWORD time);

    HWINEVENTHOOK hook = nullptr;
    std::vector<WindowEvent> events;
};

// An event's name: "create", "destroy", "show", "hide", "name".
std::string EventName(DWORD event);

}  // namespace desktop
