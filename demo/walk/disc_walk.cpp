// Walks the demo disc as a user would, from its CD-ROM drive:
//   disc_walk.exe [DRIVE]        (D: when not given)
// Each step is printed with what it saw; with CDTOOLS_ARTIFACTS set, a
// screenshot of the screen after each step is saved there. With
// CDTOOLS_TAPCHECK naming the authoring check, each start is first foreseen
// by it on this machine. The walk stops
// at the first step that did not happen and the program ends with 1.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "demo/demo_product.h"
#include "launcher/core/launch_parameters.h"
#include "launcher/core/startup.h"
#include "platform/code_page.h"
#include "platform/files.h"
#include "platform/instance_markers.h"
#include "platform/registry.h"
#include "tests/wine/support/files.h"
#include "tests/wine/support/input.h"
#include "tests/wine/support/program.h"

namespace ws = wine_support;

namespace {

// Milliseconds, used both for the launcher to end and for a window to appear, so a slow CD-ROM
// drive or a cold start has time before a step fails.
constexpr DWORD startTimeout = 15000;

// The installed program's path as the launcher reads it; empty when the
// value is not there.
std::string InstalledPath(const LaunchParameters& params) {
    Win32UserRegistry registry;
    return QueryInstalledPath(registry, params.registryKey, params.valueName).value_or("");
}

// An earlier walk's installation goes, so the first start finds the product
// not installed.
void Uninstall(const LaunchParameters& params) {
    // The path is read before the value goes, because that value is the record of where the
    // product lies. From C:\Demo Product\DemoApp.exe the file is deleted first and then C:\Demo
    // Product, since RemoveDirectoryA takes an empty folder only; with other files in it the
    // folder stays.
    const std::string path = InstalledPath(params);
    if (!path.empty()) {
        DeleteFileA(path.c_str());
        RemoveDirectoryA(path.substr(0, path.find_last_of('\\')).c_str());
    }
    HKEY key = nullptr;
    // The value is removed even when no path could be read, and its key is left in place. Nothing
    // is reported from here: Prepare looks for the value again afterwards to learn whether it
    // went.
    if (RegOpenKeyExA(HKEY_USERS, params.registryKey.c_str(), 0, KEY_SET_VALUE, &key) == ERROR_SUCCESS) {
        RegDeleteValueA(key, params.valueName.c_str());
        RegCloseKey(key);
    }
}

// Looked at without creating it, as the authoring check does.
bool MarkerHeld(const char* name) { return Win32InstanceMarkers().Probe(name) == MarkerProbe::Present; }

// The 26 bytes reach just to the end of the height field: width at offset 18, height at 22. A
// shorter file fails the single-item read and counts as no BMP, and width and height then keep
// their old values.
bool ReadPictureSize(const std::string& path, LONG& width, LONG& height) {
    BYTE header[26] = {};
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return false;
    const bool read = std::fread(header, sizeof(header), 1, file) == 1;
    std::fclose(file);
    if (!read || header[0] != 'B' || header[1] != 'M') return false;
    width = *reinterpret_cast<const LONG*>(header + 18);
    height = *reinterpret_cast<const LONG*>(header + 22);
    // A BMP stored from the top row down has a negative height, so -480 becomes 480 to compare
    // with a window's size.
    if (height < 0) height = -height;
    return true;
}

// Goes by name because the launcher, not the walk, starts the installer and the product, so there
// is no Program object to wait on. False means that a process of that name was still there when
// the time ran out.
bool NoProcessNamed(const char* name, DWORD timeoutMs) {
    return ws::WaitUntil([&] { return ws::ProcessIdsNamed(name).empty(); }, timeoutMs);
}

// The steps of the walk and what they hand to one another. Run gives each step to Step as a body
// that answers an empty text or a problem; the first problem sets `failed`, and later bodies are
// then not called. Windows and programs that outlive a step are kept in members, so the order in
// Run matters.
class Walk {
public:
    Walk(std::string drive, std::string checker) : drive(std::move(drive)), checker(std::move(checker)) {
        // Milliseconds to wait after each walked step, for someone watching. Unset, or a text that
        // does not begin with a number, gives 0 and no pause.
        const char* pause = std::getenv("CDTOOLS_WALK_PAUSE_MS");
        pauseMs = pause ? static_cast<DWORD>(std::strtoul(pause, nullptr, 10)) : 0;
    }

    using Action = std::function<std::string()>;

    // Runs the step unless one failed before; `body` answers an empty text
    // when the step happened, else what went wrong. The screenshot (none
    // without a name) shows the screen after `body`; `after` then clears it
    // for the next step.
    void Step(const std::string& shot, const std::string& what, const Action& body, const Action& after = {}) {
        // Counted before the check for an earlier failure, so steps not walked are still listed
        // under their own numbers.
        ++number;
        const std::string title = "step " + std::to_string(number) + ": " + what;
        if (failed) {
            std::printf("%s: not walked\n", title.c_str());
            return;
        }
        std::printf("%s ...\n", title.c_str());
        // Flushed before the body runs, so the title is already out if the body hangs or takes
        // long.
        std::fflush(stdout);
        std::string problem = body();
        ws::Settle(300);
        // The picture is taken after a failed body too, to show what was on the screen instead.
        if (!shot.empty()) {
            const std::string path = ws::SaveScreenshot("disc-" + std::to_string(number) + "-" + shot);
            if (!path.empty()) std::printf("  screenshot: %s\n", path.c_str());
        }
        // Not called after a failed body, so `after` may rely on what the body stored, such as
        // installerBox. Its own problem fails the step just the same.
        if (problem.empty() && after) problem = after();
        if (problem.empty()) {
            std::printf("  ok\n");
        } else {
            failed = true;
            std::printf("  FAILED: %s\n  windows on the screen:\n%s", problem.c_str(), ws::DescribeTopWindows().c_str());
        }
        std::fflush(stdout);
        if (pauseMs) Sleep(pauseMs);
    }

    bool Failed() const { return failed; }
    const LaunchParameters& Parameters() const { return params; }

    // Each step starts from the state the one before it left. The splash opened in step 3 is
    // clicked in step 4, and the product started there must still run in step 5 and be closed in
    // step 6, because the installer of step 7 cannot replace the file of a running program.
    void Run() {
        Step("", "the disc is in " + drive + ", a CD-ROM drive, with its parameter file", [&] { return Prepare(); });
        Step("installer", "the first start (not installed) runs the demo installer", [&] { return FirstStart(); },
             [&] { return DismissInstaller(); });
        Step("splash", "the next start shows the splash picture", [&] { return ShowSplash(); });
        // The rectangle is read when the body runs, not when Run begins; by then Prepare has
        // filled params from the disc.
        Step("product", "a click on the start region runs the demo product",
             [&] { return ClickRegion(params.launchRect); });
        Step("running", "a start while the product runs ends silently", [&] { return StartWhileRunning(); });
        Step("closed", "closing the product drops its marker", [&] { return CloseProduct(); });
        Step("reinstall", "the install region runs the demo installer again", [&] { return Reinstall(); },
             [&] { return DismissInstaller(); });
        Step("exit", "the exit region closes the launcher", [&] { return ExitRegion(); });
        Step("inspector", "the inspector opens from the disc", [&] { return OpenInspector(); },
             [&] { return CloseInspector(); });
    }

private:
    std::string Launcher() const { return drive + "Tapstart.exe"; }

    // The authoring check, run on this machine, must foresee what the
    // launcher is about to do. Without a checker there is nothing to ask.
    std::string Foresees(const std::string& outcome) {
        if (checker.empty()) return {};
        const ws::CapturedRun run = ws::RunCapturingOutput(checker, "--json " + drive);
        if (!run.ended) return "the authoring check did not end";
        const std::string& report = run.standardOutput;
        // Searched for as plain text, so a blank after the colon would not match. In
        // {"outcome":"shows-splash"} the key is found at 1 and is 11 characters long, so the
        // answer begins at 12 and runs to the quote at 24.
        const std::string key = "\"outcome\":\"";
        const size_t at = report.find(key);
        if (at == std::string::npos) return "the authoring check gave no outcome for this machine";
        const size_t begin = at + key.size();
        const std::string said = report.substr(begin, report.find('"', begin) - begin);
        std::printf("  the authoring check foresees: %s\n", said.c_str());
        if (said != outcome) return "the authoring check foresaw " + said + ", not " + outcome;
        return {};
    }

    std::string Prepare() {
        if (GetDriveTypeA(drive.c_str()) != DRIVE_CDROM) return drive + " is not a CD-ROM drive";
        // The parameter file is read without naming a folder, so the disc has to be the current
        // directory first. The launcher and the installer are later given or set their own.
        if (!SetCurrentDirectoryA(drive.c_str())) return "cannot change to " + drive;
        Win32FileOpener files;
        if (!ReadLaunchParameters(files, SystemCodePage(), params)) return "tapstart.txt on the disc is not usable";
        if (!ReadPictureSize(drive + params.splashFile, pictureWidth, pictureHeight)) {
            return "the splash picture " + params.splashFile + " is not a BMP file";
        }
        Uninstall(params);
        // Uninstall does not say whether it succeeded. A value that is still there, for want of
        // rights perhaps, would make the launcher show the splash picture where step 2 expects the
        // installer.
        if (!InstalledPath(params).empty()) return "an earlier installation's registry value could not be removed";
        return {};
    }

    // The demo installer's box once the launcher that started it has ended.
    std::string InstallerRan(ws::Program& launcher) {
        if (!launcher.WaitForExit(startTimeout)) return "the launcher did not end after starting the installer";
        HWND box = ws::WaitForAnyWindow("Demo Setup", startTimeout);
        if (!box || !ws::IsMessageBox(box)) return "no message box of the demo installer";
        const std::string text = ws::MessageBoxText(box);
        // These words stand in the installer's success message alone; its warnings are worded
        // differently, and their text is passed on as the problem.
        if (text.find("The demo installer ran") == std::string::npos) return "the demo installer said: " + text;
        // The message is not taken at its word: the registry value is read back and the file it
        // names must exist.
        const std::string installed = InstalledPath(params);
        if (installed.empty()) return "the installer wrote no registry value";
        if (!ws::Exists(installed)) return "the installed program " + installed + " is not there";
        std::printf("  installed: %s\n", installed.c_str());
        // Stored last, once all checks have passed, for DismissInstaller to close after the
        // screenshot.
        installerBox = box;
        return {};
    }

    std::string DismissInstaller() {
        ws::BringToFront(installerBox);
        // Return presses OK, the box's one button. Waiting for the process to end keeps the
        // installer from overlapping the next step.
        ws::PressKey(VK_RETURN);
        if (!NoProcessNamed("setup.exe", 10000)) return "the demo installer did not end after OK";
        return {};
    }

    std::string FirstStart() {
        if (!InstalledPath(params).empty()) return "the product counts as installed already";
        if (const std::string problem = Foresees("starts-installer"); !problem.empty()) return problem;
        ws::Program launcher(Launcher(), drive);
        if (!launcher.Started()) return "cannot start " + Launcher();
        return InstallerRan(launcher);
    }

    // Starts the launcher and waits for its splash window at the screen's
    // top-left corner, sized to the picture.
    std::string OpenSplash() {
        // Held in a member because the launcher has to outlive this call: ClickRegion, Reinstall
        // and ExitRegion click in its window and then wait for it to end.
        splashLauncher.reset(new ws::Program(Launcher(), drive));
        if (!splashLauncher->Started()) return "cannot start " + Launcher();
        splash = splashLauncher->WaitForWindow("TapStart", startTimeout);
        if (!splash) return "no window titled \"TapStart\"";
        RECT rect{};
        GetWindowRect(splash, &rect);
        // With the corner at 0, 0 the right and bottom edges equal the width and height, so a 640
        // by 480 picture needs exactly (0, 0, 640, 480). A border or title bar would fail here,
        // and clicks on the regions count on the picture filling the window.
        if (rect.left != 0 || rect.top != 0 || rect.right != pictureWidth || rect.bottom != pictureHeight) {
            return "the splash window is at (" + std::to_string(rect.left) + ", " + std::to_string(rect.top) + ", " +
                   std::to_string(rect.right) + ", " + std::to_string(rect.bottom) + "), not over the picture";
        }
        ws::Settle(500);
        return {};
    }

    // A click at the middle of a region of the splash window.
    void ClickIn(const HotRect& region) {
        // Regions are in the splash window's client coordinates, while the click needs screen
        // ones. A region from 100 to 200 across is clicked at 150, well away from edges where
        // rounding could matter.
        POINT point{(region.left + region.right) / 2, (region.top + region.bottom) / 2};
        ClientToScreen(splash, &point);
        ws::BringToFront(splash);
        ws::ClickAt(point);
    }

    std::string ShowSplash() {
        if (const std::string problem = Foresees("shows-splash"); !problem.empty()) return problem;
        return OpenSplash();
    }

    std::string ClickRegion(const HotRect& region) {
        ClickIn(region);
        if (!splashLauncher->WaitForExit(startTimeout)) return "the launcher did not end after the click";
        product = ws::WaitForAnyWindow("Demo Product", startTimeout);
        if (!product) return "no window of the demo product";
        // The product makes its marker before it shows its window, so this normally holds at once.
        // The next step depends on it, as the marker is how the launcher sees that the product
        // runs.
        if (!ws::WaitUntil([] { return MarkerHeld(demoProductMarker); }, 5000)) {
            return std::string("the product holds no marker \"") + demoProductMarker + "\"";
        }
        ws::Settle(500);
        return {};
    }

    std::string StartWhileRunning() {
        if (const std::string problem = Foresees("ends-silently"); !problem.empty()) return problem;
        ws::Program launcher(Launcher(), drive);
        if (!launcher.Started()) return "cannot start " + Launcher();
        std::string shown;
        // Titles are gathered at each poll while the launcher still runs, since a window that came
        // and went could not be found after its end. The last title seen is the one reported.
        const bool ended = ws::WaitUntil(
            [&] {
                for (HWND window : launcher.TopWindows()) shown = ws::WindowText(window);
                return !launcher.Running();
            },
            startTimeout);
        if (!ended) return "the launcher still runs";
        if (!shown.empty()) return "the launcher showed \"" + shown + "\"";
        if (launcher.ExitCode() != 0) return "the launcher ended with " + std::to_string(launcher.ExitCode());
        // A pass costs the full half second, because absence is known only once the wait has run
        // out.
        if (ws::WaitForAnyWindow("TapStart", 500)) return "a splash window is on the screen";
        if (!IsWindow(product) || !MarkerHeld(demoProductMarker)) return "the demo product is gone";
        return {};
    }

    std::string CloseProduct() {
        ws::BringToFront(product);
        ws::Click(GetDlgItem(product, IDCANCEL));
        // The process must be gone before the marker is tested: the product holds the marker's
        // handle until then, and Windows drops the name with the last handle.
        if (!NoProcessNamed(demoProductFile, 10000)) return "the demo product did not end on Close";
        if (MarkerHeld(demoProductMarker)) return "the marker is still there";
        return {};
    }

    std::string Reinstall() {
        if (const std::string problem = OpenSplash(); !problem.empty()) return problem;
        ClickIn(params.installRect);
        // The same checks as for the first start, but here the launcher is the one that showed the
        // splash, and the product's file is already in place and gets overwritten.
        return InstallerRan(*splashLauncher);
    }

    std::string ExitRegion() {
        if (const std::string problem = OpenSplash(); !problem.empty()) return problem;
        ClickIn(params.exitRect);
        if (!splashLauncher->WaitForExit(startTimeout)) return "the launcher did not end";
        // The product is installed at this point, so a click taken for the start region would
        // really open it. A pass takes both waits in full, 1.5 seconds together.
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
        // Posted rather than sent, so a window that does not answer cannot block the walk; the
        // wait below then reports it.
        PostMessageA(inspectorWindow, WM_CLOSE, 0, 0);
        if (!inspector->WaitForExit(10000)) return "the inspector did not close";
        return {};
    }

    // Ends with a backslash, added in main, so file names are appended to it directly.
    const std::string drive;
    const std::string checker;
    DWORD pauseMs = 0;
    int number = 0;
    bool failed = false;
    LaunchParameters params;
    // Read from the BMP by Prepare, with the height made positive; OpenSplash compares the window
    // with them.
    LONG pictureWidth = 0;
    LONG pictureHeight = 0;
    std::unique_ptr<ws::Program> splashLauncher;
    // Belongs to the launcher in splashLauncher and is replaced by each OpenSplash.
    HWND splash = nullptr;
    HWND product = nullptr;
    HWND installerBox = nullptr;
    std::unique_ptr<ws::Program> inspector;
    HWND inspectorWindow = nullptr;
};

}  // namespace

int main(int argc, char** argv) {
    std::string drive = argc > 1 ? argv[1] : "D:";
    // GetDriveTypeA wants the root with its backslash, and the walk joins file names straight onto
    // the drive: "D:" becomes "D:\".
    if (drive.back() != '\\') drive += '\\';
    bool failed = false;
    LaunchParameters params;
    {
        // Whatever a failed walk leaves running goes with it.
        ws::SpawnedProcesses launchers("Tapstart.exe");
        ws::SpawnedProcesses installers("setup.exe");
        ws::SpawnedProcesses products(demoProductFile);
        // An empty checker path switches the forecasts off, and the walk goes on without them.
        Walk walk(drive, ws::WindowsPathFromEnv("CDTOOLS_TAPCHECK"));
        walk.Run();
        failed = walk.Failed();
        // Copied out because the walk ends with this block. The block closes before the uninstall
        // below, since a product still running would keep its file from being deleted.
        params = walk.Parameters();
    }
    // Then the machine is left as the walk found it: the product not installed.
    if (!params.registryKey.empty()) Uninstall(params);
    std::printf(failed ? "the walk through the demo disc FAILED\n" : "the walk through the demo disc is complete\n");
    return failed ? 1 : 0;
}
