#pragma once
// The launcher's application object: owns the platform adapters, refuses a
// second copy, stays silent while the installed product runs, and otherwise
// runs the splash dialog.

#include <memory>
#include <string>

#include "launcher/core/launcher_services.h"
#include "platform/app/application.h"

class LauncherApp final : public Application {
public:
    LauncherApp();
    bool InitInstance() override;

private:
    Win32FileOpener files;
    Win32UserRegistry registry;
    Win32InstanceMarkers markers;
    Win32ProcessControl process;
    Win32WindowSearch windows;
    Win32ShellStart shellStart;
    LauncherServices services;

    std::string registryKey;
    std::string valueName;
    // From the first step of start-up until InitInstance returns.
    std::unique_ptr<InstanceMarker> ownMarker;
};
