/*
 * Carries out the walk's requests on a live Windows desktop: it starts programs, reads and presses
 * their windows, and looks through files and the registry. Window handles and process ids leave
 * here as plain refs and are turned back into handles on the way in; much of the window work goes
 * on to the helpers of the desktop namespace. A started program comes back as an object that may
 * own a job object, which counts everything the start led to. Now, Sleep, Settle and the wait for
 * input idle share one stretched clock, so a limit measured with Now fits a pause made with Sleep.
 */
#include "launcher/authoring/walk/desktop/walk_desktop_win32.h"

#include <windows.h>

#include <tlhelp32.h>

#include <cstdio>
#include <cstring>

#include "launcher/authoring/walk/desktop/input_win32.h"
#include "launcher/authoring/walk/desktop/programs_win32.h"
#include "platform/system/window_limits.h"

namespace ws = desktop;

namespace {

// A ref is the handle's own bits, so nothing is lost either way, but it is worth no more than the
// handle once the window is gone.
HWND Handle(WindowRef window) { return reinterpret_cast<HWND>(window); }
WindowRef Ref(HWND window) { return reinterpret_cast<WindowRef>(window); }

std::vector<WindowRef> Refs(const std::vector<HWND>& windows) {
    std::vector<WindowRef> refs;
    for (HWND window : windows) refs.push_back(Ref(window));
    return refs;
}

// Every program a start led to: the program, what it started, and what
// those started in turn, counted by the system as they start, so that none
// that ends at once is missed.
class StartJob {
public:
    // The handle is null when the system refuses a job; the methods below then report nothing
    // started and nothing running.
    StartJob() : job(CreateJobObjectA(nullptr, nullptr)) {}
    ~StartJob() {
        // Closing the handle ends no program, since the job has no kill-on-close limit: only End()
        // does that.
        if (job) CloseHandle(job);
    }
    StartJob(const StartJob&) = delete;
    StartJob& operator=(const StartJob&) = delete;

    HANDLE Handle() const { return job; }
    // Counts every process that was ever in the job, ended ones included, so the number never
    // falls.
    DWORD Started() const { return Accounting().TotalProcesses; }
    std::vector<ProcessRef> RunningIds() const {
        // The system's struct ends in an array of one id. The 63 behind it continue that array,
        // which gives room for 64 ids in one block and lets the loop below index up to 63.
        struct {
            JOBOBJECT_BASIC_PROCESS_ID_LIST list;
            ULONG_PTR more[63];
        } ids{};
        ids.list.NumberOfAssignedProcesses = 64;
        std::vector<ProcessRef> running;
        if (job && QueryInformationJobObject(job, JobObjectBasicProcessIdList, &ids, sizeof ids, nullptr)) {
            for (DWORD i = 0; i < ids.list.NumberOfProcessIdsInList && i < 64; ++i) {
                running.push_back(static_cast<ProcessRef>(ids.list.ProcessIdList[i]));
            }
        }
        return running;
    }
    // Ends every process still in the job at once, each with exit code 1; none gets to clean up.
    void End() {
        if (job) TerminateJobObject(job, 1);
    }

private:
    JOBOBJECT_BASIC_ACCOUNTING_INFORMATION Accounting() const {
        JOBOBJECT_BASIC_ACCOUNTING_INFORMATION info{};
        if (job) QueryInformationJobObject(job, JobObjectBasicAccountingInformation, &info, sizeof info, nullptr);
        return info;
    }

    HANDLE job;
};

// One start, in one of two forms. Grouped, the program starts inside a job and the constructor
// doesn't wait for it; ungrouped, there is no job, the constructor waits for the program's first
// input idle, and the group methods speak of that one program.
class Win32WalkProgram final : public WalkProgram {
public:
    Win32WalkProgram(const std::string& path, const std::string& folder, bool grouped)
        : job(grouped ? std::make_unique<StartJob>() : nullptr),
          program(path, folder, "", grouped ? ws::Program::Wait::Nothing : ws::Program::Wait::InputIdle,
                  job ? job->Handle() : nullptr) {}

    bool Started() const override { return program.Started(); }
    bool Running() const override { return program.Running(); }
    unsigned long ExitCode() const override { return program.ExitCode(); }
    bool WaitForExit(unsigned long timeoutMs) override { return program.WaitForExit(timeoutMs); }
    std::vector<WindowRef> TopWindows() const override { return Refs(program.TopWindows()); }
    // Without a job the answer is a fixed 1, even for a start that failed; Started() tells that.
    unsigned long GroupStarted() const override { return job ? job->Started() : 1; }
    std::vector<ProcessRef> GroupRunning() const override {
        if (job) return job->RunningIds();
        return program.Running() ? std::vector<ProcessRef>{program.Id()} : std::vector<ProcessRef>{};
    }
    // Does nothing for an ungrouped start, whose program ends with this object at the latest.
    void EndGroup() override {
        if (job) job->End();
    }

private:
    std::unique_ptr<StartJob> job;  // made before the program, which starts in it
    ws::Program program;
};

// The page as the walk judges it: its title, its own buttons and the texts
// of every control on it (those of a page inside the window too).
struct PageReading {
    HWND window;
    WizardPage page;
};

// Called for every descendant of the window, not just its direct children, so controls of a page
// dialog nested in the window are gathered too.
BOOL CALLBACK ReadControl(HWND child, LPARAM data) {
    auto* reading = reinterpret_cast<PageReading*>(data);
    PageControl control;
    control.id = GetDlgCtrlID(child);
    control.className = ws::ClassOf(child);
    // False also for a control whose parent is hidden, so the pages of a wizard that aren't
    // showing read as invisible.
    control.visible = IsWindowVisible(child) != FALSE;
    control.enabled = IsWindowEnabled(child) != FALSE;
    const LONG type = GetWindowLongA(child, GWL_STYLE) & BS_TYPEMASK;
    // A page's own buttons inside the window have ids of their own: only
    // the window's buttons can be its default.
    const bool own = GetParent(child) == reading->window && lstrcmpiA(control.className.c_str(), "Button") == 0;
    // The class has to be checked along with the style: other classes use the same low bits for
    // their own ends. A left-aligned static has 0 there, just as BS_PUSHBUTTON does.
    control.pushButton = own && (type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON);
    control.defaultStyle = own && type == BS_DEFPUSHBUTTON;
    if (control.className != "msctls_progress32") control.text = ws::WindowText(child);
    reading->page.controls.push_back(control);
    return TRUE;
}

}  // namespace

struct Win32WalkDesktop::Adapters {
    Win32FileOpener files;
    Win32UserRegistry registry;
    Win32InstanceMarkers markers;
};

Win32WalkDesktop::Win32WalkDesktop(FILE* report) : adapters(std::make_unique<Adapters>()), report(report ? report : stdout) {}
// Defaulted here and not in the header, because unique_ptr can delete Adapters only where the
// struct is complete.
Win32WalkDesktop::~Win32WalkDesktop() = default;

// The walk's clock runs ws::Patience times slower than the machine's, so
// that its limits, and the times it reports, hold on a machine that runs
// every program that many times slower (one emulating the processor).
unsigned long Win32WalkDesktop::Now() {
    // Set by the first call, so the clock starts near 0 then, and it is shared by all instances.
    // With a factor of 10, 30000 real ms read as 3000. The unsigned subtraction stays right when
    // the tick count wraps to 0.
    static const DWORD start = GetTickCount();
    return (GetTickCount() - start) / ws::Patience(1);
}
void Win32WalkDesktop::Sleep(unsigned long ms) { ::Sleep(ws::Patience(ms)); }
void Win32WalkDesktop::Settle(unsigned long ms) { ws::Settle(ws::Patience(ms)); }

// The report is read on the build machine, in UTF-8; what the walk sees
// (window texts, the disc's names) is in the system's code page.
void Win32WalkDesktop::Say(const std::string& text) {
    // There is no direct conversion between the two code pages, so the text goes through UTF-16,
    // each step asked first for its length and then for the text. In code page 1252 the byte E9
    // becomes U+00E9 and then the two bytes C3 A9. Empty text skips every step, as the system
    // calls treat a length of 0 as an error.
    const int size = static_cast<int>(text.size());
    const int wide = size ? MultiByteToWideChar(CP_ACP, 0, text.data(), size, nullptr, 0) : 0;
    std::wstring utf16(static_cast<size_t>(wide), L'\0');
    if (wide) MultiByteToWideChar(CP_ACP, 0, text.data(), size, utf16.data(), wide);
    const int bytes = wide ? WideCharToMultiByte(CP_UTF8, 0, utf16.data(), wide, nullptr, 0, nullptr, nullptr) : 0;
    std::string utf8(static_cast<size_t>(bytes), '\0');
    if (bytes) WideCharToMultiByte(CP_UTF8, 0, utf16.data(), wide, utf8.data(), bytes, nullptr, nullptr);
    std::fwrite(utf8.data(), 1, utf8.size(), report);
    // Flushed each time, so that the report is complete up to this text even if the walk is ended
    // from outside.
    std::fflush(report);
}

const CodePage& Win32WalkDesktop::SystemCodes() { return SystemCodePage(); }
bool Win32WalkDesktop::IsCdRom(const std::string& drive) { return GetDriveTypeA(drive.c_str()) == DRIVE_CDROM; }
// Changes the current directory of the whole process, and with it the meaning of every relative
// path used afterwards.
bool Win32WalkDesktop::EnterFolder(const std::string& folder) { return SetCurrentDirectoryA(folder.c_str()) != FALSE; }
bool Win32WalkDesktop::FileExists(const std::string& path) {
    // True for a folder as well as for a file.
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}
FileOpener& Win32WalkDesktop::Files() { return adapters->files; }
UserRegistry& Win32WalkDesktop::Registry() { return adapters->registry; }

// The key is a path below HKEY_USERS, in the form UsersValues returns. Only the value goes; the
// key stays, and a missing key or value is passed over in silence.
void Win32WalkDesktop::RemoveRegistryValue(const std::string& key, const std::string& valueName) {
    HKEY opened = nullptr;
    if (RegOpenKeyExA(HKEY_USERS, key.c_str(), 0, KEY_SET_VALUE, &opened) == ERROR_SUCCESS) {
        RegDeleteValueA(opened, valueName.c_str());
        RegCloseKey(opened);
    }
}

void Win32WalkDesktop::RemoveFile(const std::string& path) { DeleteFileA(path.c_str()); }
// Removes the folder only when it is empty; otherwise it stays, and the caller isn't told.
void Win32WalkDesktop::RemoveFolder(const std::string& path) { RemoveDirectoryA(path.c_str()); }
MarkerProbe Win32WalkDesktop::ProbeMarker(const std::string& name) { return adapters->markers.Probe(name); }

namespace {

std::string DataText(DWORD type, const BYTE* data, DWORD size) {
    // Stored strings may or may not carry their terminating zero, so the text is built from the
    // size and then cut at the first zero, if there is one.
    if (type == REG_SZ || type == REG_EXPAND_SZ) {
        std::string text(reinterpret_cast<const char*>(data), size);
        return text.substr(0, text.find('\0'));
    }
    // A REG_DWORD of another size falls through to the byte count. The bytes 01 02 00 00 give
    // "513".
    if (type == REG_DWORD && size == 4) {
        DWORD number = 0;
        std::memcpy(&number, data, 4);
        return std::to_string(number);
    }
    return "(" + std::to_string(size) + " bytes)";
}

// The values of one key and its sub-keys, depth first, until `limit`.
void CollectValues(HKEY key, const std::string& path, int depth, size_t limit, std::vector<RegistryEntry>& entries,
                   bool& more) {
    // The root is depth 0, so values are read down to 32 levels below it and the recursion has a
    // firm end.
    constexpr int deepest = 32;
    // A value name has at most 16383 characters, plus the terminator. Each level of the recursion
    // has its own 20 KB of buffers, too much for the stack across 33 levels, so they are on the
    // heap.
    std::vector<char> name(16384);
    std::vector<BYTE> data(4096);
    for (DWORD i = 0;; ++i) {
        // Both sizes go in as the room available and come back as the length used, so they must be
        // set anew for each value.
        DWORD nameSize = static_cast<DWORD>(name.size());
        DWORD dataSize = static_cast<DWORD>(data.size());
        DWORD type = 0;
        LONG answer = RegEnumValueA(key, i, name.data(), &nameSize, nullptr, &type, data.data(), &dataSize);
        if (answer == ERROR_MORE_DATA) {
            // Data larger than the buffer: its name asked again alone.
            nameSize = static_cast<DWORD>(name.size());
            if (RegEnumValueA(key, i, name.data(), &nameSize, nullptr, &type, nullptr, nullptr) != ERROR_SUCCESS) {
                // Skips this one value and goes on with the next index.
                continue;
            }
            answer = ERROR_MORE_DATA;
        }
        if (answer == ERROR_NO_MORE_ITEMS) break;
        if (answer != ERROR_SUCCESS && answer != ERROR_MORE_DATA) break;
        // Tested only once another value has been found: with a limit of 100, exactly 100 values
        // leave `more` false and the 101st sets it.
        if (entries.size() == limit) {
            more = true;
            return;
        }
        entries.push_back(RegistryEntry{path, std::string(name.data(), nameSize),
                                        answer == ERROR_MORE_DATA ? "(more than 4096 bytes)"
                                                                  : DataText(type, data.data(), dataSize)});
    }
    if (depth == deepest) return;
    for (DWORD i = 0;; ++i) {
        // A key name has at most 255 characters, plus the terminator.
        char sub[256];
        DWORD subSize = sizeof sub;
        if (RegEnumKeyExA(key, i, sub, &subSize, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
        HKEY opened = nullptr;
        // A key that may not be read is left out with everything below it; its neighbours are
        // still visited.
        if (RegOpenKeyExA(key, sub, 0, KEY_READ, &opened) != ERROR_SUCCESS) continue;
        // The root's path is empty, so its sub-keys get no leading backslash: ".DEFAULT", then
        // ".DEFAULT\Software".
        const std::string below = path.empty() ? std::string(sub, subSize) : path + "\\" + std::string(sub, subSize);
        CollectValues(opened, below, depth + 1, limit, entries, more);
        // Closed before the test of `more`, so that stopping early leaves no key open at any
        // level.
        RegCloseKey(opened);
        if (more) return;
    }
}

std::string WithBackslash(std::string folder) {
    // An empty folder stays empty, so a failed lookup can't turn into the root "\".
    if (!folder.empty() && folder.back() != '\\') folder += '\\';
    return folder;
}

}  // namespace

std::vector<RegistryEntry> Win32WalkDesktop::UsersValues(size_t limit, bool& more) {
    std::vector<RegistryEntry> entries;
    // CollectValues only ever sets this to true, so it has to be cleared here.
    more = false;
    CollectValues(HKEY_USERS, "", 0, limit, entries, more);
    return entries;
}

std::string Win32WalkDesktop::WindowsFolder() {
    char folder[MAX_PATH];
    const UINT length = GetWindowsDirectoryA(folder, MAX_PATH);
    // On success the length excludes the terminator; when the buffer is too small it is the size
    // needed. A length of MAX_PATH or more therefore means the buffer holds no path.
    return length && length < MAX_PATH ? WithBackslash(std::string(folder, length)) : std::string();
}

std::string Win32WalkDesktop::TemporaryFolder() {
    char folder[MAX_PATH];
    const DWORD length = GetTempPathA(MAX_PATH, folder);
    if (!length || length >= MAX_PATH) return {};
    // A short name (PROGRA~1) is not how a program's path is told.
    char full[MAX_PATH];
    // Fails when the folder doesn't exist, for one; the path is then returned as the system gave
    // it.
    const DWORD longLength = GetLongPathNameA(folder, full, MAX_PATH);
    return WithBackslash(longLength && longLength < MAX_PATH ? std::string(full, longLength)
                                                             : std::string(folder, length));
}

WalkDesktop::Run Win32WalkDesktop::RunToEnd(const std::string& program, const std::string& arguments) {
    const ws::CapturedRun run = ws::RunCapturingOutput(program, arguments);
    return Run{run.ended, run.standardOutput};
}

std::unique_ptr<WalkProgram> Win32WalkDesktop::Start(const std::string& path, const std::string& folder,
                                                     bool grouped) {
    // Never null: a start that failed shows in the object's Started().
    return std::make_unique<Win32WalkProgram>(path, folder, grouped);
}

std::vector<ProcessRef> Win32WalkDesktop::ProcessesNamed(const std::string& exeName) {
    std::vector<ProcessRef> ids;
    for (DWORD id : ws::ProcessIdsNamed(exeName)) ids.push_back(id);
    return ids;
}

std::string Win32WalkDesktop::ImagePathOf(ProcessRef id) {
    // The module list's first entry is the program itself (XP has no
    // QueryFullProcessImageName).
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPMODULE, id);
    if (snapshot == INVALID_HANDLE_VALUE) return {};
    MODULEENTRY32 module{};
    // Module32First fails unless the size is filled in beforehand.
    module.dwSize = sizeof module;
    std::string path;
    if (Module32First(snapshot, &module)) path = module.szExePath;
    CloseHandle(snapshot);
    return path;
}

void Win32WalkDesktop::WaitForInputIdle(ProcessRef id, unsigned long timeoutMs) {
    // A process that has already ended can't be opened, and the call returns at once. The caller
    // isn't told whether the program became idle or the time ran out.
    if (HANDLE process = OpenProcess(SYNCHRONIZE | PROCESS_QUERY_INFORMATION, FALSE, id)) {
        ::WaitForInputIdle(process, ws::Patience(timeoutMs));
        CloseHandle(process);
    }
}

std::vector<WindowRef> Win32WalkDesktop::VisibleTopWindows(ProcessRef process) {
    return Refs(ws::VisibleTopWindows(process));
}

ProcessRef Win32WalkDesktop::OwnerOf(WindowRef window) {
    // Stays 0 for a window that is gone. Don't hand that 0 to VisibleTopWindows, where it stands
    // for every process.
    DWORD owner = 0;
    GetWindowThreadProcessId(Handle(window), &owner);
    return owner;
}

std::string Win32WalkDesktop::TextOf(WindowRef window) { return ws::WindowText(Handle(window)); }
bool Win32WalkDesktop::IsEnabled(WindowRef window) { return IsWindowEnabled(Handle(window)) != FALSE; }
bool Win32WalkDesktop::IsMessageBox(WindowRef window) { return ws::IsMessageBox(Handle(window)); }
std::string Win32WalkDesktop::MessageBoxText(WindowRef box) { return ws::MessageBoxText(Handle(box)); }

WizardPage Win32WalkDesktop::ReadPage(WindowRef ref) {
    const HWND window = Handle(ref);
    PageReading reading{window, {}};
    reading.page.title = ws::WindowText(window);
    // Only a dialog answers what its default button is.
    if (ws::ClassOf(window) == "#32770") {
        DWORD_PTR answer = 0;
        // Sent with a limit of one second, so that a hung program can't hold up the walk. The
        // answer carries DC_HASDEFID in its high word and the id in its low word: 0x534B0001 means
        // button 1. Without that mark defaultId is left as it was.
        if (SendMessageTimeoutA(window, DM_GETDEFID, 0, 0, SMTO_ABORTIFHUNG, 1000, &answer) &&
            HIWORD(answer) == DC_HASDEFID) {
            reading.page.defaultId = LOWORD(answer);
        }
    }
    // The callback runs inside this call, so a pointer to the local reading is enough.
    EnumChildWindows(window, ReadControl, reinterpret_cast<LPARAM>(&reading));
    return reading.page;
}

WindowScreen Win32WalkDesktop::Screen() { return SystemWindowScreen(); }

ScreenRect Win32WalkDesktop::WindowRect(WindowRef window) {
    // Zeroed first, so a window that is gone gives an empty rectangle at 0,0.
    RECT rect{};
    GetWindowRect(Handle(window), &rect);
    return ScreenRect{rect.left, rect.top, rect.right, rect.bottom};
}

ScreenRect Win32WalkDesktop::ClientRect(WindowRef window) {
    // Left and top are 0 for every window: this gives a size, and ClientToScreen gives the place.
    RECT rect{};
    GetClientRect(Handle(window), &rect);
    return ScreenRect{rect.left, rect.top, rect.right, rect.bottom};
}

ScreenPoint Win32WalkDesktop::ClientToScreen(WindowRef window, ScreenPoint point) {
    POINT screen{point.x, point.y};
    ::ClientToScreen(Handle(window), &screen);
    return ScreenPoint{screen.x, screen.y};
}

// Posted, not sent: the call returns at once even if the program is busy or answers with a
// question. The window may still be there afterwards.
void Win32WalkDesktop::AskToClose(WindowRef window) { PostMessageA(Handle(window), WM_CLOSE, 0, 0); }

void Win32WalkDesktop::PressButton(WindowRef ref, int id) {
    const HWND window = Handle(ref);
    // The same message a button sends its parent when clicked, so neither mouse nor focus is
    // needed. It doesn't look whether the button exists or is enabled; that is for the caller to
    // read from the page first.
    PostMessageA(window, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(window, id)));
}

bool Win32WalkDesktop::BringToFront(WindowRef window) { return ws::BringToFront(Handle(window)); }
void Win32WalkDesktop::ClickAt(ScreenPoint point) { ws::ClickAt(POINT{point.x, point.y}); }
// Any key other than Enter is pressed as Escape, so a new WalkKey needs a case here.
void Win32WalkDesktop::PressKey(WalkKey key) { ws::PressKey(key == WalkKey::Enter ? VK_RETURN : VK_ESCAPE); }
std::string Win32WalkDesktop::SaveScreenshot(const std::string& name) { return ws::SaveScreenshot(name); }
std::string Win32WalkDesktop::DescribeTopWindows() { return ws::DescribeTopWindows(); }
