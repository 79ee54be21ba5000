/*
 * Waits with a limit, reports saved screenshots and cuts paths down to executable names, all
 * through the WalkDesktop passed in and with no state of its own.
 */
#include "launcher/authoring/walk/walk_desktop.h"

#include "launcher/core/startup.h"

bool WaitUntil(WalkDesktop& desktop, const std::function<bool()>& done, unsigned long timeoutMs) {
    const unsigned long start = desktop.Now();
    for (;;) {
        if (done()) return true;
        // Checked after the condition, so a limit of 0 still gives one try; the unsigned
        // difference stays right when unsigned long wraps.
        if (desktop.Now() - start >= timeoutMs) return false;
        desktop.Sleep(50);
    }
}

void SayScreenshot(WalkDesktop& desktop, const std::string& name) {
    const std::string path = desktop.SaveScreenshot(name);
    if (!path.empty()) desktop.Say("  screenshot: " + path + "\n");
}

std::string ExeNameOf(WalkDesktop& desktop, const std::string& path) {
    const std::string file = ProgramFileName(path, desktop.SystemCodes());
    const size_t slash = file.find_last_of('\\');
    return slash == std::string::npos ? file : file.substr(slash + 1);
}

bool NoProcessNamed(WalkDesktop& desktop, const std::string& name, unsigned long timeoutMs) {
    return WaitUntil(desktop, [&] { return desktop.ProcessesNamed(name).empty(); }, timeoutMs);
}
