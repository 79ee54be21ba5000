#pragma once
// What the splash window does on a press, Enter and the installer region.

#include <cstdint>

#include "launcher/core/launch_parameters.h"
#include "launcher/core/launcher_services.h"

enum class HotRegion {
    None,
    Launch,
    Exit,
    Install,
};

// The first region, in the order launch, exit, install, that contains the
// point (client coordinates = picture pixels).
HotRegion HitTest(const LaunchParameters& params, int32_t x, int32_t y);

// The launch region and Enter: hides the window, starts the installed
// program in its own folder and ends the dialog; when it does not start,
// starts the installer from the directory the launcher had before. True
// when the user declined Windows' consent prompt and the window is back for
// another choice, so Enter leaves the dialog open too.
bool RunInstalledProgram(LauncherServices& services, SplashWindow& window, const LaunchParameters& params);

// The installer region: starts the installer, tells when it did not start,
// and ends the dialog. False, with nothing done, when the installer's command
// line cannot be built.
bool RunInstaller(LauncherServices& services, SplashWindow& window, const LaunchParameters& params);

// A left-button press at the point: the action of the region hit, if any.
void PressAt(LauncherServices& services, SplashWindow& window, const LaunchParameters& params, int32_t x,
             int32_t y);
