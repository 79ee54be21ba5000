#pragma once
// What the launcher's decisions work through: the platform services, the
// launcher message box and the splash window. Passed in, so the decisions
// run against fakes on the host.

#include <cstdint>
#include <functional>
#include <string>

#include "platform/files/code_page.h"
#include "platform/files/files.h"
#include "platform/processes/instance_markers.h"
#include "platform/processes/process_control.h"
#include "platform/system/registry.h"
#include "platform/processes/shell_start.h"
#include "platform/system/window_limits.h"
#include "platform/processes/window_search.h"

// The launcher's own marker, held while it runs.
inline constexpr const char* launcherMarkerName = "TapStartMap";
// The splash window's title from its first paint on, and the launcher
// message box's caption.
inline constexpr const char* splashWindowTitle = "TapStart";
inline constexpr const char* launcherCaption = "Tapstart";
// What a second launcher looks for to bring the first one forward: the
// system compares window titles without regard to case, so this one title
// finds the splash window and the message boxes alike.
inline constexpr const char* runningLauncherTitle = launcherCaption;

constexpr bool SameTitle(const char* a, const char* b) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    for (; *a && *b; ++a, ++b) {
        if (lower(*a) != lower(*b)) return false;
    }
    return *a == *b;
}
static_assert(SameTitle(runningLauncherTitle, splashWindowTitle) && SameTitle(runningLauncherTitle, launcherCaption),
              "a second launcher must find the splash window and the message boxes by one title");

inline constexpr const char* badParameterFileText = "Bad or missing parameter file";
inline constexpr const char* fileNotFoundText =
    "File not found. Please make sure the CD is inserted in the CD-ROM drive.";
inline constexpr const char* installerFailedText =
    "The error can be one of two things: \n 1.) Bad or missing install program \n 2.) Bad or missing "
    "parameter file";

// WinExec answers above this when the program started.
inline constexpr unsigned lastStartError = 31;

struct LauncherServices {
    FileOpener& files;
    UserRegistry& registry;
    InstanceMarkers& markers;
    ProcessControl& process;
    WindowSearch& windows;
    const CodePage& codePage;
    // The launcher message box; returns when OK was pressed.
    std::function<void(const std::string&)> showMessage;
    // The shell's start, for a program that needs elevation; with none, such
    // a program counts as not started.
    ShellStart* shellStart = nullptr;
};

// What the decisions do to the splash window.
class SplashWindow {
public:
    virtual ~SplashWindow() = default;
    // The screen it goes on and what the system allows its size, asked
    // before it is placed.
    virtual WindowScreen Screen() = 0;
    // Outer rectangle in screen coordinates, repainted.
    virtual void Place(int32_t x, int32_t y, int32_t width, int32_t height) = 0;
    virtual void Hide() = 0;
    virtual void Show() = 0;
    // Ends the dialog, as Escape does.
    virtual void Close() = 0;
};
