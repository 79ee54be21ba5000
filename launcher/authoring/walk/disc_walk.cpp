#include "launcher/authoring/walk/disc_walk.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

#include "launcher/authoring/walk/foresight.h"
#include "launcher/authoring/walk/installer_watch.h"
#include "launcher/core/launch_parameters.h"
#include "launcher/core/launcher_services.h"
#include "launcher/core/splash_image.h"
#include "launcher/core/splash_placement.h"
#include "launcher/core/startup.h"

namespace {

constexpr unsigned long startTimeout = 15000;
constexpr const char* launcherProgramFile = "Tapstart.exe";
constexpr int okId = 1;

struct StartSeen {
    Seen what = Seen::Hung;
    std::string message;  // the launcher's message box text
    WindowRef window = 0;
};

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
            if (problem.empty() && watch) watch->NoteLeftRunning();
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
    const std::string& InstallerLeftRunning() const { return watch ? watch->LeftRunning() : none; }
    const std::string& Stopped() const { return stopped; }
    WalkStop StopReason() const { return stopReason; }
    const std::string& Key() const { return key; }
    const std::string& ValueName() const { return valueName; }

private:
    std::string Launcher() const { return options.drive + launcherProgramFile; }

    void Screenshot(const std::string& name) { SayScreenshot(desktop, name); }

    // The installed program's path as the launcher reads it; empty when the
    // value is not there.
    std::string InstalledPath() { return InstalledPathIn(desktop, key, valueName); }
    std::string InstalledNow() { return key.empty() ? std::string() : InstalledPath(); }

    bool MarkerHeld(const std::string& name) {
        return !name.empty() && desktop.ProbeMarker(name) == MarkerProbe::Present;
    }

    bool NoProcessNamed(const std::string& name, unsigned long timeoutMs) {
        return ::NoProcessNamed(desktop, name, timeoutMs);
    }
    const std::string& ProductExe() const { return watch ? watch->ProductExe() : none; }
    const std::string& ProductMarker() const { return watch ? watch->ProductMarker() : none; }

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
        // Loaded as the launcher loads it, for the size its window gets.
        SplashImage image;
        if (paramsUsable && image.Load(desktop.Files(), params.splashFile)) {
            pictureWidth = image.Width();
            pictureHeight = image.Height();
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
        if (!foresight.installer.empty()) installerExe = ExeNameOf(desktop, foresight.installer);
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
        // Made before anything of the disc runs, to tell what its installer wrote.
        watch = std::make_unique<InstallerWatch>(desktop, options, key, valueName);
        std::string problem = JudgedStart(foresight, seen, launcher);
        if (seen.what == Seen::Installer && !notElevated.empty()) {
            desktop.Say("  the check foretells that on Windows Vista to 11 it will not run elevated: " + notElevated +
                        "\n  under Wine it runs elevated all the same (Wine runs every program elevated): what "
                        "follows is not what Windows does there\n");
        }
        if (problem.empty() && seen.what == Seen::Installer) {
            problem = watch->Watch(*starts.back(), number);
            if (const auto& stop = watch->Stopped()) Stop(stop->first, stop->second);
        }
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

    std::string NextStart() {
        if (const std::string problem = watch ? watch->CloseWhatItStarted() : std::string(); !problem.empty()) {
            return problem;
        }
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

    // The splash window where the launcher places it on this screen, at the
    // size the system keeps.
    std::string CheckSplashPlace(WindowRef window) {
        splash = window;
        const ScreenRect rect = desktop.WindowRect(splash);
        const SplashPlacement placed = PlaceSplash(desktop.Screen(), pictureWidth, pictureHeight);
        if (rect.left != placed.x || rect.top != placed.y || rect.right != placed.x + placed.outerWidth ||
            rect.bottom != placed.y + placed.outerHeight) {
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
                if (!ProductExe().empty() && !desktop.ProcessesNamed(ProductExe()).empty()) productSeen = true;
                if (NewInstaller()) installerStarted = true;
                return MarkerHeld(ProductMarker());
            },
            10000);
        if (marked) {
            desktop.Say("  the product runs and holds its marker \"" + ProductMarker() + "\"\n");
            desktop.Settle(700);
            if (!productWillStart) return "the product started although the check foresaw the installer";
            return {};
        }
        if (productSeen) {
            return "the product " + ProductExe() + " runs but holds no marker \"" + ProductMarker() +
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
        if (problem.empty() && !MarkerHeld(ProductMarker())) problem = "the product is gone";
        if (launcher) EndIfRunning(*launcher);
        return problem;
    }

    // As its user closes it: a close request to each of its windows.
    std::string CloseProduct() {
        for (ProcessRef id : desktop.ProcessesNamed(ProductExe())) {
            for (WindowRef window : desktop.VisibleTopWindows(id)) desktop.AskToClose(window);
        }
        if (!NoProcessNamed(ProductExe(), 10000)) return "the product did not end when its window was closed";
        if (MarkerHeld(ProductMarker())) return "the marker is still there";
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
    int32_t pictureWidth = 0;
    int32_t pictureHeight = 0;
    std::string installerExe;
    std::vector<ProcessRef> installersBefore;
    bool productWillStart = false;
    bool productIsNoProgram = false;
    std::string installedProgram;
    std::unique_ptr<InstallerWatch> watch;  // the first start's installer
    const std::string none;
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
