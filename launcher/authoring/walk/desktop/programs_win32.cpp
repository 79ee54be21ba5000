/*
 * Starts other Windows programs, finds and reads their windows, and ends them again. A Program
 * holds the process handle from its start to its destructor, and its window searches poll the
 * visible top-level windows through WaitUntil until one matches or time runs out.
 * RunCapturingOutput instead runs a program to its end, collecting its output and counting the
 * windows it showed. The window helpers below take plain handles, so they work on windows of other
 * processes too, and they report a missing window or control as an empty result.
 */
#include "launcher/authoring/walk/desktop/programs_win32.h"

#include "launcher/authoring/walk/desktop/window_events_win32.h"

#include <commctrl.h>

#include <tlhelp32.h>

#include <algorithm>
#include <cstdlib>

namespace desktop {

// The folder comes without a trailing backslash: C:\t\a.exe gives C:\t. A path with no backslash
// gives "." instead.
std::string BinDir() {
    char path[MAX_PATH];
    const DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string folder(path, length);
    const auto slash = folder.find_last_of('\\');
    return slash == std::string::npos ? std::string(".") : folder.substr(0, slash);
}

// A Unix path is put on drive Z:, where Wine maps the root by default: /tmp/out becomes
// Z:\tmp\out. An unset or empty variable gives an empty string.
std::string WindowsPathFromEnv(const char* variable) {
    const char* value = std::getenv(variable);
    if (!value || !*value) return {};
    std::string path = value;
    if (path[0] == '/') path = "Z:" + path;
    for (char& c : path) {
        if (c == '/') c = '\\';
    }
    return path;
}

// Stretches a timeout by a factor for slow machines. The factor is read once, at the first call,
// so changing the variable later has no effect. With a factor of 3, 10000 ms become 30000.
DWORD Patience(DWORD timeoutMs) {
    static const DWORD factor = [] {
        const char* value = std::getenv("CDTOOLS_WAIT_FACTOR");
        char* end = nullptr;
        const unsigned long read = value ? std::strtoul(value, &end, 10) : 0;
        // The whole value must be a number from 1 to 1000; "3x", "0" or "1001" leave timeouts as
        // they are.
        return value && *value && !*end && read >= 1 && read <= 1000 ? static_cast<DWORD>(read) : DWORD{1};
    }();
    if (timeoutMs == INFINITE) return INFINITE;
    // Multiplied in 64 bits so that it cannot wrap to a short wait, and capped just below INFINITE
    // so that a finite timeout stays finite.
    const unsigned long long stretched = static_cast<unsigned long long>(timeoutMs) * factor;
    return stretched >= INFINITE ? INFINITE - 1 : static_cast<DWORD>(stretched);
}

// Stretches the timeout itself, so callers pass it unstretched. The condition is tested before the
// clock, which gives it one try even with a timeout of 0.
bool WaitUntil(const std::function<bool()>& done, DWORD timeoutMs) {
    timeoutMs = Patience(timeoutMs);
    const DWORD start = GetTickCount();
    for (;;) {
        if (done()) return true;
        // Unsigned subtraction keeps the elapsed time right when the tick count wraps to 0.
        if (GetTickCount() - start >= timeoutMs) return false;
        Sleep(50);
    }
}

namespace {

// The quotes keep a path with spaces together as the program's first argument.
std::string CommandLineOf(const std::string& path, const std::string& arguments) {
    return "\"" + path + "\"" + (arguments.empty() ? "" : " " + arguments);
}

// The folder to start in: the given one, else the program's own.
std::string StartFolder(const std::string& path, const std::string& currentDir) {
    if (!currentDir.empty()) return currentDir;
    const auto slash = path.find_last_of('\\');
    // An empty result makes the callers pass null, and the new process then starts in the caller's
    // current folder.
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

}  // namespace

// The handle and process id are stored only when the start succeeds. The other methods test the
// handle first, so a failed start shows as a program that is not running.
Program::Program(const std::string& path, const std::string& currentDir, const std::string& arguments,
                 Wait wait, HANDLE job) {
    STARTUPINFOA startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION info{};
    std::string commandLine = CommandLineOf(path, arguments);
    const std::string folder = StartFolder(path, currentDir);
    // With a job, the process starts suspended so that it is a member before its first instruction
    // runs; started freely, it could launch children outside the job.
    const bool suspended = job || wait == Wait::Suspended;
    if (CreateProcessA(path.c_str(), &commandLine[0], nullptr, nullptr, FALSE, suspended ? CREATE_SUSPENDED : 0,
                       nullptr, folder.empty() ? nullptr : folder.c_str(), &startup, &info)) {
        process = info.hProcess;
        processId = info.dwProcessId;
        if (job) AssignProcessToJobObject(job, process);
        // The thread handle is kept for Resume, and the destructor closes it if Resume is not
        // called. Returning here also skips the idle wait, which a suspended program could not
        // satisfy.
        if (wait == Wait::Suspended) {
            suspendedThread = info.hThread;
            return;
        }
        if (job) ResumeThread(info.hThread);
        CloseHandle(info.hThread);
        // Its windows exist once it waits for input the first time.
        if (wait == Wait::InputIdle) WaitForInputIdle(process, Patience(10000));
    }
}

// Clearing the handle makes a second call do nothing.
void Program::Resume() {
    if (!suspendedThread) return;
    ResumeThread(suspendedThread);
    CloseHandle(suspendedThread);
    suspendedThread = nullptr;
}

// A program still running, or still suspended, is ended with its object. The process handle is
// closed last because Running and Kill use it.
Program::~Program() {
    if (!process) return;
    if (suspendedThread) CloseHandle(suspendedThread);
    if (Running()) Kill();
    CloseHandle(process);
}

// A wait of 0 ms returns at once and times out only while the process has not ended.
bool Program::Running() const { return process && WaitForSingleObject(process, 0) == WAIT_TIMEOUT; }

// True means that the program ended by itself in time. On a timeout it is killed, so false also
// means that its exit code is no longer its own.
bool Program::WaitForExit(DWORD timeoutMs) {
    if (!process) return false;
    if (WaitForSingleObject(process, Patience(timeoutMs)) == WAIT_OBJECT_0) return true;
    Kill();
    return false;
}

// Gives STILL_ACTIVE (259) while the program runs and also when it never started.
DWORD Program::ExitCode() const {
    DWORD code = STILL_ACTIVE;
    if (process) GetExitCodeProcess(process, &code);
    return code;
}

void Program::Kill() {
    if (!process) return;
    // TerminateProcess returns before the process is gone, hence the wait; 1 becomes the exit
    // code.
    TerminateProcess(process, 1);
    WaitForSingleObject(process, 5000);
}

namespace {

struct WindowSearch {
    DWORD processId;  // 0: any process
    std::vector<HWND> found;
};

// Called by EnumWindows for each top-level window; returning TRUE keeps the enumeration going.
BOOL CALLBACK CollectTopWindow(HWND window, LPARAM data) {
    auto* search = reinterpret_cast<WindowSearch*>(data);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    if ((search->processId == 0 || owner == search->processId) && IsWindowVisible(window)) {
        search->found.push_back(window);
    }
    return TRUE;
}

// Looks for an exact title, case included, and takes the first match in enumeration order. Null
// after the timeout. The list is fetched anew at each try, since windows come and go meanwhile.
HWND WaitForTitle(DWORD processId, const std::string& title, DWORD timeoutMs) {
    HWND result = nullptr;
    WaitUntil(
        [&] {
            for (HWND window : VisibleTopWindows(processId)) {
                if (WindowText(window) == title) {
                    result = window;
                    return true;
                }
            }
            return false;
        },
        timeoutMs);
    return result;
}

// The message box's text static: 0xFFFF on Windows and Wine.
constexpr int messageTextId = 0xFFFF;

}  // namespace

std::vector<HWND> VisibleTopWindows(DWORD processId) {
    WindowSearch search{processId, {}};
    EnumWindows(CollectTopWindow, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// Other dialogs share the class #32770, so the text control's id has to be there as well.
bool IsMessageBox(HWND window) { return ClassOf(window) == "#32770" && GetDlgItem(window, messageTextId) != nullptr; }

std::vector<HWND> Program::TopWindows() const { return process ? VisibleTopWindows(processId) : std::vector<HWND>{}; }

HWND Program::WaitForWindow(const std::string& title, DWORD timeoutMs) const {
    return process ? WaitForTitle(processId, title, timeoutMs) : nullptr;
}

// The window in `except` is passed over, so a caller can wait for a second box while the first is
// still open.
HWND Program::WaitForMessageBox(DWORD timeoutMs, HWND except) const {
    HWND result = nullptr;
    if (!process) return nullptr;
    WaitUntil(
        [&] {
            for (HWND window : TopWindows()) {
                if (window != except && IsMessageBox(window)) {
                    result = window;
                    return true;
                }
            }
            return false;
        },
        timeoutMs);
    return result;
}

HWND WaitForAnyWindow(const std::string& title, DWORD timeoutMs) { return WaitForTitle(0, title, timeoutMs); }

namespace {

// Everything left in a pipe whose writers are gone.
std::string Drain(HANDLE pipe) {
    std::string text;
    char buffer[4096];
    DWORD read = 0;
    while (ReadFile(pipe, buffer, sizeof buffer, &read, nullptr) && read > 0) text.append(buffer, read);
    return text;
}

}  // namespace

// If a pipe or the process cannot be made, the result comes back as it was initialised. Otherwise
// the program runs until it ends or the time is up, and its output is read afterwards.
CapturedRun RunCapturingOutput(const std::string& path, const std::string& arguments,
                               const std::string& currentDir, DWORD timeoutMs) {
    CapturedRun run;
    SECURITY_ATTRIBUTES inherit{sizeof(inherit), nullptr, TRUE};
    HANDLE outRead = nullptr, outWrite = nullptr, errRead = nullptr, errWrite = nullptr;
    if (!CreatePipe(&outRead, &outWrite, &inherit, 1 << 16)) return run;
    if (!CreatePipe(&errRead, &errWrite, &inherit, 1 << 16)) {
        CloseHandle(outRead);
        CloseHandle(outWrite);
        return run;
    }
    // Only the writing ends go to the child.
    SetHandleInformation(outRead, HANDLE_FLAG_INHERIT, 0);
    SetHandleInformation(errRead, HANDLE_FLAG_INHERIT, 0);

    STARTUPINFOA startup{};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = nullptr;
    startup.hStdOutput = outWrite;
    startup.hStdError = errWrite;
    PROCESS_INFORMATION info{};
    std::string commandLine = CommandLineOf(path, arguments);
    const std::string folder = StartFolder(path, currentDir);
    // Suspended until its windows are watched: one shown for a moment is
    // seen too.
    const BOOL created = CreateProcessA(path.c_str(), &commandLine[0], nullptr, nullptr, TRUE, CREATE_SUSPENDED,
                                        nullptr, folder.empty() ? nullptr : folder.c_str(), &startup, &info);
    // The child has its own copies of the writing ends. While these stayed open, the pipes would
    // still have a writer and Drain would wait forever for their end.
    CloseHandle(outWrite);
    CloseHandle(errWrite);
    if (created) {
        WindowEvents events(info.dwProcessId);
        ResumeThread(info.hThread);
        CloseHandle(info.hThread);
        run.ended = events.PumpUntil([&] { return WaitForSingleObject(info.hProcess, 0) == WAIT_OBJECT_0; },
                                     timeoutMs);
        // After this the exit code read below is the 1 given here, so `ended` tells a timeout from
        // a program that returned 1 itself.
        if (!run.ended) {
            TerminateProcess(info.hProcess, 1);
            WaitForSingleObject(info.hProcess, 5000);
        }
        GetExitCodeProcess(info.hProcess, &run.exitCode);
        CloseHandle(info.hProcess);
        events.Pump();
        run.windowsSeen = events.Shown().size();
        run.standardOutput = Drain(outRead);
        run.standardError = Drain(errRead);
    }
    CloseHandle(outRead);
    CloseHandle(errRead);
    return run;
}

std::string WindowText(HWND window) {
    char text[1024];
    // WM_GETTEXT is carried across processes; a thread that is busy (inside
    // a call that waits for another program) must not stall the caller.
    DWORD_PTR length = 0;
    if (!SendMessageTimeoutA(window, WM_GETTEXT, sizeof(text), reinterpret_cast<LPARAM>(text),
                             SMTO_ABORTIFHUNG | SMTO_BLOCK, 2000, &length)) {
        // The title the system keeps for a top-level window needs no answer.
        length = static_cast<DWORD_PTR>(GetWindowTextA(window, text, sizeof(text)));
    }
    return std::string(text, length > 0 ? static_cast<size_t>(length) : 0);
}

// A window that has gone gives a length of 0 and so an empty name.
std::string ClassOf(HWND window) {
    char name[256];
    const int length = GetClassNameA(window, name, sizeof(name));
    return std::string(name, length > 0 ? static_cast<size_t>(length) : 0);
}

// An empty string can mean a missing control as well as one without text.
std::string ControlText(HWND dialog, int id) {
    HWND control = GetDlgItem(dialog, id);
    return control ? WindowText(control) : std::string();
}

std::string MessageBoxText(HWND box) { return ControlText(box, messageTextId); }

// The rectangle is in the dialog's client coordinates, all zero when the control is missing. With
// the client area at (100, 50) on the screen, a control at (110, 70) comes out at (10, 20).
RECT ControlRect(HWND dialog, int id) {
    RECT rect{};
    HWND control = GetDlgItem(dialog, id);
    if (!control) return rect;
    GetWindowRect(control, &rect);
    // A RECT is mapped as 2 points, its top-left and bottom-right corners.
    MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

// Looks at direct children only, in z-order, and skips hidden ones; the class name must match in
// case.
std::vector<HWND> ChildrenOfClass(HWND parent, const std::string& className) {
    std::vector<HWND> children;
    for (HWND child = GetWindow(parent, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        if (IsWindowVisible(child) && ClassOf(child) == className) children.push_back(child);
    }
    return children;
}

// Compares the file name without its folder, ignoring case. No snapshot gives an empty list.
std::vector<DWORD> ProcessIdsNamed(const std::string& exeName) {
    std::vector<DWORD> ids;
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE) return ids;
    PROCESSENTRY32 entry{};
    // Process32First fails unless the size is set beforehand.
    entry.dwSize = sizeof(entry);
    for (BOOL more = Process32First(snapshot, &entry); more; more = Process32Next(snapshot, &entry)) {
        if (lstrcmpiA(entry.szExeFile, exeName.c_str()) == 0) ids.push_back(entry.th32ProcessID);
    }
    CloseHandle(snapshot);
    return ids;
}

// The parameter has been moved from by the time the list is taken, so this-> is needed to reach
// the member. The class must declare exeName ahead of `before` for that member to be filled first.
SpawnedProcesses::SpawnedProcesses(std::string exeName)
    : exeName(std::move(exeName)), before(ProcessIdsNamed(this->exeName)) {}

// Ends the processes of this name whose ids were not listed at construction, so copies that
// already ran are left alone. One that cannot be opened is skipped.
SpawnedProcesses::~SpawnedProcesses() {
    for (DWORD id : ProcessIdsNamed(exeName)) {
        if (std::find(before.begin(), before.end(), id) != before.end()) continue;
        if (HANDLE process = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, id)) {
            TerminateProcess(process, 1);
            WaitForSingleObject(process, 5000);
            CloseHandle(process);
        }
    }
}

std::string DescribeTopWindows() {
    std::string text;
    for (HWND window : VisibleTopWindows(0)) {
        DWORD owner = 0;
        GetWindowThreadProcessId(window, &owner);
        char title[256];
        // Read directly rather than through WindowText: for another process's window this sends no
        // message, so a hung program does not delay the list.
        GetWindowTextA(window, title, sizeof(title));
        text += "  [" + std::to_string(owner) + "] " + ClassOf(window) + " \"" + title + "\"\n";
    }
    return text;
}

// The tab control fills in a RECT through a pointer, which has to be valid in its own process, so
// the memory is allocated there and read back. The result is in screen coordinates, all zero when
// a step fails.
RECT TabItemRect(HWND tab, int index) {
    RECT rect{};
    DWORD processId = 0;
    GetWindowThreadProcessId(tab, &processId);
    HANDLE process = OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, processId);
    if (!process) return rect;
    void* remote = VirtualAllocEx(process, nullptr, sizeof(RECT), MEM_COMMIT, PAGE_READWRITE);
    if (remote) {
        // The control writes into its own process: no marshalling needed.
        if (SendMessageA(tab, TCM_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(remote))) {
            SIZE_T read = 0;
            if (ReadProcessMemory(process, remote, &rect, sizeof(rect), &read) && read == sizeof(rect)) {
                MapWindowPoints(tab, nullptr, reinterpret_cast<POINT*>(&rect), 2);
            } else {
                // A failed or partial read may have left some fields filled, so the result goes
                // back to all zero.
                rect = RECT{};
            }
        }
        VirtualFreeEx(process, remote, 0, MEM_RELEASE);
    }
    CloseHandle(process);
    return rect;
}

}  // namespace desktop
