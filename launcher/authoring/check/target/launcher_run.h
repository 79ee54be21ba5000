#pragma once
// The launcher's own decisions run on the machine the disc is meant for:
// its start-up (StartUp), its dialog's initialisation (InitializeSplash) and,
// once the splash would show, its Enter key (RunInstalledProgram), through
// services that only look. Markers are probed and never created, no window
// is brought forward, nothing is shown, the process does not end, and no
// program is started: whether one would start is foreseen by the caller, as
// the system's start call would answer. What the launcher looked at and did
// is kept, in its order.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "launcher/authoring/check/disc_check.h"
#include "launcher/authoring/check/target/target_decision.h"
#include "launcher/core/startup.h"
#include "platform/processes/instance_markers.h"
#include "platform/system/registry.h"

struct LauncherRun {
    // What it looked at, as this machine answered.
    MarkerProbe launcherProbe = MarkerProbe::Absent;
    bool launcherWindow = false;                // a window of the running launcher's title was found
    std::optional<RegistryValue> value;         // the installed product's value, as first read
    std::optional<std::string> productMarker;   // the name the running test looked for, once it got there
    MarkerProbe productProbe = MarkerProbe::Absent;

    // What it did.
    StartupStep startup = StartupStep::End;
    bool broughtForward = false;       // it left the screen to the launcher already running
    std::vector<std::string> startupMessages;
    std::optional<SplashInit> splash;  // when it got to its dialog
    std::vector<std::string> splashMessages;
    std::vector<std::string> started;  // what the dialog's initialisation started, as foreseen
    bool placed = false;               // the window sized to the picture: the splash shows
    // The Enter key on the splash: whether the product starts (else the
    // launcher falls back to the installer), and the folders it makes
    // current, the product's first.
    bool enterStartsProduct = false;
    std::vector<std::string> enterDirectories;
};

// `foresee` answers a start as WinExec would: above 31 when it starts.
LauncherRun RunLauncher(const DiscSetting& setting, TargetServices& target,
                        const std::function<unsigned(const std::string&)>& foresee);
