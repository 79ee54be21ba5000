#pragma once
// A running Kestrix.exe as the inspector tests see it: its main window, its
// pages and the tab control, reached the way a user reaches them.

#include <windows.h>
#include <commctrl.h>

#include <memory>
#include <string>
#include <vector>

#include "inspector/core/report_text.h"
#include "inspector/core/system_info_lines.h"
#include "inspector/res/resource.h"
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
    HWND tabs() const { return GetDlgItem(mainWindow, IDC_TABS); }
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
                if (GetDlgItem(window, IDC_TABS) && wine_support::WindowText(window) == "Kestrix") found = window;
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
        const bool info = GetDlgItem(child, IDC_PROCESSOR_TYPE) != nullptr;
        const bool shortcuts = GetDlgItem(child, IDC_DISPLAY_SETTINGS) != nullptr;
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

// What a running System Info page shows, as its controls hold it.
inline CollectedReport ShownReport(HWND page) {
    CollectedReport shown;
    for (const SystemInfoLine& line : SystemInfoLines()) {
        if (line.value) {
            shown.Report().*line.value = wine_support::ControlText(page, line.controlId);
            continue;
        }
        HWND list = GetDlgItem(page, line.controlId);
        const int count = static_cast<int>(SendMessageA(list, LB_GETCOUNT, 0, 0));
        for (int i = 0; i < count; ++i) {
            // The list box lives in the other process; Wine carries its text
            // back in UTF-16 only, so it is asked that way and turned into
            // the code page the page shows it in.
            wchar_t wide[256] = {};
            SendMessageW(list, LB_GETTEXT, i, reinterpret_cast<LPARAM>(wide));
            char text[512] = {};
            WideCharToMultiByte(CP_ACP, 0, wide, -1, text, sizeof text, nullptr, nullptr);
            shown.AddDriveLine(text);
        }
    }
    return shown;
}

// The labels of the value lines that are not as they should be: the
// processor's three empty exactly when `processorEmpty`, every other filled.
inline std::vector<std::string> LinesNotAsExpected(HWND page, bool processorEmpty) {
    std::vector<std::string> wrong;
    for (const SystemInfoLine& line : SystemInfoLines()) {
        if (!line.value) continue;
        const bool processor = line.controlId == IDC_PROCESSOR_TYPE || line.controlId == IDC_PROCESSOR_SPEED ||
                               line.controlId == IDC_MMX_SUPPORT;
        const bool empty = wine_support::ControlText(page, line.controlId).empty();
        if (empty != (processor && processorEmpty)) wrong.push_back(line.label);
    }
    return wrong;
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
