// A spy that a test hooks into every window thread before it starts a
// program (SetWindowsHookEx with this library, thread 0): loaded into that
// program (spy_log.h says which), it tells each message its top-level
// windows get, at the moment the system hands it over and before the window
// procedure sees it, with the window's title and visibility at that moment,
// one line each:
//   sent <message> window <hwnd> visible <0|1> title "<title>"     (WH_CALLWNDPROC)
//   taken <message> window <hwnd> visible <0|1> title "<title>"    (WH_GETMESSAGE, removed from the queue)
// where <message> is WM_PAINT, WM_SETTEXT, WM_SHOWWINDOW, WM_INITDIALOG,
// WM_NCCREATE or WM_NCDESTROY, else its number in hex; a WM_SETTEXT line
// ends with text "<the new title>". "loaded" comes first.
// The title is read as the system keeps it, so the spy sends no message.

#include <windows.h>

#include <cstdio>
#include <string>

#include "spy_log.h"

namespace {

const char* NameOf(UINT message) {
    switch (message) {
        case WM_PAINT: return "WM_PAINT";
        case WM_SETTEXT: return "WM_SETTEXT";
        case WM_SHOWWINDOW: return "WM_SHOWWINDOW";
        case WM_INITDIALOG: return "WM_INITDIALOG";
        case WM_NCCREATE: return "WM_NCCREATE";
        case WM_NCDESTROY: return "WM_NCDESTROY";
        default: return nullptr;
    }
}

std::string Quoted(const char* text) { return std::string("\"") + text + "\""; }

std::string TitleOf(HWND window) {
    wchar_t wide[256] = {};
    InternalGetWindowText(window, wide, 256);
    char text[512] = {};
    WideCharToMultiByte(CP_ACP, 0, wide, -1, text, sizeof(text), nullptr, nullptr);
    return text;
}

void TellMessage(const char* how, HWND window, UINT message, LPARAM lParam) {
    // Top-level windows only: the controls' messages would drown them.
    if (!window || GetAncestor(window, GA_PARENT) != GetDesktopWindow()) return;
    // Asked by others (and by the system) all the time, and no event.
    if (message == WM_GETTEXT || message == WM_GETTEXTLENGTH || message == WM_GETICON) return;
    char number[16];
    const char* name = NameOf(message);
    if (!name) {
        std::snprintf(number, sizeof(number), "0x%04X", message);
        name = number;
    }
    char head[128];
    std::snprintf(head, sizeof(head), "%s %s window %p visible %d title ", how, name, static_cast<void*>(window),
                  IsWindowVisible(window) ? 1 : 0);
    std::string line = head + Quoted(TitleOf(window).c_str());
    if (message == WM_SETTEXT && lParam) line += " text " + Quoted(reinterpret_cast<const char*>(lParam));
    Tell((line + "\n").c_str());
}

bool spiedOn = false;

}  // namespace

extern "C" __declspec(dllexport) LRESULT CALLBACK SentHook(int code, WPARAM wParam, LPARAM lParam) {
    if (code == HC_ACTION && spiedOn) {
        const auto* call = reinterpret_cast<const CWPSTRUCT*>(lParam);
        TellMessage("sent", call->hwnd, call->message, call->lParam);
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

extern "C" __declspec(dllexport) LRESULT CALLBACK TakenHook(int code, WPARAM wParam, LPARAM lParam) {
    if (code == HC_ACTION && spiedOn && wParam == PM_REMOVE) {
        const auto* message = reinterpret_cast<const MSG*>(lParam);
        TellMessage("taken", message->hwnd, message->message, message->lParam);
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH && IsSpiedOn()) {
        spiedOn = true;
        Tell("loaded\n");
    }
    return TRUE;
}
