#pragma once
// Driving real programs on the desktop, as the walk and the Windows-side
// tests do: start them, find their windows, wait for them to end. Any limit
// that runs out shows as an empty result or false, never a hang.

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

namespace desktop {

// Folder of the running program, where the programs it drives lie.
std::string BinDir();
// A path made from a CDTOOLS_* variable (a Unix path under Wine: Z:).
std::string WindowsPathFromEnv(const char* variable);
// A wait for a program stretched by the whole number CDTOOLS_WAIT_FACTOR
// (1 when unset or not a number from 1 to 1000): on a machine that emulates
// the processor every program starts and runs many times slower, and a
// limit chosen for a real one would run out before anything happened.
DWORD Patience(DWORD timeoutMs);
// Polls `done` every 50 ms until it answers true or `timeoutMs` (stretched
// by Patience) ran out.
bool WaitUntil(const std::function<bool()>& done, DWORD timeoutMs);

// A started program. The destructor kills it if it still runs, so a walk or
// test that gives up leaves nothing behind on the shared screen.
class Program {
public:
    // What the start waits for: the program's first wait for input (its
    // windows exist by then), or nothing, for programs started side by side.
    // Suspended: it is made but runs nothing until Resume(), so that what
    // watches it (by its id) is in place before its first instruction.
    enum class Wait { InputIdle, Nothing, Suspended };

    // Starts `path` with these arguments (none by default) in `currentDir`
    // (its own folder when empty), as a shell would. Started() tells
    // whether CreateProcess succeeded. With a job object, the program is in
    // it from its first instruction on, and so is every program it starts.
    explicit Program(const std::string& path, const std::string& currentDir = "",
                     const std::string& arguments = "", Wait wait = Wait::InputIdle, HANDLE job = nullptr);
    ~Program();
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    bool Started() const { return process != nullptr; }
    DWORD Id() const { return processId; }
    // Lets a program started suspended run; nothing for one that runs.
    void Resume();
    bool Suspended() const { return suspendedThread != nullptr; }

    // Waits for the process to end; false (and the process killed) when it
    // still ran after timeoutMs.
    bool WaitForExit(DWORD timeoutMs);
    bool Running() const;
    DWORD ExitCode() const;
    void Kill();

    // The process's visible top-level windows.
    std::vector<HWND> TopWindows() const;
    // Waits for a visible top-level window of this process with this exact
    // title; null when none came in time.
    HWND WaitForWindow(const std::string& title, DWORD timeoutMs = 10000) const;
    // A visible message box of this process (a dialog with the message
    // text static), other than `except`; null when none came in time.
    HWND WaitForMessageBox(DWORD timeoutMs = 10000, HWND except = nullptr) const;

private:
    HANDLE process = nullptr;
    DWORD processId = 0;
    HANDLE suspendedThread = nullptr;  // its first thread, until Resume()
};

// A program run to its end with its standard output and error each a pipe
// that the caller reads, as a script or a support tool would start it.
struct CapturedRun {
    bool ended = false;  // false: it was still running when the time ran out, and was killed
    DWORD exitCode = 0;
    std::string standardOutput;
    std::string standardError;
    // Top-level windows it showed, however briefly (WindowEvents::Shown).
    size_t windowsSeen = 0;
};
CapturedRun RunCapturingOutput(const std::string& path, const std::string& arguments,
                               const std::string& currentDir = "", DWORD timeoutMs = 20000);

// Waits for a visible top-level window of any process with this title.
HWND WaitForAnyWindow(const std::string& title, DWORD timeoutMs = 10000);
// The visible top-level windows of a process (of every process for 0).
std::vector<HWND> VisibleTopWindows(DWORD processId);
// A message box: a dialog with the message text static.
bool IsMessageBox(HWND window);

// Texts and places.
std::string WindowText(HWND window);
std::string ClassOf(HWND window);
std::string ControlText(HWND dialog, int id);
// The message text of a message box.
std::string MessageBoxText(HWND box);
// A control's rectangle in its dialog's client coordinates.
RECT ControlRect(HWND dialog, int id);
// Visible child windows of `parent` with this class (direct children only).
std::vector<HWND> ChildrenOfClass(HWND parent, const std::string& className);

// Ids of the running processes with this executable name.
std::vector<DWORD> ProcessIdsNamed(const std::string& exeName);

// Ends, when it goes, the processes of this name that started while it was
// alive: helpers a driven program starts (the help viewer) and leaves
// running. Those running before are left alone.
class SpawnedProcesses {
public:
    explicit SpawnedProcesses(std::string exeName);
    ~SpawnedProcesses();
    SpawnedProcesses(const SpawnedProcesses&) = delete;
    SpawnedProcesses& operator=(const SpawnedProcesses&) = delete;

private:
    std::string exeName;
    std::vector<DWORD> before;
};

// The visible top-level windows, one line each, for failure messages.
std::string DescribeTopWindows();

// A tab control item's rectangle in screen coordinates, asked of the
// control in its own process (TCM_GETITEMRECT into memory of that process).
// Empty when the control or the process won't answer.
RECT TabItemRect(HWND tab, int index);

}  // namespace desktop
