#include "launcher/ui/launcher_app.h"

#include "launcher/core/startup.h"
#include "launcher/ui/launcher_dialog.h"
#include "platform/dialogs/message_box.h"

namespace {
// Built before WinMain runs.
LauncherApp application;

void ShowLauncherMessage(const std::string& text) { ShowTopmostWarning(launcherCaption, text); }
}  // namespace

LauncherApp::LauncherApp()
    : services{files, registry, markers, process, windows, SystemCodePage(), ShowLauncherMessage, &shellStart} {}

bool LauncherApp::InitInstance() {
    // Command-line arguments are ignored.
    if (StartUp(services, ownMarker, registryKey, valueName) == StartupStep::RunSplash) {
        LauncherDialog dialog(services, shellStart);
        SetMainWindow(&dialog);
        dialog.DoModal();
        SetMainWindow(nullptr);
    }
    ownMarker.reset();
    // No message loop follows: the program ends here.
    return false;
}
