#include "tests/wine/support/launcher_disc.h"

#include <gtest/gtest.h>

#include "tests/wine/support/input.h"
#include "tests/wine/support/standin_log.h"

namespace wine_support {

const char badParameterFile[] = "Bad or missing parameter file";
const char fileNotFound[] = "File not found. Please make sure the CD is inserted in the CD-ROM drive.";
const char twoThings[] =
    "The error can be one of two things: \n 1.) Bad or missing install program \n 2.) Bad or missing parameter file";

LauncherDisc::LauncherDisc(const std::string& folder) : files(folder.empty() ? "D:\\" : "D:\\" + folder + "\\") {
    // Wine tells a drive's kind only once its device manager runs, which in
    // a session just begun under emulation is minutes after the first
    // program: asked until it answers, at once where the system is up.
    ready = WaitUntil([] { return GetDriveTypeA("D:\\") == DRIVE_CDROM; }, 10000) &&
            files.Copy(BinDir() + "\\Tapstart.exe", "Tapstart.exe");
}

bool LauncherDisc::Installer(const std::string& name) { return files.Copy(InstallerStandIn(), name); }

std::unique_ptr<Program> LauncherDisc::Start(Program::Wait wait) const {
    return std::make_unique<Program>(files.Path("Tapstart.exe"), files.Root(), "", wait);
}

HWND WaitForSplash(const Program& launcher, DWORD timeoutMs) { return launcher.WaitForWindow("TapStart", timeoutMs); }

Watched WatchUntilExit(Program& program, DWORD timeoutMs) {
    Watched watched;
    // Started suspended, it is watched from its first instruction on: a
    // window it shows for a moment is in the system's record even when this
    // thread did not run meanwhile.
    EXPECT_TRUE(program.Suspended()) << "start the program suspended to watch it from its start";
    WindowEvents events(program.Id());
    EXPECT_TRUE(events.Hooked()) << GetLastError();
    program.Resume();
    watched.ended = events.PumpUntil([&] { return !program.Running(); }, timeoutMs);
    // What it queued before it ended.
    events.Pump();
    for (const WindowEvent& event : events.Shown()) {
        const std::string seen =
            event.gone ? std::string("a window gone at once; ") : event.className + " \"" + event.title + "\"; ";
        if (watched.windows.find(seen) == std::string::npos) watched.windows += seen;
    }
    return watched;
}

BoxLooks LooksOf(HWND box) {
    BoxLooks looks;
    looks.caption = WindowText(box);
    looks.text = MessageBoxText(box);
    for (HWND child = GetWindow(box, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        // The static control's type is a number in the low bits, not a flag: SS_ICON is 3, and a
        // plain bit test would also match SS_BLACKFRAME, which is 7.
        if (ClassOf(child) == "Static" && (GetWindowLongA(child, GWL_STYLE) & SS_TYPEMASK) == SS_ICON) {
            looks.hasIcon = true;
        }
    }
    looks.owner = GetWindow(box, GW_OWNER);
    return looks;
}

bool PressOk(HWND box) {
    BringToFront(box);
    PressKey(VK_RETURN);
    // A box that is hidden but not yet destroyed counts as gone too.
    return WaitUntil([&] { return !IsWindow(box) || !IsWindowVisible(box); }, 5000);
}

}  // namespace wine_support
