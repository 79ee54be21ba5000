#pragma once
// What the walk does on the machine it walks on, as a user there would:
// start programs, look at their windows, press and click, read the
// registry, take screenshots. The walk's plan and judgement (disc_walk.h)
// know the machine through this alone, so they build and run on the host
// against a fake; the Win32 driver (desktop/walk_desktop_win32.h) does it on
// the desktop. Every wait is bounded: a limit that runs out shows as an
// empty result or false, never a hang.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "launcher/authoring/walk/walk_registry.h"
#include "launcher/authoring/walk/wizard_page.h"
#include "platform/files/code_page.h"
#include "platform/files/files.h"
#include "platform/processes/instance_markers.h"
#include "platform/system/registry.h"
#include "platform/system/window_limits.h"

using WindowRef = std::uintptr_t;  // 0: no window
using ProcessRef = std::uint32_t;  // a process id

struct ScreenPoint {
    long x = 0;
    long y = 0;
};

struct ScreenRect {
    long left = 0;
    long top = 0;
    long right = 0;
    long bottom = 0;
};

enum class WalkKey { Enter, Escape };

// A program the walk started. Started in a group, every program it led to
// is in that group from its first instruction on (a setup that hands over
// to another program and ends is counted too). Gone, it ends the program if
// it still runs; the group's other programs are ended by EndGroup only.
class WalkProgram {
public:
    virtual ~WalkProgram() = default;
    virtual bool Started() const = 0;
    virtual bool Running() const = 0;
    virtual unsigned long ExitCode() const = 0;
    // False (and the program ended) when it still ran after `timeoutMs`.
    virtual bool WaitForExit(unsigned long timeoutMs) = 0;
    // Its own visible top-level windows.
    virtual std::vector<WindowRef> TopWindows() const = 0;
    // Programs started in its group so far (the program itself counted),
    // and those of them still running.
    virtual unsigned long GroupStarted() const = 0;
    virtual std::vector<ProcessRef> GroupRunning() const = 0;
    virtual void EndGroup() = 0;
};

class WalkDesktop {
public:
    virtual ~WalkDesktop() = default;

    // Milliseconds, from any start.
    virtual unsigned long Now() = 0;
    virtual void Sleep(unsigned long ms) = 0;
    // Waits for input to be taken up and the screen drawn.
    virtual void Settle(unsigned long ms) = 0;

    // The report: text in the system's code page, lines ended by '\n'.
    virtual void Say(const std::string& text) = 0;

    // The machine.
    virtual const CodePage& SystemCodes() = 0;
    virtual bool IsCdRom(const std::string& drive) = 0;
    virtual bool EnterFolder(const std::string& folder) = 0;
    virtual bool FileExists(const std::string& path) = 0;
    // Files named from the current folder.
    virtual FileOpener& Files() = 0;
    virtual UserRegistry& Registry() = 0;
    virtual void RemoveRegistryValue(const std::string& key, const std::string& valueName) = 0;
    virtual void RemoveFile(const std::string& path) = 0;
    // Only when it is empty.
    virtual void RemoveFolder(const std::string& path) = 0;
    // Looked at without creating it, as the authoring check does.
    virtual MarkerProbe ProbeMarker(const std::string& name) = 0;
    // Every value below HKEY_USERS, at most `limit` of them (`more` tells
    // whether there were more): its key's path below HKEY_USERS, its name
    // and its data as text (a string's text, a number in digits, else its
    // size in bytes).
    virtual std::vector<RegistryEntry> UsersValues(size_t limit, bool& more) = 0;
    // Where a program of the machine's own comes from: the Windows folder
    // and the temporary folder, each ending in a backslash.
    virtual std::string WindowsFolder() = 0;
    virtual std::string TemporaryFolder() = 0;

    // Programs.
    struct Run {
        bool ended = false;  // false: still running when the time ran out, and ended
        std::string output;  // its standard output
    };
    // Run to its end, its output read, as a script would run it.
    virtual Run RunToEnd(const std::string& program, const std::string& arguments) = 0;
    // Started as the shell starts a program, in `folder`; in a group of its
    // own when `grouped`. Without a group, the start waits for its first
    // wait for input (its windows exist by then).
    virtual std::unique_ptr<WalkProgram> Start(const std::string& path, const std::string& folder, bool grouped) = 0;
    // The running processes with this executable name.
    virtual std::vector<ProcessRef> ProcessesNamed(const std::string& exeName) = 0;
    virtual void WaitForInputIdle(ProcessRef process, unsigned long timeoutMs) = 0;
    // The program file a process runs, a full path; empty when it cannot
    // be asked.
    virtual std::string ImagePathOf(ProcessRef process) = 0;

    // Windows.
    // The visible top-level windows of a process (of every process for 0),
    // the topmost first.
    virtual std::vector<WindowRef> VisibleTopWindows(ProcessRef process) = 0;
    virtual ProcessRef OwnerOf(WindowRef window) = 0;
    virtual std::string TextOf(WindowRef window) = 0;
    virtual bool IsEnabled(WindowRef window) = 0;
    // A message box: a dialog with the message text static.
    virtual bool IsMessageBox(WindowRef window) = 0;
    virtual std::string MessageBoxText(WindowRef box) = 0;
    // The page as the walk judges it: title, own buttons, every control's text.
    virtual WizardPage ReadPage(WindowRef window) = 0;
    // The screen windows are placed on and what the system allows them.
    virtual WindowScreen Screen() = 0;
    virtual ScreenRect WindowRect(WindowRef window) = 0;
    // In client coordinates.
    virtual ScreenRect ClientRect(WindowRef window) = 0;
    virtual ScreenPoint ClientToScreen(WindowRef window, ScreenPoint point) = 0;
    // A close request, as its title bar's close button sends.
    virtual void AskToClose(WindowRef window) = 0;
    // As Enter on a dialog does: it is told that this button was pressed.
    virtual void PressButton(WindowRef window, int id) = 0;
    virtual bool BringToFront(WindowRef window) = 0;
    // Real input, to whatever has the focus.
    virtual void ClickAt(ScreenPoint point) = 0;
    virtual void PressKey(WalkKey key) = 0;
    // The whole screen, saved under this name; the path, or empty when
    // screenshots are not taken.
    virtual std::string SaveScreenshot(const std::string& name) = 0;
    // The visible top-level windows, one line each, for failure messages.
    virtual std::string DescribeTopWindows() = 0;
};

// Asks `done` every 50 ms until it answers true or `timeoutMs` ran out.
bool WaitUntil(WalkDesktop& desktop, const std::function<bool()>& done, unsigned long timeoutMs);
// A screenshot saved under this name, and the report's line naming it.
void SayScreenshot(WalkDesktop& desktop, const std::string& name);
// The executable name a process started from this path runs under.
std::string ExeNameOf(WalkDesktop& desktop, const std::string& path);
// Waits until no process of this executable name runs.
bool NoProcessNamed(WalkDesktop& desktop, const std::string& name, unsigned long timeoutMs);
