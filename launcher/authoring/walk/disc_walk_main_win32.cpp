// Walks a disc as a user would, from its CD-ROM drive, and says at each
// start of the launcher what happened and whether the authoring check,
// asked on this machine just before, foresaw it:
//   disc_walk.exe [--demo] [--install-wait SECONDS] [--press-defaults [--pages N]] [DRIVE]
// (D: when no drive is given).
//
// The first start (the product not installed): the installer, a message or
// a silent end. An installer is watched, never touched, unless
// --press-defaults says to press each of its pages' default buttons: when
// the registry value it should write appears, the next start's splash
// follows, then a click in the start region, the product's marker, a start
// while the product runs and the product's window closed. An installer that
// is still running when the wait runs out (it waits for its user) ends the
// walk there. --demo adds the demo disc's own steps: its installer's box,
// the install and exit regions and the inspector.
//
// With CDTOOLS_ARTIFACTS set, a screenshot of the screen after each step
// (and of each page pressed) is saved there. The check is tapcheck.exe
// beside this program, or the one CDTOOLS_TAPCHECK names. The walk stops at
// the first step that did not happen as foreseen (exit status 1), or that
// leaves nothing more to walk (3, with what to do); 0 when every step was
// walked as foreseen.
#include <windows.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "demo/demo_product.h"
#include "launcher/core/launch_parameters.h"
#include "launcher/core/launcher_services.h"
#include "launcher/core/startup.h"
#include "platform/files/code_page.h"
#include "platform/files/files.h"
#include "platform/processes/instance_markers.h"
#include "platform/system/registry.h"
#include "launcher/authoring/walk/foresight.h"
#include "launcher/authoring/walk/desktop/input_win32.h"
#include "launcher/authoring/walk/desktop/programs_win32.h"
#include "launcher/authoring/walk/walk_verdict.h"
#include "launcher/authoring/walk/wizard_page.h"

namespace ws = desktop;

namespace {

// The report is read on the build machine, in UTF-8; what the walk sees
// (window texts, the disc's names) is in the system's code page.
void Say(const char* format, ...) {
    va_list args;
    va_start(args, format);
    va_list again;
    va_copy(again, args);
    const int length = std::vsnprintf(nullptr, 0, format, args);
    va_end(args);
    std::string text(length > 0 ? static_cast<size_t>(length) : 0, '\0');
    if (length > 0) std::vsnprintf(text.data(), text.size() + 1, format, again);
    va_end(again);
    const int size = static_cast<int>(text.size());
    const int wide = size ? MultiByteToWideChar(CP_ACP, 0, text.data(), size, nullptr, 0) : 0;
    std::wstring utf16(static_cast<size_t>(wide), L'\0');
    if (wide) MultiByteToWideChar(CP_ACP, 0, text.data(), size, utf16.data(), wide);
    const int bytes = wide ? WideCharToMultiByte(CP_UTF8, 0, utf16.data(), wide, nullptr, 0, nullptr, nullptr) : 0;
    std::string utf8(static_cast<size_t>(bytes), '\0');
    if (bytes) WideCharToMultiByte(CP_UTF8, 0, utf16.data(), wide, utf8.data(), bytes, nullptr, nullptr);
    std::fwrite(utf8.data(), 1, utf8.size(), stdout);
}

std::string Pages(int count) { return std::to_string(count) + (count == 1 ? " page" : " pages"); }

bool FileExists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

constexpr DWORD startTimeout = 15000;
constexpr DWORD defaultInstallWaitMs = 30000;
// Pressing through an installer's pages takes longer than watching one.
constexpr DWORD defaultPagesWaitMs = 90000;
constexpr unsigned long defaultPageLimit = 20;

// The installed program's path as the launcher reads it; empty when the
// value is not there.
std::string InstalledPath(const std::string& key, const std::string& valueName) {
    Win32UserRegistry registry;
    return QueryInstalledPath(registry, key, valueName).value_or("");
}

// An earlier walk's installation goes, so the first start finds the product
// not installed. Only the demo's own product file (and the folder it leaves
// empty) is removed as well: another installer's path may name any file.
void Uninstall(const std::string& key, const std::string& valueName, bool demo) {
    const std::string path = InstalledPath(key, valueName);
    if (demo && !path.empty() && path[0] != '"') {
        DeleteFileA(ProgramFileName(path, SystemCodePage()).c_str());
        RemoveDirectoryA(ProgramFolder(path, SystemCodePage()).c_str());
    }
    HKEY opened = nullptr;
    if (RegOpenKeyExA(HKEY_USERS, key.c_str(), 0, KEY_SET_VALUE, &opened) == ERROR_SUCCESS) {
        RegDeleteValueA(opened, valueName.c_str());
        RegCloseKey(opened);
    }
}

// Looked at without creating it, as the authoring check does.
bool MarkerHeld(const std::string& name) {
    return !name.empty() && Win32InstanceMarkers().Probe(name) == MarkerProbe::Present;
}

// The executable name a process started from this path runs under.
std::string ExeNameOf(const std::string& path) {
    const std::string file = ProgramFileName(path, SystemCodePage());
    const size_t slash = file.find_last_of('\\');
    return slash == std::string::npos ? file : file.substr(slash + 1);
}

bool ReadPictureSize(const std::string& path, LONG& width, LONG& height) {
    BYTE header[26] = {};
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return false;
    const bool read = std::fread(header, sizeof(header), 1, file) == 1;
    std::fclose(file);
    if (!read || header[0] != 'B' || header[1] != 'M') return false;
    width = *reinterpret_cast<const LONG*>(header + 18);
    height = *reinterpret_cast<const LONG*>(header + 22);
    if (height < 0) height = -height;
    return true;
}

bool NoProcessNamed(const std::string& name, DWORD timeoutMs) {
    return ws::WaitUntil([&] { return ws::ProcessIdsNamed(name).empty(); }, timeoutMs);
}

// Every program a start of the launcher led to: the launcher, what it
// started, and what those started in turn (a setup that hands over to
// another program and ends), counted by the system as they start, so that
// none that ends at once is missed.
class StartJob {
public:
    StartJob() : job(CreateJobObjectA(nullptr, nullptr)) {}
    ~StartJob() {
        if (job) CloseHandle(job);
    }
    StartJob(const StartJob&) = delete;
    StartJob& operator=(const StartJob&) = delete;

    HANDLE Handle() const { return job; }
    // Programs started in it so far, and those still running.
    DWORD Started() const { return Accounting().TotalProcesses; }
    DWORD Running() const { return Accounting().ActiveProcesses; }
    std::vector<DWORD> RunningIds() const {
        struct {
            JOBOBJECT_BASIC_PROCESS_ID_LIST list;
            ULONG_PTR more[63];
        } ids{};
        ids.list.NumberOfAssignedProcesses = 64;
        std::vector<DWORD> running;
        if (job && QueryInformationJobObject(job, JobObjectBasicProcessIdList, &ids, sizeof ids, nullptr)) {
            for (DWORD i = 0; i < ids.list.NumberOfProcessIdsInList && i < 64; ++i) {
                running.push_back(static_cast<DWORD>(ids.list.ProcessIdList[i]));
            }
        }
        return running;
    }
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

struct StartSeen {
    Seen what = Seen::Hung;
    std::string message;  // the launcher's message box text
    HWND window = nullptr;
};

// A message's lines on one line of the report.
std::string OneLine(const std::string& text) {
    std::string line;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' || text[i] == '\n') {
            while (i + 1 < text.size() && (text[i + 1] == '\r' || text[i + 1] == '\n')) ++i;
            line += " / ";
        } else {
            line += text[i];
        }
    }
    return line;
}

std::string Describe(const StartSeen& seen, const std::string& installer) {
    switch (seen.what) {
        case Seen::Installer: return "it started the installer " + installer;
        case Seen::Message: return "it showed the message \"" + OneLine(seen.message) + "\"";
        case Seen::Silent: return "it ended silently";
        case Seen::Splash: return "it showed the splash picture";
        case Seen::Hung: return "it still runs after " + std::to_string(startTimeout / 1000) + " s and shows nothing";
    }
    return {};
}

// The page as the walk judges it: its title, its own buttons and the texts
// of every control on it (those of a page inside the window too).
struct PageReading {
    HWND window;
    WizardPage page;
};

BOOL CALLBACK ReadControl(HWND child, LPARAM data) {
    auto* reading = reinterpret_cast<PageReading*>(data);
    PageControl control;
    control.id = GetDlgCtrlID(child);
    control.className = ws::ClassOf(child);
    control.visible = IsWindowVisible(child) != FALSE;
    control.enabled = IsWindowEnabled(child) != FALSE;
    const LONG type = GetWindowLongA(child, GWL_STYLE) & BS_TYPEMASK;
    // A page's own buttons inside the window have ids of their own: only
    // the window's buttons can be its default.
    const bool own = GetParent(child) == reading->window && lstrcmpiA(control.className.c_str(), "Button") == 0;
    control.pushButton = own && (type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON);
    control.defaultStyle = own && type == BS_DEFPUSHBUTTON;
    if (control.className != "msctls_progress32") control.text = ws::WindowText(child);
    reading->page.controls.push_back(control);
    return TRUE;
}

WizardPage ReadPage(HWND window) {
    PageReading reading{window, {}};
    reading.page.title = ws::WindowText(window);
    // Only a dialog answers what its default button is.
    if (ws::ClassOf(window) == "#32770") {
        DWORD_PTR answer = 0;
        if (SendMessageTimeoutA(window, DM_GETDEFID, 0, 0, SMTO_ABORTIFHUNG, 1000, &answer) &&
            HIWORD(answer) == DC_HASDEFID) {
            reading.page.defaultId = LOWORD(answer);
        }
    }
    EnumChildWindows(window, ReadControl, reinterpret_cast<LPARAM>(&reading));
    return reading.page;
}

class Walk {
public:
    Walk(std::string drive, std::string checker, DWORD installWaitMs, int pageLimit, bool demo)
        : drive(std::move(drive)),
          checker(std::move(checker)),
          installWaitMs(installWaitMs),
          pageLimit(pageLimit),
          demo(demo) {
        const char* pause = std::getenv("CDTOOLS_WALK_PAUSE_MS");
        pauseMs = pause ? static_cast<DWORD>(std::strtoul(pause, nullptr, 10)) : 0;
    }

    using Action = std::function<std::string()>;

    // Runs the step unless the walk ended before; `body` answers an empty
    // text when the step happened as foreseen, else what went wrong. The
    // screenshot (none without a name; `body` may rename it) shows the
    // screen after `body`; `after` then clears it for the next step.
    void Step(const std::string& name, const std::string& what, const Action& body, const Action& after = {}) {
        ++number;
        const std::string title = "step " + std::to_string(number) + ": " + what;
        if (failed || !stopped.empty()) {
            Say("%s: not walked\n", title.c_str());
            return;
        }
        Say("%s ...\n", title.c_str());
        std::fflush(stdout);
        shot = name;
        std::string problem = body();
        ws::Settle(300);
        if (!shot.empty()) {
            const std::string path = ws::SaveScreenshot("disc-" + std::to_string(number) + "-" + shot);
            if (!path.empty()) Say("  screenshot: %s\n", path.c_str());
        }
        if (problem.empty() && after) problem = after();
        if (problem.empty()) {
            Say("  ok\n");
            if (!stopped.empty()) Say("  the walk ends here: %s\n", stopped.c_str());
        } else {
            failed = true;
            Say("  FAILED: %s\n  windows on the screen:\n%s", problem.c_str(), ws::DescribeTopWindows().c_str());
        }
        std::fflush(stdout);
        if (pauseMs) Sleep(pauseMs);
    }

    // Whatever the walk's starts led to and left running ends: the
    // launchers, an installer that still waits, the product.
    void EndWhatRuns() {
        for (auto& job : jobs) job->End();
    }

    bool Failed() const { return failed; }
    const std::string& Stopped() const { return stopped; }
    WalkStop StopReason() const { return stopReason; }
    const std::string& Key() const { return key; }
    const std::string& ValueName() const { return valueName; }

    void Run() {
        Step("", "the disc is in " + drive + ", a CD-ROM drive, with its parameter file", [&] { return Prepare(); });
        Step("installer", "the first start, the product not installed", [&] { return FirstStart(); },
             [&] { return demo ? DemoInstallerSaid() : std::string(); });
        Step("splash", "the next start", [&] { return NextStart(); });
        Step("product", "a click in the start region", [&] { return ClickStart(); });
        Step("running", "a start while the product runs ends silently", [&] { return StartWhileRunning(); });
        Step("", "closing the product's window drops its marker", [&] { return CloseProduct(); });
        if (!demo) return;
        Step("reinstall", "the install region runs the demo installer again", [&] { return Reinstall(); },
             [&] { return DismissDemoInstaller(); });
        Step("exit", "the exit region closes the launcher", [&] { return ExitRegion(); });
        Step("inspector", "the inspector opens from the disc", [&] { return OpenInspector(); },
             [&] { return CloseInspector(); });
    }

private:
    std::string Launcher() const { return drive + launcherProgramFile; }

    // The check, run on this machine, says what the launcher is about to do.
    std::string Foresee(Foresight& foresight) {
        const ws::CapturedRun run = ws::RunCapturingOutput(checker, "--json " + drive);
        if (!run.ended) return "the authoring check did not end";
        const std::string& report = run.standardOutput;
        foresight = ReadForesight(report);
        if (!foresight.unread.empty()) return "the authoring check's report could not be read: " + foresight.unread;
        if (foresight.outcomeName.empty()) return "the authoring check gave no outcome for this machine";
        if (!foresight.outcome) return "the authoring check foresees \"" + foresight.outcomeName + "\", an outcome this walk does not know";
        Say("  the authoring check foresees: %s\n", foresight.outcomeName.c_str());
        return {};
    }

    std::string Prepare() {
        if (GetDriveTypeA(drive.c_str()) != DRIVE_CDROM) return drive + " is not a CD-ROM drive";
        if (!SetCurrentDirectoryA(drive.c_str())) return "cannot change to " + drive;
        if (!FileExists(checker)) return "no authoring check " + checker + " to foresee the starts";
        if (!FileExists(Launcher())) Say("  note: there is no %s on the disc\n", Launcher().c_str());
        // A parameter file the launcher refuses is for the first start to
        // show; the walk only needs the registry names to start afresh.
        Win32FileOpener files;
        paramsUsable = ReadLaunchParameters(files, SystemCodePage(), params);
        if (ReadParameterHead(files, key, valueName)) {
            Uninstall(key, valueName, demo);
            if (!InstalledPath(key, valueName).empty()) return "an earlier installation's registry value could not be removed";
        }
        // Named from the current folder, the disc's root, as the launcher names it.
        if (paramsUsable && !ReadPictureSize(params.splashFile, pictureWidth, pictureHeight)) {
            pictureWidth = pictureHeight = 0;
        }
        return {};
    }

    // Starts the launcher from the disc's root, as AutoRun does, in a job of
    // its own, and watches it until it ends or shows a window. Ended without
    // one, it either started a program (the installer) or none.
    StartSeen StartAndWatch(const Foresight& foresight, std::unique_ptr<ws::Program>& launcher) {
        StartSeen seen;
        if (!foresight.installer.empty()) installerExe = ExeNameOf(foresight.installer);
        jobs.push_back(std::make_unique<StartJob>());
        StartJob& job = *jobs.back();
        launcher.reset(new ws::Program(Launcher(), drive, "", ws::Program::Wait::Nothing, job.Handle()));
        if (!launcher->Started()) return seen;
        const bool settled = ws::WaitUntil(
            [&] {
                for (HWND window : launcher->TopWindows()) {
                    if (ws::IsMessageBox(window)) {
                        seen.what = Seen::Message;
                        seen.message = ws::MessageBoxText(window);
                        seen.window = window;
                        return true;
                    }
                    if (ws::WindowText(window) == splashWindowTitle) {
                        seen.what = Seen::Splash;
                        seen.window = window;
                        return true;
                    }
                }
                return !launcher->Running();
            },
            startTimeout);
        if (!settled || seen.window) return seen;
        // The launcher itself is the first program of its job.
        seen.what = job.Started() > 1 ? Seen::Installer : Seen::Silent;
        return seen;
    }

    // An installer left running by an earlier start (waiting for its user)
    // is not one the click started.
    void NoteInstallers() {
        installersBefore = installerExe.empty() ? std::vector<DWORD>{} : ws::ProcessIdsNamed(installerExe);
    }

    bool NewInstaller() const {
        if (installerExe.empty()) return false;
        for (DWORD id : ws::ProcessIdsNamed(installerExe)) {
            if (std::find(installersBefore.begin(), installersBefore.end(), id) == installersBefore.end()) return true;
        }
        return false;
    }

    std::string InstalledNow() const { return key.empty() ? std::string() : InstalledPath(key, valueName); }

    // A start judged against the check's foresight; the screenshot is named
    // after what was seen.
    std::string JudgedStart(Foresight& foresight, StartSeen& seen, std::unique_ptr<ws::Program>& launcher) {
        if (const std::string problem = Foresee(foresight); !problem.empty()) return problem;
        seen = StartAndWatch(foresight, launcher);
        if (!launcher->Started()) return "cannot start " + Launcher();
        shot = ShotName(seen.what);
        Say("  the launcher: %s\n", Describe(seen, foresight.installer).c_str());
        if (!AsForeseen(*foresight.outcome, seen.what, seen.message)) {
            return "not as the check foresaw (" + foresight.outcomeName + "): " + Describe(seen, foresight.installer);
        }
        return {};
    }

    // The launcher's own message box is closed after its screenshot (the
    // step's own, taken here), as its user would; the launcher then ends.
    void CloseLauncherMessage(const StartSeen& seen, ws::Program& launcher) {
        if (seen.what != Seen::Message) return;
        ws::Settle(300);
        const std::string path = ws::SaveScreenshot("disc-" + std::to_string(number) + "-" + shot);
        if (!path.empty()) Say("  screenshot: %s\n", path.c_str());
        shot.clear();
        PostMessageA(seen.window, WM_COMMAND, IDOK, 0);
        launcher.WaitForExit(5000);
    }

    std::string FirstStart() {
        Foresight foresight;
        StartSeen seen;
        std::unique_ptr<ws::Program> launcher;
        std::string problem = JudgedStart(foresight, seen, launcher);
        if (problem.empty() && seen.what == Seen::Installer) problem = WatchInstaller(*jobs.back());
        if (problem.empty() && seen.what != Seen::Installer) {
            // Nothing is installed, so there is no splash to walk to.
            Stop(WalkStop::InstalledNothing, "the disc installed nothing");
        }
        if (launcher) CloseLauncherMessage(seen, *launcher);
        return problem;
    }

    void Stop(WalkStop reason, std::string why) {
        stopReason = reason;
        stopped = std::move(why);
    }

    // What the installer's registry value names, once it is there.
    void NoteInstalled(const std::string& path, DWORD since) {
        Say("  the installer wrote the registry value within %.1f s of the launcher's end: %s\n",
            (GetTickCount() - since) / 1000.0, path.c_str());
        if (!FileExists(ProgramFileName(path, SystemCodePage()))) {
            Say("  note: there is no file %s (yet)\n", ProgramFileName(path, SystemCodePage()).c_str());
        }
        productMarker = InstalledBaseName(path, SystemCodePage());
        productExe = ExeNameOf(path);
    }

    std::string RegistryPlace() const { return "HKEY_USERS\\" + key + ", value " + valueName; }

    // Waits for the registry value the installer is to write, pressing
    // nothing (unless told to press through its pages): an installer that
    // waits for its user is left waiting.
    std::string WatchInstaller(const StartJob& job) {
        if (pageLimit > 0) return PressThroughPages(job);
        const DWORD start = GetTickCount();
        std::string path;
        const bool wrote = ws::WaitUntil(
            [&] {
                path = InstalledNow();
                if (!path.empty()) return true;
                // Everything it started has ended without writing: no sense
                // waiting on.
                return job.Running() == 0;
            },
            installWaitMs);
        if (!path.empty()) {
            NoteInstalled(path, start);
            // Let it finish what it does after writing the value, up to its
            // next wait for input or its end.
            for (DWORD id : job.RunningIds()) {
                if (HANDLE process = OpenProcess(SYNCHRONIZE | PROCESS_QUERY_INFORMATION, FALSE, id)) {
                    WaitForInputIdle(process, 5000);
                    CloseHandle(process);
                }
            }
            DescribeInstallerWindows(job);
            return {};
        }
        const std::string where = RegistryPlace();
        if (!wrote) {
            Say("  the installer still runs after %lu s and has not written %s: it waits for its user, "
                        "and nothing in it is pressed\n",
                        static_cast<unsigned long>(installWaitMs / 1000), where.c_str());
            DescribeInstallerWindows(job);
            Stop(WalkStop::InstallerWaits, "the installer still runs (see its screenshot); the product is not installed");
            return {};
        }
        return "the installer ended without writing " + where + ": the launcher will start it again every time";
    }

    // The installer's page the user would act on: the first enabled visible
    // top-level window of what the launcher started (a box over a disabled
    // wizard rather than the wizard), the installed product's aside.
    HWND InstallerPage(const StartJob& job) const {
        const std::vector<DWORD> ids = InstallerProcesses(job);
        for (HWND window : ws::VisibleTopWindows(0)) {
            DWORD owner = 0;
            GetWindowThreadProcessId(window, &owner);
            if (std::find(ids.begin(), ids.end(), owner) != ids.end() && IsWindowEnabled(window)) return window;
        }
        return nullptr;
    }

    // Presses each page's default button, as a user who takes every default
    // would press Enter, with a screenshot of each page before it is
    // pressed, until the registry value is there and everything the
    // installer started has ended; or until the page limit or the time runs
    // out, or a page does not go on.
    std::string PressThroughPages(const StartJob& job) {
        constexpr DWORD settledMs = 600;     // a page that stood still this long is drawn
        constexpr DWORD goneOnMs = 3000;     // after a press, the page should change within this
        constexpr int pressesOnOnePage = 3;  // presses that left the page as it was
        const DWORD start = GetTickCount();
        std::string path;
        int pages = 0;
        int presses = 0;
        std::string pressed;   // the signature of the page pressed last
        std::string standing;  // the signature seen, and since when
        DWORD standingSince = start;
        std::string waitingOn;  // the page that shows no button to press, for the report
        while (!InstallerProcesses(job).empty()) {
            if (path.empty()) {
                path = InstalledNow();
                if (!path.empty()) NoteInstalled(path, start);
            }
            if (GetTickCount() - start >= installWaitMs) {
                Say("  the installer still runs after %lu s of pressing its pages\n",
                    static_cast<unsigned long>(installWaitMs / 1000));
                DescribeInstallerWindows(job);
                const std::string state = path.empty() ? "; the product is not installed" : "; the installer had not ended";
                if (waitingOn.empty()) {
                    Stop(WalkStop::PagesTimeRanOut, "the time ran out" + state);
                } else {
                    Stop(WalkStop::PageStuck, "the time ran out on the page \"" + waitingOn +
                                                  "\", which shows no button to press" + state);
                }
                return {};
            }
            HWND window = InstallerPage(job);
            if (!window) {
                Sleep(100);
                continue;
            }
            const WizardPage page = ReadPage(window);
            const std::string signature = PageSignature(page);
            if (signature != standing) {
                standing = signature;
                standingSince = GetTickCount();
            }
            if (GetTickCount() - standingSince < settledMs) {
                Sleep(100);
                continue;
            }
            const std::optional<PageControl> button = DefaultButton(page);
            if (!button) {
                // At work (its buttons disabled while it installs), or a page
                // that needs its user: the time limit tells.
                waitingOn = page.title;
                Sleep(200);
                continue;
            }
            waitingOn.clear();
            if (signature == pressed) {
                if (++presses > pressesOnOnePage) {
                    Stop(WalkStop::PageStuck, "the page \"" + page.title + "\" did not go on when its default button \"" +
                                                  ButtonCaption(button->text) + "\" was pressed");
                    return {};
                }
            } else {
                if (pages == pageLimit) {
                    Say("  the installer shows another page, \"%s\", after %s\n", page.title.c_str(),
                        Pages(pages).c_str());
                    Stop(WalkStop::PageLimit, "the page limit (" + std::to_string(pageLimit) + ") ran out" +
                                                  (path.empty() ? "; the product is not installed" : ""));
                    return {};
                }
                ++pages;
                presses = 1;
                pressed = signature;
                Say("  page %d: \"%s\"; pressing its default button \"%s\"\n", pages, page.title.c_str(),
                    ButtonCaption(button->text).c_str());
                const std::string shotPath =
                    ws::SaveScreenshot("disc-" + std::to_string(number) + "-page-" + std::to_string(pages));
                if (!shotPath.empty()) Say("  screenshot: %s\n", shotPath.c_str());
                std::fflush(stdout);
            }
            // As Enter does: the dialog is told its default button was pressed.
            PostMessageA(window, WM_COMMAND, MAKEWPARAM(button->id, BN_CLICKED),
                         reinterpret_cast<LPARAM>(GetDlgItem(window, button->id)));
            ws::WaitUntil(
                [&] {
                    HWND now = InstallerPage(job);
                    return !now || now != window || PageSignature(ReadPage(now)) != signature;
                },
                goneOnMs);
        }
        if (path.empty()) path = InstalledNow();
        if (path.empty()) {
            return "the installer ended, after " + Pages(pages) + " pressed, without writing " +
                   RegistryPlace() + ": the launcher will start it again every time";
        }
        if (productExe.empty()) NoteInstalled(path, start);
        Say("  the installer ended after %s\n", Pages(pages).c_str());
        return {};
    }

    void DescribeInstallerWindows(const StartJob& job) {
        for (DWORD id : job.RunningIds()) {
            for (HWND window : ws::VisibleTopWindows(id)) {
                Say("  the installer's window \"%s\"", ws::WindowText(window).c_str());
                if (ws::IsMessageBox(window)) {
                    Say(", a message box: \"%s\"", OneLine(ws::MessageBoxText(window)).c_str());
                }
                Say("\n");
            }
        }
    }

    // What the first start led to that still runs, but for the installed
    // product, which an installer may start itself as it ends.
    std::vector<DWORD> InstallerProcesses(const StartJob& job) const {
        std::vector<DWORD> running = job.RunningIds();
        if (!productExe.empty()) {
            for (DWORD id : ws::ProcessIdsNamed(productExe)) {
                running.erase(std::remove(running.begin(), running.end(), id), running.end());
            }
        }
        return running;
    }

    // A product the installer started as it ended is closed as its user
    // would close it, so that the next start finds it not running.
    std::string CloseProductTheInstallerStarted() {
        if (productExe.empty() || jobs.empty()) return {};
        const std::vector<DWORD> inJob = jobs.front()->RunningIds();
        bool started = false;
        for (DWORD id : ws::ProcessIdsNamed(productExe)) {
            if (std::find(inJob.begin(), inJob.end(), id) == inJob.end()) continue;
            started = true;
            for (HWND window : ws::VisibleTopWindows(id)) PostMessageA(window, WM_CLOSE, 0, 0);
        }
        if (!started) return {};
        Say("  the installer started the product %s itself: closed, as its user would, before the next start\n",
            productExe.c_str());
        if (!NoProcessNamed(productExe, 10000)) return "the product the installer started did not end when its window was closed";
        return {};
    }

    std::string NextStart() {
        if (const std::string problem = CloseProductTheInstallerStarted(); !problem.empty()) return problem;
        Foresight foresight;
        StartSeen seen;
        std::string problem = JudgedStart(foresight, seen, splashLauncher);
        productWillStart = foresight.programExists;
        if (problem.empty() && seen.what == Seen::Splash) problem = CheckSplashPlace(seen.window);
        if (problem.empty() && seen.what != Seen::Splash) Stop(WalkStop::NoSplash, "no splash, so no region to click");
        if (splashLauncher) CloseLauncherMessage(seen, *splashLauncher);
        return problem;
    }

    // The splash window at the screen's top-left corner, sized to the picture.
    std::string CheckSplashPlace(HWND window) {
        splash = window;
        RECT rect{};
        GetWindowRect(splash, &rect);
        if (rect.left != 0 || rect.top != 0 || rect.right != pictureWidth || rect.bottom != pictureHeight) {
            return "the splash window is at (" + std::to_string(rect.left) + ", " + std::to_string(rect.top) + ", " +
                   std::to_string(rect.right) + ", " + std::to_string(rect.bottom) + "), not over the picture";
        }
        ws::Settle(500);
        return {};
    }

    // The splash window of a new start, for the demo's own steps.
    std::string OpenSplash() {
        splashLauncher.reset(new ws::Program(Launcher(), drive));
        if (!splashLauncher->Started()) return "cannot start " + Launcher();
        HWND window = splashLauncher->WaitForWindow(splashWindowTitle, startTimeout);
        if (!window) return std::string("no window titled \"") + splashWindowTitle + "\"";
        return CheckSplashPlace(window);
    }

    // The middle of the part of a region that the window shows; false when
    // none of it shows.
    bool PointIn(const HotRect& region, POINT& point) {
        RECT client{};
        GetClientRect(splash, &client);
        const LONG left = region.left > client.left ? region.left : client.left;
        const LONG top = region.top > client.top ? region.top : client.top;
        const LONG right = region.right < client.right ? region.right : client.right;
        const LONG bottom = region.bottom < client.bottom ? region.bottom : client.bottom;
        if (right <= left || bottom <= top) return false;
        point = POINT{left + (right - left) / 2, top + (bottom - top) / 2};
        ClientToScreen(splash, &point);
        return true;
    }

    void ClickIn(const HotRect& region) {
        POINT point{};
        if (!PointIn(region, point)) return;
        ws::BringToFront(splash);
        ws::ClickAt(point);
    }

    std::string ClickStart() {
        POINT point{};
        if (!PointIn(params.launchRect, point)) {
            Stop(WalkStop::NoStartRegion,
                 "the start region (line 5) is empty or outside what the window shows: nothing to click");
            ws::BringToFront(splash);
            ws::PressKey(VK_ESCAPE);
            splashLauncher->WaitForExit(5000);
            return {};
        }
        Say("  the check foresees: %s\n", productWillStart ? "the product starts" : "the installer starts instead, "
                                                                                            "as the product's file is not there");
        NoteInstallers();
        ws::BringToFront(splash);
        ws::ClickAt(point);
        std::string message;
        bool installerStarted = false;
        const bool ended = ws::WaitUntil(
            [&] {
                if (NewInstaller()) installerStarted = true;
                for (HWND window : splashLauncher->TopWindows()) {
                    if (ws::IsMessageBox(window)) message = ws::MessageBoxText(window);
                }
                return !message.empty() || !splashLauncher->Running();
            },
            startTimeout);
        if (!message.empty()) return "the launcher showed the message \"" + message + "\"";
        // A program that does not look for messages early keeps the
        // launcher's start call waiting, and the launcher hidden, for 30 s.
        if (!ended) return "the launcher did not end within " + std::to_string(startTimeout / 1000) + " s of the click";
        bool productSeen = false;
        const bool marked = ws::WaitUntil(
            [&] {
                if (!productExe.empty() && !ws::ProcessIdsNamed(productExe).empty()) productSeen = true;
                if (NewInstaller()) installerStarted = true;
                return MarkerHeld(productMarker);
            },
            10000);
        if (marked) {
            Say("  the product runs and holds its marker \"%s\"\n", productMarker.c_str());
            ws::Settle(700);
            if (!productWillStart) return "the product started although the check foresaw the installer";
            return {};
        }
        if (productSeen) {
            return "the product " + productExe + " runs but holds no marker \"" + productMarker +
                   "\": the launcher cannot see it run";
        }
        if (installerStarted && !productWillStart) {
            Say("  the launcher started the installer instead, as foreseen\n");
            Stop(WalkStop::ProductDidNotStart, "the product did not start");
            return {};
        }
        return installerStarted ? "the launcher started the installer instead of the product"
                                : "the product did not start";
    }

    std::string StartWhileRunning() {
        Foresight foresight;
        StartSeen seen;
        std::unique_ptr<ws::Program> launcher;
        std::string problem = JudgedStart(foresight, seen, launcher);
        shot = "running";
        if (!problem.empty()) return problem;
        if (launcher->ExitCode() != 0) return "the launcher ended with " + std::to_string(launcher->ExitCode());
        if (!MarkerHeld(productMarker)) return "the product is gone";
        return {};
    }

    // As its user closes it: a close request to each of its windows.
    std::string CloseProduct() {
        for (DWORD id : ws::ProcessIdsNamed(productExe)) {
            for (HWND window : ws::VisibleTopWindows(id)) PostMessageA(window, WM_CLOSE, 0, 0);
        }
        if (!NoProcessNamed(productExe, 10000)) return "the product did not end when its window was closed";
        if (MarkerHeld(productMarker)) return "the marker is still there";
        return {};
    }

    // The demo installer's box once the value is written; pressed here, as
    // the demo's installer is ours.
    std::string DemoInstallerSaid() {
        HWND box = ws::WaitForAnyWindow("Demo Setup", startTimeout);
        if (!box || !ws::IsMessageBox(box)) return "no message box of the demo installer";
        const std::string text = ws::MessageBoxText(box);
        if (text.find("The demo installer ran") == std::string::npos) return "the demo installer said: " + text;
        installerBox = box;
        return DismissDemoInstaller();
    }

    std::string DismissDemoInstaller() {
        ws::BringToFront(installerBox);
        ws::PressKey(VK_RETURN);
        if (!NoProcessNamed(installerExe, 10000)) return "the demo installer did not end after OK";
        return {};
    }

    std::string Reinstall() {
        if (const std::string problem = OpenSplash(); !problem.empty()) return problem;
        ClickIn(params.installRect);
        if (!splashLauncher->WaitForExit(startTimeout)) return "the launcher did not end after starting the installer";
        HWND box = ws::WaitForAnyWindow("Demo Setup", startTimeout);
        if (!box || !ws::IsMessageBox(box)) return "no message box of the demo installer";
        if (ws::MessageBoxText(box).find("The demo installer ran") == std::string::npos) {
            return "the demo installer said: " + ws::MessageBoxText(box);
        }
        installerBox = box;
        return {};
    }

    std::string ExitRegion() {
        if (const std::string problem = OpenSplash(); !problem.empty()) return problem;
        ClickIn(params.exitRect);
        if (!splashLauncher->WaitForExit(startTimeout)) return "the launcher did not end";
        if (ws::WaitForAnyWindow("Demo Product", 1000) || ws::WaitForAnyWindow("Demo Setup", 500)) {
            return "the exit region started a program";
        }
        return {};
    }

    std::string OpenInspector() {
        inspector.reset(new ws::Program(drive + "Kestrix.exe", drive));
        if (!inspector->Started()) return "cannot start " + drive + "Kestrix.exe";
        inspectorWindow = inspector->WaitForWindow("Kestrix", startTimeout);
        if (!inspectorWindow) return "no window titled \"Kestrix\"";
        ws::Settle(700);
        return {};
    }

    std::string CloseInspector() {
        PostMessageA(inspectorWindow, WM_CLOSE, 0, 0);
        if (!inspector->WaitForExit(10000)) return "the inspector did not close";
        return {};
    }

    static constexpr const char* launcherProgramFile = "Tapstart.exe";

    const std::string drive;
    const std::string checker;
    const DWORD installWaitMs;
    const int pageLimit;  // 0: nothing in the installer is pressed
    const bool demo;
    DWORD pauseMs = 0;
    int number = 0;
    bool failed = false;
    std::string stopped;  // why the walk ends early, as foreseen
    WalkStop stopReason = WalkStop::InstalledNothing;
    std::string shot;
    LaunchParameters params;
    bool paramsUsable = false;
    std::string key;
    std::string valueName;
    LONG pictureWidth = 0;
    LONG pictureHeight = 0;
    std::string installerExe;
    std::vector<DWORD> installersBefore;
    std::string productExe;
    std::string productMarker;
    bool productWillStart = false;
    std::unique_ptr<ws::Program> splashLauncher;
    HWND splash = nullptr;
    std::vector<std::unique_ptr<StartJob>> jobs;
    HWND installerBox = nullptr;
    std::unique_ptr<ws::Program> inspector;
    HWND inspectorWindow = nullptr;
};

int Usage() {
    std::fprintf(stderr, "usage: disc_walk.exe [--demo] [--install-wait SECONDS] [--press-defaults [--pages N]] [DRIVE]\n");
    return walkNotMade;
}

// A whole number from 1 to `most`, or 0.
unsigned long Count(const char* text, unsigned long most) {
    char* end = nullptr;
    const unsigned long value = std::strtoul(text, &end, 10);
    return *text && !*end && value <= most ? value : 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::string drive = "D:";
    bool demo = false;
    bool pressDefaults = false;
    unsigned long pageLimit = defaultPageLimit;
    unsigned long installWait = 0;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--demo") {
            demo = true;
        } else if (a == "--press-defaults") {
            pressDefaults = true;
        } else if (a == "--install-wait" && i + 1 < argc) {
            if (!(installWait = Count(argv[++i], 3600))) return Usage();
        } else if (a == "--pages" && i + 1 < argc) {
            if (!(pageLimit = Count(argv[++i], 1000))) return Usage();
        } else if (!a.empty() && a[0] != '-') {
            drive = a;
        } else {
            return Usage();
        }
    }
    if (drive.back() != '\\') drive += '\\';
    std::string checker = ws::WindowsPathFromEnv("CDTOOLS_TAPCHECK");
    if (checker.empty()) checker = ws::BinDir() + "\\tapcheck.exe";
    const DWORD installWaitMs = installWait ? static_cast<DWORD>(installWait * 1000)
                                : pressDefaults ? defaultPagesWaitMs
                                                : defaultInstallWaitMs;

    bool failed = false;
    std::string stopped, key, valueName;
    WalkStop stopReason = WalkStop::InstalledNothing;
    {
        Walk walk(drive, checker, installWaitMs, pressDefaults ? static_cast<int>(pageLimit) : 0, demo);
        walk.Run();
        walk.EndWhatRuns();
        failed = walk.Failed();
        stopped = walk.Stopped();
        stopReason = walk.StopReason();
        key = walk.Key();
        valueName = walk.ValueName();
    }
    // Then the machine is left as the walk found it: the product not installed.
    if (!key.empty()) Uninstall(key, valueName, demo);
    if (failed) {
        Say("the walk through the disc in %s FAILED\n", drive.c_str());
        return walkNotAsForeseen;
    }
    if (!stopped.empty()) {
        Say("the walk through the disc in %s is INCOMPLETE: each step walked went as foreseen, but not every step "
            "could be walked: %s\n  what to do: %s\n",
            drive.c_str(), stopped.c_str(), WalkStopAdvice(stopReason));
        return walkIncomplete;
    }
    Say("the walk through the disc in %s is complete, each step as foreseen\n", drive.c_str());
    return walkComplete;
}
