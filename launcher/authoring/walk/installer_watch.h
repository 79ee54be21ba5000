#pragma once
// The walk's watch over the installer the first start led to: it waits for
// the registry value the disc's parameter file names, pressing nothing
// unless told to press each page's default button; it tells the
// installer's own programs (on the disc, the system's, or unpacked into the
// temporary folder) from programs of its own it started (the product, from
// a finish page), whose windows are no installer pages; it says what the
// installer wrote below HKEY_USERS (the values before its start and after,
// compared) and, when the named value never came, the written value nearest
// to it; and it says when the installer is still running as the walk goes on.

#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "launcher/authoring/walk/disc_walk.h"
#include "launcher/authoring/walk/walk_desktop.h"
#include "launcher/authoring/walk/walk_verdict.h"

class InstallerWatch {
public:
    // `key` and `valueName`: lines 1 and 2 of the parameter file. The
    // registry is looked at once here, before anything of the disc runs.
    InstallerWatch(WalkDesktop& desktop, const WalkOptions& options, std::string key, std::string valueName);
    ~InstallerWatch();
    InstallerWatch(const InstallerWatch&) = delete;
    InstallerWatch& operator=(const InstallerWatch&) = delete;

    // Watches what a start of the launcher led to (`group`), as the step
    // numbered `step`; empty when it went as foreseen, else what went wrong.
    std::string Watch(const WalkProgram& group, int step);
    // Why the walk ends there although each step went as foreseen, when it does.
    const std::optional<std::pair<WalkStop, std::string>>& Stopped() const;

    // The installed program's executable name and marker, once the value is there.
    const std::string& ProductExe() const;
    const std::string& ProductMarker() const;

    // Once the installer's own box was answered: an installer that has not
    // ended is said to be so, and what of it was open kept for the verdict.
    void NoteLeftRunning();
    const std::string& LeftRunning() const;

    // Programs of its own the installer started (the product) are closed as
    // their user would close them before the next start; what went wrong.
    std::string CloseWhatItStarted();

private:
    class Watching;
    std::unique_ptr<Watching> watching;
};
