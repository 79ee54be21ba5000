/*
 * Records what happens to the windows of a process, in order, so that even a window shown for a
 * moment can be asked about later. The constructor sets a system hook and enters its event list in
 * a table; Record, called by the system, finds the list by the hook and appends to it. The calls
 * arrive only while the watching thread handles messages, so nothing is recorded until Pump or
 * PumpUntil runs. A watcher has to be made, pumped and destroyed on the same thread.
 */
#include "launcher/authoring/walk/desktop/window_events_win32.h"

#include "launcher/authoring/walk/desktop/programs_win32.h"

#include <algorithm>
#include <utility>

namespace desktop {

namespace {

// The hooks of this thread's watchers: the system calls back with the hook.
std::vector<std::pair<HWINEVENTHOOK, std::vector<WindowEvent>*>>& Watchers() {
    // One list for the whole process, without a lock, so watchers must not be used on several
    // threads at once.
    static std::vector<std::pair<HWINEVENTHOOK, std::vector<WindowEvent>*>> watchers;
    return watchers;
}

// The hook takes a whole range of event numbers, which also holds focus, selection, state and
// location changes; these are dropped here.
bool Kept(DWORD event) {
    return event == EVENT_OBJECT_CREATE || event == EVENT_OBJECT_DESTROY || event == EVENT_OBJECT_SHOW ||
           event == EVENT_OBJECT_HIDE || event == EVENT_OBJECT_NAMECHANGE;
}

}  // namespace

std::string EventName(DWORD event) {
    switch (event) {
        case EVENT_OBJECT_CREATE: return "create";
        case EVENT_OBJECT_DESTROY: return "destroy";
        case EVENT_OBJECT_SHOW: return "show";
        case EVENT_OBJECT_HIDE: return "hide";
        case EVENT_OBJECT_NAMECHANGE: return "name";
        default: return "event " + std::to_string(event);
    }
}

WindowEvents::WindowEvents(DWORD processId) {
    // Out of context: no library goes into the program, and the events are
    // queued for this thread in the order they happened.
    hook = SetWinEventHook(EVENT_OBJECT_CREATE, EVENT_OBJECT_NAMECHANGE, nullptr, &WindowEvents::Record, processId,
                           0, WINEVENT_OUTOFCONTEXT);
    // The table keeps the address of `events`, so the watcher must not move while it is hooked.
    if (hook) Watchers().emplace_back(hook, &events);
}

WindowEvents::~WindowEvents() {
    if (!hook) return;
    UnhookWinEvent(hook);
    auto& watchers = Watchers();
    // Without this the table would keep a pointer to a list that is about to be destroyed.
    watchers.erase(std::remove_if(watchers.begin(), watchers.end(), [&](const auto& w) { return w.first == hook; }),
                   watchers.end());
}

void CALLBACK WindowEvents::Record(HWINEVENTHOOK hook, DWORD event, HWND window, LONG object, LONG child, DWORD,
                                   DWORD) {
    // Carets, cursors, scroll bars and items inside controls raise these events too; only those
    // about the window itself pass.
    if (object != OBJID_WINDOW || child != CHILDID_SELF || !window || !Kept(event)) return;
    for (auto& watcher : Watchers()) {
        if (watcher.first != hook) continue;
        WindowEvent seen;
        seen.event = event;
        seen.window = window;
        // The event arrives after the fact, so the window may be destroyed by now. Its class,
        // title and place can then no longer be asked and keep their defaults.
        seen.gone = !IsWindow(window);
        if (!seen.gone) {
            // GA_PARENT gives the desktop for a dialog owned by another window, where GetParent
            // would give the owner.
            seen.topLevel = GetAncestor(window, GA_PARENT) == GetDesktopWindow();
            // Longer titles are cut to 255 characters.
            char text[256];
            int length = GetClassNameA(window, text, sizeof(text));
            seen.className.assign(text, length > 0 ? static_cast<size_t>(length) : 0);
            // Another process's title, as the system keeps it: no message is
            // sent, so a busy program cannot hold this up.
            length = GetWindowTextA(window, text, sizeof(text));
            seen.title.assign(text, length > 0 ? static_cast<size_t>(length) : 0);
        }
        watcher.second->push_back(seen);
    }
}

// Returns as soon as the queue is empty and never waits; the pending calls to Record are made from
// within PeekMessage.
void WindowEvents::Pump() {
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
}

bool WindowEvents::PumpUntil(const std::function<bool()>& done, DWORD timeoutMs) {
    timeoutMs = Patience(timeoutMs);
    const DWORD start = GetTickCount();
    for (;;) {
        // Pumped before each question, so `done` sees the newest events, and it is asked at least
        // once even with a limit of 0.
        Pump();
        if (done()) return true;
        const DWORD spent = GetTickCount() - start;
        if (spent >= timeoutMs) return false;
        // Wakes as soon as an event is queued, and now and then for `done`.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, std::min<DWORD>(timeoutMs - spent, 50), QS_ALLINPUT);
    }
}

// Windows may give a destroyed window's handle to a new one, so the events can belong to two
// windows in turn.
std::vector<WindowEvent> WindowEvents::Of(HWND window) const {
    std::vector<WindowEvent> of;
    for (const WindowEvent& event : events) {
        if (event.window == window) of.push_back(event);
    }
    return of;
}

std::vector<WindowEvent> WindowEvents::Shown() const {
    std::vector<WindowEvent> shown;
    for (const WindowEvent& event : events) {
        // A window already gone when its event arrived counts as shown, since nobody can tell any
        // more whether it was top-level.
        if (event.event != EVENT_OBJECT_SHOW || !(event.gone || event.topLevel)) continue;
        const bool before =
            std::any_of(shown.begin(), shown.end(), [&](const WindowEvent& s) { return s.window == event.window; });
        // A window hidden and shown again is listed once, with its first show event.
        if (!before) shown.push_back(event);
    }
    return shown;
}

std::string WindowEvents::Describe() const {
    std::string text;
    for (const WindowEvent& event : events) {
        char handle[32];
        wsprintfA(handle, "%p", static_cast<void*>(event.window));
        text += "  " + EventName(event.event) + " " + handle;
        if (event.gone) {
            text += " (gone)\n";
            continue;
        }
        text += (event.topLevel ? " top-level " : " child ") + event.className + " \"" + event.title + "\"\n";
    }
    return text;
}

}  // namespace desktop
