#include "launcher/authoring/walk/disc_walk.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "launcher/authoring/walk/foresight.h"
#include "launcher/core/launch_parameters.h"
#include "launcher/core/launcher_services.h"
#include "launcher/core/startup.h"

bool WaitUntil(WalkDesktop& desktop, const std::function<bool()>& done, unsigned long timeoutMs) {
    const unsigned long start = desktop.Now();
    for (;;) {
        if (done()) return true;
        if (desktop.Now() - start >= timeoutMs) return false;
        desktop.Sleep(50);
    }
}

namespace {

constexpr unsigned long startTimeout = 15000;
constexpr const char* launcherProgramFile = "Tapstart.exe";
constexpr int okId = 1;

std::string Pages(int count) { return std::to_string(count) + (count == 1 ? " page" : " pages"); }

std::string Seconds(unsigned long ms) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", ms / 1000.0);
    return text;
}

struct StartSeen {
    Seen what = Seen::Hung;
    std::string message;  // the launcher's message box text
    WindowRef window = 0;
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

// The picture's size from its BMP header, as the launcher sizes its window.
bool ReadPictureSize(FileOpener& files, const std::string& path, long& width, long& height) {
    OpenResult opened = files.OpenExclusive(path);
    if (!opened.file) return false;
    uint8_t header[26] = {};
    uint32_t got = 0;
    while (got < sizeof header) {
        const ReadResult read = opened.file->Read(header + got, static_cast<uint32_t>(sizeof header - got));
        if (read.status != FileStatus::Ok || read.count == 0) break;
        got += read.count;
    }
    if (got != sizeof header || header[0] != 'B' || header[1] != 'M') return false;
    const auto little = [&](int at) {
        return static_cast<int32_t>(static_cast<uint32_t>(header[at]) | static_cast<uint32_t>(header[at + 1]) << 8 |
                                    static_cast<uint32_t>(header[at + 2]) << 16 |
                                    static_cast<uint32_t>(header[at + 3]) << 24);
    };
    width = little(18);
    height = little(22);
    if (height < 0) height = -static_cast<long>(height);
    return true;
}

// The installed program's path as the launcher reads it; empty when the
// value is not there.
std::string InstalledPathIn(WalkDesktop& desktop, const std::string& key, const std::string& valueName) {
    return QueryInstalledPath(desktop.Registry(), key, valueName).value_or("");
}

// An earlier walk's installation goes, so the first start finds the product
// not installed. The installed program's file goes only when the steps file
// says it is the disc's own: another installer's path may name any file.
void Uninstall(WalkDesktop& desktop, const std::string& key, const std::string& valueName, bool removeProgram) {
    if (key.empty()) return;
    const std::string path = InstalledPathIn(desktop, key, valueName);
    if (removeProgram && !path.empty() && path[0] != '"') {
        desktop.RemoveFile(ProgramFileName(path, desktop.SystemCodes()));
        desktop.RemoveFolder(ProgramFolder(path, desktop.SystemCodes()));
    }
    desktop.RemoveRegistryValue(key, valueName);
}

class Walk {
public:
    Walk(WalkDesktop& desktop, const WalkOptions& options) : desktop(desktop), options(options) {}

    using Action = std::function<std::string()>;

    // Runs the step unless the walk ended before; `body` answers an empty
    // text when the step happened as foreseen, else what went wrong. The
    // screenshot (none without a name; `body` may rename it) shows the
    // screen after `body`; `after` then clears it for the next step.
    void Step(const std::string& name, const std::string& what, const Action& body, const Action& after = {}) {
        ++number;
        const std::string title = "step " + std::to_string(number) + ": " + what;
        if (failed || !stopped.empty() || !refused.empty()) {
            desktop.Say(title + ": not walked\n");
            return;
        }
        desktop.Say(title + " ...\n");
        shot = name;
        std::string problem = body();
        desktop.Settle(300);
        if (!shot.empty()) Screenshot("disc-" + std::to_string(number) + "-" + shot);
        if (problem.empty() && after && refused.empty()) problem = after();
        if (!refused.empty()) {
            desktop.Say("  REFUSED: " + refused + "\n");
        } else if (problem.empty()) {
            desktop.Say("  ok\n");
            if (!stopped.empty()) desktop.Say("  the walk ends here: " + stopped + "\n");
        } else {
            failed = true;
            desktop.Say("  FAILED: " + problem + "\n  windows on the screen:\n" + desktop.DescribeTopWindows());
        }
        if (options.pauseMs) desktop.Sleep(options.pauseMs);
    }

    void Run() {
        const WalkSteps& own = options.steps;
        Step("", "the disc is in " + options.drive + ", a CD-ROM drive, with its parameter file", [&] { return Prepare(); });
        Step("installer", "the first start, the product not installed", [&] { return FirstStart(); }, [&] {
            const std::string problem = own.installerBox ? InstallerSaid(*own.installerBox) : std::string();
            if (problem.empty()) NoteInstallerLeftRunning();
            return problem;
        });
        Step("splash", "the next start", [&] { return NextStart(); });
        Step("product", "a click in the start region", [&] { return ClickStart(); });
        Step("running", "a start while the product runs ends silently", [&] { return StartWhileRunning(); });
        Step("", "closing the product's window drops its marker", [&] { return CloseProduct(); });
        for (const OwnStep& step : own.steps) {
            switch (step.kind) {
                case OwnStep::Kind::InstallRegion:
                    Step(step.shot, "the install region runs the installer again",
                         [&] { return Reinstall(step.box); }, [&] { return DismissInstallerBox(); });
                    break;
                case OwnStep::Kind::ExitRegion:
                    Step(step.shot, "the exit region closes the launcher", [&] { return ExitRegion(); });
                    break;
                case OwnStep::Kind::Opens:
                    Step(step.shot, step.program + " opens from the disc", [&] { return Open(step); },
                         [&] { return CloseOpened(); });
                    break;
            }
        }
    }

    // Whatever the walk's starts led to and left running ends: the
    // launchers, an installer that still waits, the product.
    void EndWhatRuns() {
        for (auto& start : starts) start->EndGroup();
    }

    bool Failed() const { return failed; }
    const std::string& Refused() const { return refused; }
    const std::string& NotElevated() const { return notElevated; }
    const std::string& InstallerLeftRunning() const { return installerLeftRunning; }
    const std::string& Stopped() const { return stopped; }
    WalkStop StopReason() const { return stopReason; }
    const std::string& Key() const { return key; }
    const std::string& ValueName() const { return valueName; }

private:
    std::string Launcher() const { return options.drive + launcherProgramFile; }

    void Screenshot(const std::string& name) {
        const std::string path = desktop.SaveScreenshot(name);
        if (!path.empty()) desktop.Say("  screenshot: " + path + "\n");
    }

    // The installed program's path as the launcher reads it; empty when the
    // value is not there.
    std::string InstalledPath() { return InstalledPathIn(desktop, key, valueName); }
    std::string InstalledNow() { return key.empty() ? std::string() : InstalledPath(); }

    bool MarkerHeld(const std::string& name) {
        return !name.empty() && desktop.ProbeMarker(name) == MarkerProbe::Present;
    }

    // The executable name a process started from this path runs under.
    std::string ExeNameOf(const std::string& path) {
        const std::string file = ProgramFileName(path, desktop.SystemCodes());
        const size_t slash = file.find_last_of('\\');
        return slash == std::string::npos ? file : file.substr(slash + 1);
    }

    bool NoProcessNamed(const std::string& name, unsigned long timeoutMs) {
        return WaitUntil(desktop, [&] { return desktop.ProcessesNamed(name).empty(); }, timeoutMs);
    }

    WindowRef WaitForWindowOf(const WalkProgram& program, const std::string& title, unsigned long timeoutMs) {
        WindowRef found = 0;
        WaitUntil(desktop,
                  [&] {
                      for (WindowRef window : program.TopWindows()) {
                          if (desktop.TextOf(window) == title) found = window;
                      }
                      return found != 0;
                  },
                  timeoutMs);
        return found;
    }

    WindowRef WaitForAnyWindow(const std::string& title, unsigned long timeoutMs) {
        WindowRef found = 0;
        WaitUntil(desktop,
                  [&] {
                      for (WindowRef window : desktop.VisibleTopWindows(0)) {
                          if (desktop.TextOf(window) == title) {
                              found = window;
                              return true;
                          }
                      }
                      return false;
                  },
                  timeoutMs);
        return found;
    }

    // The check, run on this machine, says what the launcher is about to do.
    std::string Foresee(Foresight& foresight) {
        const WalkDesktop::Run run = desktop.RunToEnd(options.checker, "--json " + options.drive);
        if (!run.ended) return "the authoring check did not end";
        foresight = ReadForesight(run.output);
        if (!foresight.unread.empty()) return "the authoring check's report could not be read: " + foresight.unread;
        if (foresight.outcomeName.empty()) return "the authoring check gave no outcome for this machine";
        if (!foresight.outcome) {
            return "the authoring check foresees \"" + foresight.outcomeName + "\", an outcome this walk does not know";
        }
        desktop.Say("  the authoring check foresees: " + foresight.outcomeName + "\n");
        if (!foresight.notElevated.empty()) notElevated = foresight.notElevated;
        return {};
    }

    // Wine starts a program of this machine's own named like a Windows one
    // (a Linux program named setup.exe): what the check says Windows would
    // not start is never started here.
    void RefuseNotAProgram(const std::string& what, const std::string& path, const std::string& windows) {
        refused = what + " " + path + " is not a Windows program of a kind Windows starts, so " + windows +
                  "; under Wine it could run on this machine as a program of its own, so it is not started";
    }

    std::string Prepare() {
        if (!desktop.IsCdRom(options.drive)) return options.drive + " is not a CD-ROM drive";
        if (!desktop.EnterFolder(options.drive)) return "cannot change to " + options.drive;
        if (!desktop.FileExists(options.checker)) return "no authoring check " + options.checker + " to foresee the starts";
        if (!desktop.FileExists(Launcher())) desktop.Say("  note: there is no " + Launcher() + " on the disc\n");
        // A parameter file the launcher refuses is for the first start to
        // show; the walk only needs the registry names to start afresh.
        paramsUsable = ReadLaunchParameters(desktop.Files(), desktop.SystemCodes(), params);
        if (ReadParameterHead(desktop.Files(), key, valueName)) {
            Uninstall(desktop, key, valueName, options.steps.removesInstalledProgram);
            if (!InstalledPath().empty()) return "an earlier installation's registry value could not be removed";
        } else {
            key.clear();
            valueName.clear();
        }
        // Named from the current folder, the disc's root, as the launcher names it.
        if (paramsUsable && !ReadPictureSize(desktop.Files(), params.splashFile, pictureWidth, pictureHeight)) {
            pictureWidth = pictureHeight = 0;
        }
        // Before anything of the disc is started: what its installer is.
        Foresight foresight;
        if (const std::string problem = Foresee(foresight); !problem.empty()) return problem;
        if (!foresight.installer.empty() && !foresight.installerStartable) {
            RefuseNotAProgram("the installer", foresight.installer, "the launcher's start of it fails on Windows");
            if (!foresight.installerKind.empty()) refused += " (the check: " + foresight.installerKind + ")";
        }
        return {};
    }

    // Starts the launcher from the disc's root, as AutoRun does, in a group
    // of its own, and watches it until it ends or shows a window. Ended
    // without one, it either started a program (the installer) or none.
    StartSeen StartAndWatch(const Foresight& foresight, WalkProgram*& launcher) {
        StartSeen seen;
        if (!foresight.installer.empty()) installerExe = ExeNameOf(foresight.installer);
        starts.push_back(desktop.Start(Launcher(), options.drive, true));
        launcher = starts.back().get();
        if (!launcher->Started()) return seen;
        const bool settled = WaitUntil(
            desktop,
            [&] {
                for (WindowRef window : launcher->TopWindows()) {
                    if (desktop.IsMessageBox(window)) {
                        seen.what = Seen::Message;
                        seen.message = desktop.MessageBoxText(window);
                        seen.window = window;
                        return true;
                    }
                    if (desktop.TextOf(window) == splashWindowTitle) {
                        seen.what = Seen::Splash;
                        seen.window = window;
                        return true;
                    }
                }
                return !launcher->Running();
            },
            startTimeout);
        if (!settled || seen.window) return seen;
        // The launcher itself is the first program of its group.
        seen.what = launcher->GroupStarted() > 1 ? Seen::Installer : Seen::Silent;
        return seen;
    }

    // An installer left running by an earlier start (waiting for its user)
    // is not one the click started.
    void NoteInstallers() {
        installersBefore = installerExe.empty() ? std::vector<ProcessRef>{} : desktop.ProcessesNamed(installerExe);
    }

    bool NewInstaller() {
        if (installerExe.empty()) return false;
        for (ProcessRef id : desktop.ProcessesNamed(installerExe)) {
            if (std::find(installersBefore.begin(), installersBefore.end(), id) == installersBefore.end()) return true;
        }
        return false;
    }

    // A start judged against the check's foresight; the screenshot is named
    // after what was seen.
    std::string JudgedStart(Foresight& foresight, StartSeen& seen, WalkProgram*& launcher) {
        if (const std::string problem = Foresee(foresight); !problem.empty()) return problem;
        seen = StartAndWatch(foresight, launcher);
        if (!launcher->Started()) return "cannot start " + Launcher();
        shot = ShotName(seen.what);
        desktop.Say("  the launcher: " + Describe(seen, foresight.installer) + "\n");
        if (!AsForeseen(*foresight.outcome, seen.what, seen.message)) {
            return "not as the check foresaw (" + foresight.outcomeName + "): " + Describe(seen, foresight.installer);
        }
        return {};
    }

    // The launcher's own message box is closed after its screenshot (the
    // step's own, taken here), as its user would; the launcher then ends.
    void CloseLauncherMessage(const StartSeen& seen, WalkProgram& launcher) {
        if (seen.what != Seen::Message) return;
        desktop.Settle(300);
        Screenshot("disc-" + std::to_string(number) + "-" + shot);
        shot.clear();
        desktop.PressButton(seen.window, okId);
        launcher.WaitForExit(5000);
    }

    std::string FirstStart() {
        Foresight foresight;
        StartSeen seen;
        WalkProgram* launcher = nullptr;
        // What is below HKEY_USERS before anything of the disc runs, to tell
        // what its installer wrote.
        usersBefore = desktop.UsersValues(usersValuesLimit, usersMore);
        std::string problem = JudgedStart(foresight, seen, launcher);
        if (seen.what == Seen::Installer && !notElevated.empty()) {
            desktop.Say("  the check foretells that on Windows Vista to 11 it will not run elevated: " + notElevated +
                        "\n  under Wine it runs elevated all the same (Wine runs every program elevated): what "
                        "follows is not what Windows does there\n");
        }
        if (problem.empty() && seen.what == Seen::Installer) problem = WatchInstaller(*starts.back());
        if (problem.empty() && seen.what != Seen::Installer) {
            // Nothing is installed, so there is no splash to walk to.
            Stop(WalkStop::InstalledNothing, "the disc installed nothing");
        }
        if (launcher) {
            CloseLauncherMessage(seen, *launcher);
            EndIfRunning(*launcher);
        }
        return problem;
    }

    // A launcher that still runs when its step is over (it hung) goes then.
    static void EndIfRunning(WalkProgram& launcher) {
        if (launcher.Running()) launcher.WaitForExit(0);
    }

    void Stop(WalkStop reason, std::string why) {
        stopReason = reason;
        stopped = std::move(why);
    }

    // What the installer's registry value names, once it is there.
    void NoteInstalled(const std::string& path, unsigned long since) {
        desktop.Say("  the installer wrote the registry value within " + Seconds(desktop.Now() - since) +
                    " s of the launcher's end: " + path + "\n");
        const std::string file = ProgramFileName(path, desktop.SystemCodes());
        if (!desktop.FileExists(file)) desktop.Say("  note: there is no file " + file + " (yet)\n");
        productMarker = InstalledBaseName(path, desktop.SystemCodes());
        productExe = ExeNameOf(path);
    }

    std::string RegistryPlace() const { return "HKEY_USERS\\" + key + ", value " + valueName; }

    // Waits for the registry value the installer is to write, pressing
    // nothing (unless told to press through its pages): an installer that
    // waits for its user is left waiting.
    std::string WatchInstaller(const WalkProgram& group) {
        if (options.pageLimit > 0) return PressThroughPages(group);
        const unsigned long start = desktop.Now();
        std::string path;
        const bool wrote = WaitUntil(
            desktop,
            [&] {
                path = InstalledNow();
                if (!path.empty()) return true;
                // Everything it started has ended without writing (but for
                // programs of its own it started): no sense waiting on.
                return InstallerProcesses(group).empty();
            },
            options.installWaitMs);
        if (!path.empty()) {
            NoteInstalled(path, start);
            // Let it finish what it does after writing the value, up to its
            // next wait for input or its end.
            for (ProcessRef id : group.GroupRunning()) desktop.WaitForInputIdle(id, 5000);
            DescribeInstallerWindows(group);
            RecordWrites();
            return {};
        }
        const std::string where = RegistryPlace();
        if (!wrote) {
            desktop.Say("  the installer still runs after " + std::to_string(options.installWaitMs / 1000) +
                        " s and has not written " + where + ": it waits for its user, and nothing in it is pressed\n");
            DescribeInstallerWindows(group);
            const std::string nearest = RecordWrites();
            if (!nearest.empty()) desktop.Say("  " + nearest + "\n");
            Stop(WalkStop::InstallerWaits, "the installer still runs (see its screenshot); the product is not installed");
            return {};
        }
        const std::string nearest = RecordWrites();
        return "the installer ended without writing " + where + ": the launcher will start it again every time" +
               (nearest.empty() ? std::string() : "; " + nearest);
    }

    std::string Place(const RegistryEntry& entry) const {
        return "HKEY_USERS\\" + entry.key + ", value " + (entry.name.empty() ? "(default)" : entry.name);
    }

    // What the installer wrote below HKEY_USERS, said; when the value the
    // parameter file names is not among what is there now, the sentence
    // that names the written value nearest to it (empty otherwise).
    std::string RecordWrites() {
        constexpr size_t shown = 12;
        bool more = false;
        const std::vector<RegistryEntry> after = desktop.UsersValues(usersValuesLimit, more);
        const std::vector<RegistryEntry> written = WrittenBetween(usersBefore, after);
        if (written.empty()) {
            desktop.Say("  the installer wrote nothing below HKEY_USERS" +
                        std::string(usersMore || more ? " (of the first " + std::to_string(usersValuesLimit) +
                                                            " values there)"
                                                      : "") +
                        "\n");
        } else {
            desktop.Say("  the installer wrote " + std::to_string(written.size()) +
                        (written.size() == 1 ? " value" : " values") + " below HKEY_USERS:\n");
            for (size_t i = 0; i < written.size() && i < shown; ++i) {
                desktop.Say("    " + Place(written[i]) + " = " + written[i].data + "\n");
            }
            if (written.size() > shown) desktop.Say("    and " + std::to_string(written.size() - shown) + " more\n");
        }
        if (key.empty() || !InstalledNow().empty()) return {};
        const RegistryEntry* nearest = NearestValue(written, key, valueName);
        if (!nearest) return "it wrote no value below HKEY_USERS at all";
        return "the value it wrote nearest to " + RegistryPlace() + " (lines 1 and 2; the description's registry_key "
               "and value_name) is " + Place(*nearest) + " = " + nearest->data + ": did you mean that one?";
    }

    // A program the installer started that is neither on the disc nor one
    // of the system's nor one it unpacked into the temporary folder is a
    // program of its own (the product, from a finish page): its windows are
    // no installer pages.
    bool InstallersOwn(ProcessRef id) {
        if (const auto known = ownProcesses.find(id); known != ownProcesses.end()) return known->second;
        const std::string image = desktop.ImagePathOf(id);
        const auto below = [&](const std::string& folder) {
            if (folder.empty() || image.size() < folder.size()) return false;
            for (size_t i = 0; i < folder.size(); ++i) {
                const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
                if (lower(image[i]) != lower(folder[i])) return false;
            }
            return true;
        };
        const bool own = image.empty() || below(options.drive) || below(desktop.WindowsFolder()) ||
                         below(desktop.TemporaryFolder());
        ownProcesses[id] = own;
        if (!own) {
            startedByInstaller.push_back(id);
            desktop.Say("  the installer started " + image +
                        ", a program of its own (not one of its pages): left alone while the installer runs\n");
        }
        return own;
    }

    // After the first start's step: an installer that has not ended, or
    // left a window open, as the walk goes on is said to be so.
    void NoteInstallerLeftRunning() {
        if (starts.empty() || productExe.empty() || options.pageLimit > 0) return;
        const std::vector<ProcessRef> running = InstallerProcesses(*starts.front());
        if (running.empty()) return;
        std::string windows;
        for (ProcessRef id : running) {
            for (WindowRef window : desktop.VisibleTopWindows(id)) {
                windows += std::string(windows.empty() ? "" : ", ") + "\"" + desktop.TextOf(window) + "\"";
                if (desktop.IsMessageBox(window)) windows += " (\"" + OneLine(desktop.MessageBoxText(window)) + "\")";
            }
        }
        installerLeftRunning = windows.empty() ? std::string("it still runs") : "its window " + windows + " still open";
        desktop.Say("  the installer has not ended as the walk goes on: " + installerLeftRunning +
                    "; nothing in it is pressed (--press-defaults presses its default button)\n");
    }

    void DescribeInstallerWindows(const WalkProgram& group) {
        for (ProcessRef id : InstallerProcesses(group)) {
            for (WindowRef window : desktop.VisibleTopWindows(id)) {
                std::string line = "  the installer's window \"" + desktop.TextOf(window) + "\"";
                if (desktop.IsMessageBox(window)) {
                    line += ", a message box: \"" + OneLine(desktop.MessageBoxText(window)) + "\"";
                }
                desktop.Say(line + "\n");
            }
        }
    }

    // What the first start led to that still runs, but for the installed
    // product and other programs of its own, which an installer may start
    // itself as it ends.
    std::vector<ProcessRef> InstallerProcesses(const WalkProgram& group) {
        std::vector<ProcessRef> running = group.GroupRunning();
        if (!productExe.empty()) {
            for (ProcessRef id : desktop.ProcessesNamed(productExe)) {
                running.erase(std::remove(running.begin(), running.end(), id), running.end());
            }
        }
        running.erase(std::remove_if(running.begin(), running.end(), [&](ProcessRef id) { return !InstallersOwn(id); }),
                      running.end());
        return running;
    }

    // The installer's page the user would act on: the first enabled visible
    // top-level window of what the launcher started (a box over a disabled
    // wizard rather than the wizard), the installed product's aside.
    WindowRef InstallerPage(const WalkProgram& group) {
        const std::vector<ProcessRef> ids = InstallerProcesses(group);
        for (WindowRef window : desktop.VisibleTopWindows(0)) {
            const ProcessRef owner = desktop.OwnerOf(window);
            if (std::find(ids.begin(), ids.end(), owner) != ids.end() && desktop.IsEnabled(window)) return window;
        }
        return 0;
    }

    // Presses each page's default button, as a user who takes every default
    // would press Enter, with a screenshot of each page before it is
    // pressed, until the registry value is there and everything the
    // installer started has ended; or until the page limit or the time runs
    // out, or a page does not go on.
    std::string PressThroughPages(const WalkProgram& group) {
        constexpr unsigned long settledMs = 600;  // a page that stood still this long is drawn
        constexpr unsigned long goneOnMs = 3000;  // after a press, the page should change within this
        constexpr int pressesOnOnePage = 3;       // presses that left the page as it was
        const unsigned long start = desktop.Now();
        std::string path;
        int pages = 0;
        int presses = 0;
        std::string pressed;   // the signature of the page pressed last
        std::string standing;  // the signature seen, and since when
        unsigned long standingSince = start;
        std::string waitingOn;  // the page that shows no button to press, for the report
        while (!InstallerProcesses(group).empty()) {
            if (path.empty()) {
                path = InstalledNow();
                if (!path.empty()) NoteInstalled(path, start);
            }
            if (desktop.Now() - start >= options.installWaitMs) {
                desktop.Say("  the installer still runs after " + std::to_string(options.installWaitMs / 1000) +
                            " s of pressing its pages\n");
                DescribeInstallerWindows(group);
                const std::string state = path.empty() ? "; the product is not installed" : "; the installer had not ended";
                if (const std::string nearest = RecordWrites(); !nearest.empty()) desktop.Say("  " + nearest + "\n");
                if (waitingOn.empty()) {
                    Stop(WalkStop::PagesTimeRanOut, "the time ran out" + state);
                } else {
                    Stop(WalkStop::PageStuck,
                         "the time ran out on the page \"" + waitingOn + "\", which shows no button to press" + state);
                }
                return {};
            }
            const WindowRef window = InstallerPage(group);
            if (!window) {
                desktop.Sleep(100);
                continue;
            }
            const WizardPage page = desktop.ReadPage(window);
            const std::string signature = PageSignature(page);
            if (signature != standing) {
                standing = signature;
                standingSince = desktop.Now();
            }
            if (desktop.Now() - standingSince < settledMs) {
                desktop.Sleep(100);
                continue;
            }
            const std::optional<PageControl> button = DefaultButton(page);
            if (!button) {
                // At work (its buttons disabled while it installs), or a page
                // that needs its user: the time limit tells.
                waitingOn = page.title;
                desktop.Sleep(200);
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
                if (pages == options.pageLimit) {
                    desktop.Say("  the installer shows another page, \"" + page.title + "\", after " + Pages(pages) +
                                "\n");
                    if (const std::string nearest = RecordWrites(); !nearest.empty()) desktop.Say("  " + nearest + "\n");
                    Stop(WalkStop::PageLimit, "the page limit (" + std::to_string(options.pageLimit) + ") ran out" +
                                                  (path.empty() ? "; the product is not installed" : ""));
                    return {};
                }
                ++pages;
                presses = 1;
                pressed = signature;
                desktop.Say("  page " + std::to_string(pages) + ": \"" + page.title +
                            "\"; pressing its default button \"" + ButtonCaption(button->text) + "\"\n");
                Screenshot("disc-" + std::to_string(number) + "-page-" + std::to_string(pages));
            }
            desktop.PressButton(window, button->id);
            WaitUntil(
                desktop,
                [&] {
                    const WindowRef now = InstallerPage(group);
                    return !now || now != window || PageSignature(desktop.ReadPage(now)) != signature;
                },
                goneOnMs);
        }
        if (path.empty()) path = InstalledNow();
        const std::string nearest = RecordWrites();
        if (path.empty()) {
            return "the installer ended, after " + Pages(pages) + " pressed, without writing " + RegistryPlace() +
                   ": the launcher will start it again every time" + (nearest.empty() ? std::string() : "; " + nearest);
        }
        if (productExe.empty()) NoteInstalled(path, start);
        desktop.Say("  the installer ended after " + Pages(pages) + "\n");
        return {};
    }

    // A product the installer started as it ended is closed as its user
    // would close it, so that the next start finds it not running.
    std::string CloseProductTheInstallerStarted() {
        if (starts.empty()) return {};
        const std::vector<ProcessRef> inGroup = starts.front()->GroupRunning();
        const std::vector<ProcessRef> named =
            productExe.empty() ? std::vector<ProcessRef>{} : desktop.ProcessesNamed(productExe);
        const auto among = [](const std::vector<ProcessRef>& ids, ProcessRef id) {
            return std::find(ids.begin(), ids.end(), id) != ids.end();
        };
        std::vector<ProcessRef> started;
        for (ProcessRef id : inGroup) {
            if (among(named, id) || among(startedByInstaller, id)) started.push_back(id);
        }
        if (started.empty()) return {};
        for (ProcessRef id : started) {
            const std::string image = desktop.ImagePathOf(id);
            const std::string name = image.empty() ? productExe : ExeNameOf(image);
            desktop.Say("  the installer started " + std::string(name == productExe ? "the product " : "") + name +
                        " itself: closed, as its user would, before the next start\n");
            for (WindowRef window : desktop.VisibleTopWindows(id)) desktop.AskToClose(window);
        }
        const bool ended = WaitUntil(
            desktop,
            [&] {
                const std::vector<ProcessRef> now = starts.front()->GroupRunning();
                for (ProcessRef id : started) {
                    if (std::find(now.begin(), now.end(), id) != now.end()) return false;
                }
                return true;
            },
            10000);
        if (!ended) return "the program the installer started did not end when its window was closed";
        return {};
    }

    std::string NextStart() {
        if (const std::string problem = CloseProductTheInstallerStarted(); !problem.empty()) return problem;
        Foresight foresight;
        StartSeen seen;
        std::string problem = JudgedStart(foresight, seen, splashLauncher);
        productWillStart = foresight.programExists;
        productIsNoProgram = foresight.programExists && !foresight.programStarts;
        installedProgram = foresight.installedProgram;
        if (problem.empty() && seen.what == Seen::Splash) problem = CheckSplashPlace(seen.window);
        if (problem.empty() && seen.what != Seen::Splash) Stop(WalkStop::NoSplash, "no splash, so no region to click");
        if (splashLauncher) CloseLauncherMessage(seen, *splashLauncher);
        return problem;
    }

    // The splash window at the screen's top-left corner, sized to the picture.
    std::string CheckSplashPlace(WindowRef window) {
        splash = window;
        const ScreenRect rect = desktop.WindowRect(splash);
        if (rect.left != 0 || rect.top != 0 || rect.right != pictureWidth || rect.bottom != pictureHeight) {
            return "the splash window is at (" + std::to_string(rect.left) + ", " + std::to_string(rect.top) + ", " +
                   std::to_string(rect.right) + ", " + std::to_string(rect.bottom) + "), not over the picture";
        }
        desktop.Settle(500);
        return {};
    }

    // The splash window of a new start, for the disc's own steps; the
    // launcher in a group of its own, so what it starts is seen.
    std::string OpenSplash() {
        starts.push_back(desktop.Start(Launcher(), options.drive, true));
        splashLauncher = starts.back().get();
        if (!splashLauncher->Started()) return "cannot start " + Launcher();
        const WindowRef window = WaitForWindowOf(*splashLauncher, splashWindowTitle, startTimeout);
        if (!window) return std::string("no window titled \"") + splashWindowTitle + "\"";
        return CheckSplashPlace(window);
    }

    // The middle of the part of a region that the window shows; false when
    // none of it shows.
    bool PointIn(const HotRect& region, ScreenPoint& point) {
        const ScreenRect client = desktop.ClientRect(splash);
        const long left = std::max<long>(region.left, client.left);
        const long top = std::max<long>(region.top, client.top);
        const long right = std::min<long>(region.right, client.right);
        const long bottom = std::min<long>(region.bottom, client.bottom);
        if (right <= left || bottom <= top) return false;
        point = desktop.ClientToScreen(splash, ScreenPoint{left + (right - left) / 2, top + (bottom - top) / 2});
        return true;
    }

    void ClickIn(const HotRect& region) {
        ScreenPoint point;
        if (!PointIn(region, point)) return;
        desktop.BringToFront(splash);
        desktop.ClickAt(point);
    }

    std::string ClickStart() {
        ScreenPoint point;
        if (!PointIn(params.launchRect, point)) {
            Stop(WalkStop::NoStartRegion,
                 "the start region (line 5) is empty or outside what the window shows: nothing to click");
            desktop.BringToFront(splash);
            desktop.PressKey(WalkKey::Escape);
            splashLauncher->WaitForExit(5000);
            return {};
        }
        if (productIsNoProgram) {
            RefuseNotAProgram("the installed program", installedProgram,
                              "on Windows the start region starts the installer instead");
            desktop.BringToFront(splash);
            desktop.PressKey(WalkKey::Escape);
            splashLauncher->WaitForExit(5000);
            return {};
        }
        desktop.Say(std::string("  the check foresees: ") +
                    (productWillStart ? "the product starts"
                                      : "the installer starts instead, as the product's file is not there") +
                    "\n");
        NoteInstallers();
        desktop.BringToFront(splash);
        desktop.ClickAt(point);
        std::string message;
        bool installerStarted = false;
        const bool ended = WaitUntil(
            desktop,
            [&] {
                if (NewInstaller()) installerStarted = true;
                for (WindowRef window : splashLauncher->TopWindows()) {
                    if (desktop.IsMessageBox(window)) message = desktop.MessageBoxText(window);
                }
                return !message.empty() || !splashLauncher->Running();
            },
            startTimeout);
        if (!message.empty()) return "the launcher showed the message \"" + message + "\"";
        // A program that does not look for messages early keeps the
        // launcher's start call waiting, and the launcher hidden, for 30 s.
        if (!ended) return "the launcher did not end within " + std::to_string(startTimeout / 1000) + " s of the click";
        bool productSeen = false;
        const bool marked = WaitUntil(
            desktop,
            [&] {
                if (!productExe.empty() && !desktop.ProcessesNamed(productExe).empty()) productSeen = true;
                if (NewInstaller()) installerStarted = true;
                return MarkerHeld(productMarker);
            },
            10000);
        if (marked) {
            desktop.Say("  the product runs and holds its marker \"" + productMarker + "\"\n");
            desktop.Settle(700);
            if (!productWillStart) return "the product started although the check foresaw the installer";
            return {};
        }
        if (productSeen) {
            return "the product " + productExe + " runs but holds no marker \"" + productMarker +
                   "\": the launcher cannot see it run";
        }
        if (installerStarted && !productWillStart) {
            desktop.Say("  the launcher started the installer instead, as foreseen\n");
            Stop(WalkStop::ProductDidNotStart, "the product did not start");
            return {};
        }
        return installerStarted ? "the launcher started the installer instead of the product" : "the product did not start";
    }

    std::string StartWhileRunning() {
        Foresight foresight;
        StartSeen seen;
        WalkProgram* launcher = nullptr;
        std::string problem = JudgedStart(foresight, seen, launcher);
        shot = "running";
        if (problem.empty() && launcher->ExitCode() != 0) {
            problem = "the launcher ended with " + std::to_string(launcher->ExitCode());
        }
        if (problem.empty() && !MarkerHeld(productMarker)) problem = "the product is gone";
        if (launcher) EndIfRunning(*launcher);
        return problem;
    }

    // As its user closes it: a close request to each of its windows.
    std::string CloseProduct() {
        for (ProcessRef id : desktop.ProcessesNamed(productExe)) {
            for (WindowRef window : desktop.VisibleTopWindows(id)) desktop.AskToClose(window);
        }
        if (!NoProcessNamed(productExe, 10000)) return "the product did not end when its window was closed";
        if (MarkerHeld(productMarker)) return "the marker is still there";
        return {};
    }

    // The installer's box, as the steps file describes it.
    std::string FindInstallerBox(const ExpectedBox& expected) {
        const WindowRef box = WaitForAnyWindow(expected.title, startTimeout);
        if (!box || !desktop.IsMessageBox(box)) return "no message box \"" + expected.title + "\" of the installer";
        const std::string text = desktop.MessageBoxText(box);
        if (text.find(expected.text) == std::string::npos) return "the installer said: " + text;
        installerBox = box;
        return {};
    }

    // The installer's box once the value is written; pressed here, as the
    // steps file says its user would.
    std::string InstallerSaid(const ExpectedBox& expected) {
        if (const std::string problem = FindInstallerBox(expected); !problem.empty()) return problem;
        return DismissInstallerBox();
    }

    std::string DismissInstallerBox() {
        desktop.BringToFront(installerBox);
        desktop.PressKey(WalkKey::Enter);
        if (!NoProcessNamed(installerExe, 10000)) return "the installer did not end after its box was answered";
        return {};
    }

    std::string Reinstall(const ExpectedBox& expected) {
        if (const std::string problem = OpenSplash(); !problem.empty()) return problem;
        ClickIn(params.installRect);
        if (!splashLauncher->WaitForExit(startTimeout)) return "the launcher did not end after starting the installer";
        return FindInstallerBox(expected);
    }

    std::string ExitRegion() {
        if (const std::string problem = OpenSplash(); !problem.empty()) return problem;
        ClickIn(params.exitRect);
        if (!splashLauncher->WaitForExit(startTimeout)) return "the launcher did not end";
        // Anything it started would be in its group by now.
        desktop.Sleep(1000);
        if (splashLauncher->GroupStarted() > 1) return "the exit region started a program";
        return {};
    }

    std::string Open(const OwnStep& step) {
        const std::string path = options.drive + step.program;
        opened = desktop.Start(path, options.drive, false);
        if (!opened->Started()) return "cannot start " + path;
        openedWindow = WaitForWindowOf(*opened, step.title, startTimeout);
        if (!openedWindow) return "no window titled \"" + step.title + "\"";
        desktop.Settle(700);
        return {};
    }

    std::string CloseOpened() {
        desktop.AskToClose(openedWindow);
        if (!opened->WaitForExit(10000)) return "it did not close";
        return {};
    }

    WalkDesktop& desktop;
    const WalkOptions& options;
    int number = 0;
    bool failed = false;
    std::string stopped;  // why the walk ends early, as foreseen
    WalkStop stopReason = WalkStop::InstalledNothing;
    std::string shot;
    LaunchParameters params;
    bool paramsUsable = false;
    std::string key;
    std::string valueName;
    long pictureWidth = 0;
    long pictureHeight = 0;
    std::string installerExe;
    std::vector<ProcessRef> installersBefore;
    std::string productExe;
    std::string productMarker;
    bool productWillStart = false;
    bool productIsNoProgram = false;
    std::string installedProgram;
    std::vector<RegistryEntry> usersBefore;  // below HKEY_USERS before the first start
    bool usersMore = false;
    std::map<ProcessRef, bool> ownProcesses;     // the installer's own programs, and those it started
    std::vector<ProcessRef> startedByInstaller;  // programs of their own it started
    std::string installerLeftRunning;            // what was open of an installer that had not ended
    std::string refused;      // why the disc is not walked on: something it would start is no Windows program
    std::string notElevated;  // the check's foresight that Windows will not elevate the installer
    std::vector<std::unique_ptr<WalkProgram>> starts;  // each start of the launcher, with what it led to
    WalkProgram* splashLauncher = nullptr;
    WindowRef splash = 0;
    WindowRef installerBox = 0;
    std::unique_ptr<WalkProgram> opened;
    WindowRef openedWindow = 0;
};

}  // namespace

WalkStatus WalkDisc(WalkDesktop& desktop, const WalkOptions& options) {
    bool failed = false;
    std::string stopped, key, valueName, refused, notElevated, leftRunning;
    WalkStop stopReason = WalkStop::InstalledNothing;
    {
        Walk walk(desktop, options);
        walk.Run();
        walk.EndWhatRuns();
        failed = walk.Failed();
        refused = walk.Refused();
        notElevated = walk.NotElevated();
        leftRunning = walk.InstallerLeftRunning();
        stopped = walk.Stopped();
        stopReason = walk.StopReason();
        key = walk.Key();
        valueName = walk.ValueName();
    }
    // Then the machine is left as the walk found it: the product not installed.
    Uninstall(desktop, key, valueName, options.steps.removesInstalledProgram);
    const std::string& drive = options.drive;
    if (!refused.empty()) {
        desktop.Say("the walk through the disc in " + drive + " is REFUSED: " + refused + "\n");
        return walkNotMade;
    }
    const std::string windows =
        notElevated.empty() ? std::string()
                            : "on Windows Vista to 11 the installer will not run elevated, so it cannot record the "
                              "product there (Wine runs every program elevated; Windows does not): " + notElevated;
    if (!windows.empty() && (failed || !stopped.empty())) desktop.Say("note: " + windows + "\n");
    if (failed) {
        desktop.Say("the walk through the disc in " + drive + " FAILED\n");
        return walkNotAsForeseen;
    }
    if (!stopped.empty()) {
        desktop.Say("the walk through the disc in " + drive +
                    " is INCOMPLETE: each step walked went as foreseen, but not every step could be walked: " +
                    stopped + "\n  what to do: " + WalkStopAdvice(stopReason) + "\n");
        return walkIncomplete;
    }
    if (!windows.empty()) {
        desktop.Say("the walk through the disc in " + drive +
                    " is complete UNDER WINE ONLY: each step went as foreseen here, but " + windows + "\n");
        return walkOnlyUnderWine;
    }
    desktop.Say("the walk through the disc in " + drive + " is complete, each step as foreseen" +
                (leftRunning.empty() ? std::string()
                                     : "; but the installer had not ended when the walk went on (" + leftRunning +
                                           "), and ran on through the later steps: walk it with --press-defaults to "
                                           "press its default button, or give it a silent switch") +
                "\n");
    return walkComplete;
}
