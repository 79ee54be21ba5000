#pragma once
// A running Kestrix.exe as the inspector tests see it: its main window, its
// pages and the tab control, reached the way a user reaches them.

#include <windows.h>
#include <commctrl.h>

#include <memory>
#include <string>

#include "tests/wine/support/input.h"
#include "tests/wine/support/program.h"

namespace inspector_test {

constexpr int systemInfoTab = 0;
constexpr int troubleshootingTab = 1;
constexpr int techSupportTab = 2;

class InspectorSession {
public:
    // Starts the program at `path` in `currentDir` (its own folder when
    // empty), with these arguments, and waits for the main window; main()
    // is null when it did not come.
    explicit InspectorSession(const std::string& path = wine_support::BinDir() + "\\Kestrix.exe",
                              const std::string& currentDir = "", const std::string& arguments = "");

    wine_support::Program& program() { return run; }
    HWND main() const { return mainWindow; }
    HWND tabs() const { return GetDlgItem(mainWindow, 1016); }
    // The page for a tab index, found by a control only it has.
    HWND Page(int tab) const;
    // The pages that are visible now.
    int VisiblePageCount() const;
    int SelectedTab() const;
    HWND Focus() const { return wine_support::FocusOf(mainWindow); }
    bool FocusInside(HWND page) const;

    // A real click on the tab's item.
    void ClickTab(int tab);
    // The About box, opened from the system menu with real keys; its last
    // item is ours (Wine adds an "About Wine" with the same mnemonic).
    HWND OpenAbout();

private:
    wine_support::Program run;
    HWND mainWindow = nullptr;
};

// The main window: titled "Kestrix" like the program's message boxes, but
// the one with the tab control.
inline HWND WaitForMainWindow(const wine_support::Program& program, DWORD timeoutMs = 10000) {
    HWND found = nullptr;
    wine_support::WaitUntil(
        [&] {
            for (HWND window : program.TopWindows()) {
                if (GetDlgItem(window, 1016) && wine_support::WindowText(window) == "Kestrix") found = window;
            }
            return found != nullptr;
        },
        timeoutMs);
    return found;
}

inline InspectorSession::InspectorSession(const std::string& path, const std::string& currentDir,
                                          const std::string& arguments)
    : run(path, currentDir, arguments) {
    if (run.Started()) mainWindow = WaitForMainWindow(run);
}

inline HWND InspectorSession::Page(int tab) const {
    // System Info has the processor line, Troubleshooting the first ">>";
    // Tech Support is the page with neither.
    for (HWND child = GetWindow(mainWindow, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        if (wine_support::ClassOf(child) != "#32770") continue;
        const bool info = GetDlgItem(child, 1000) != nullptr;
        const bool shortcuts = GetDlgItem(child, 1005) != nullptr;
        if ((tab == systemInfoTab && info) || (tab == troubleshootingTab && shortcuts) ||
            (tab == techSupportTab && !info && !shortcuts)) {
            return child;
        }
    }
    return nullptr;
}

inline int InspectorSession::VisiblePageCount() const {
    return static_cast<int>(wine_support::ChildrenOfClass(mainWindow, "#32770").size());
}

inline int InspectorSession::SelectedTab() const {
    return static_cast<int>(SendMessageA(tabs(), TCM_GETCURSEL, 0, 0));
}

inline bool InspectorSession::FocusInside(HWND page) const {
    HWND focus = Focus();
    return page && focus && (focus == page || IsChild(page, focus));
}

inline void InspectorSession::ClickTab(int tab) {
    const RECT item = wine_support::TabItemRect(tabs(), tab);
    wine_support::ClickAt({(item.left + item.right) / 2, (item.top + item.bottom) / 2});
}

inline HWND InspectorSession::OpenAbout() {
    wine_support::PressKey(VK_SPACE, {VK_MENU});
    wine_support::PressKey(VK_UP);
    wine_support::PressKey(VK_RETURN);
    return run.WaitForWindow("About Kestrix", 5000);
}

// The Display line for the screen's real mode, as the display settings give
// it (never scaled for a program that is not DPI-aware).
inline std::string RealDisplayLine() {
    DEVMODEA mode{};
    mode.dmSize = sizeof mode;
    if (!EnumDisplaySettingsA(nullptr, ENUM_CURRENT_SETTINGS, &mode)) return "";
    const char* depth = mode.dmBitsPerPel == 8    ? "256 colors"
                        : mode.dmBitsPerPel == 16 ? "16-bit color"
                        : mode.dmBitsPerPel == 24 ? "24-bit color"
                        : mode.dmBitsPerPel == 32 ? "32-bit color"
                                                  : "";
    return std::to_string(mode.dmPelsWidth) + " X " + std::to_string(mode.dmPelsHeight) + ", " + depth;
}

}  // namespace inspector_test
