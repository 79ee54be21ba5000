#include "launcher/core/splash_actions.h"

#include <optional>
#include <string>

#include "launcher/core/program_start.h"
#include "launcher/core/startup.h"

namespace {

// Nothing when the query failed or the path does not fit with its NUL.
std::string RememberedDirectory(ProcessControl& process) {
    const LengthAnswer answer = process.CurrentDirectory();
    if (answer.length == 0 || answer.length >= currentDirectoryBufferSize) return {};
    return answer.text.substr(0, answer.length);
}

// The installer region's action, also the fallback after the product.
enum class InstallerStart {
    NoCommand,  // nothing done
    Ended,      // started, or the message shown: the dialog ends
    Declined,   // the consent prompt declined: the splash is back
};

InstallerStart StartInstaller(LauncherServices& services, SplashWindow& window, const LaunchParameters& params) {
    const std::optional<std::string> command =
        BuildInstallerCommand(services.process, params.installerPath, services.codePage);
    if (!command) return InstallerStart::NoCommand;
    switch (StartCommandLine(services, *command)) {
    case StartOutcome::Started: break;
    case StartOutcome::Declined:
        // The user chose not to: the splash stays (or comes back) to choose again.
        window.Show();
        return InstallerStart::Declined;
    case StartOutcome::NotStarted: services.showMessage(installerFailedText); break;
    }
    window.Close();
    return InstallerStart::Ended;
}

}  // namespace

HotRegion HitTest(const LaunchParameters& params, int32_t x, int32_t y) {
    if (params.launchRect.Contains(x, y)) return HotRegion::Launch;
    if (params.exitRect.Contains(x, y)) return HotRegion::Exit;
    if (params.installRect.Contains(x, y)) return HotRegion::Install;
    return HotRegion::None;
}

bool RunInstalledProgram(LauncherServices& services, SplashWindow& window, const LaunchParameters& params) {
    ProcessControl& process = services.process;
    window.Hide();
    const std::string path = QueryInstalledPath(services.registry, params.registryKey, params.valueName).value_or("");
    const std::string remembered = RememberedDirectory(process);
    // The product inherits the current directory: its own folder.
    const std::string folder = ProgramFolder(path, services.codePage);
    if (!folder.empty()) process.ChangeDirectory(folder);
    switch (StartCommandLine(services, ProductCommandLine(path))) {
    case StartOutcome::Started: window.Close(); return false;
    case StartOutcome::Declined:
        // The user chose not to: the splash comes back, as it was.
        if (!remembered.empty()) process.ChangeDirectory(remembered);
        window.Show();
        return true;
    case StartOutcome::NotStarted: break;
    }
    if (!remembered.empty()) process.ChangeDirectory(remembered);
    // Hidden, the product not started and no installer to fall back on (the
    // launcher's own path is unknown): the window comes back, so the launcher
    // is never left running unseen and the user can still leave by it.
    switch (StartInstaller(services, window, params)) {
    case InstallerStart::NoCommand: window.Show(); return false;
    case InstallerStart::Ended: return false;
    case InstallerStart::Declined: return true;
    }
    return false;
}

bool RunInstaller(LauncherServices& services, SplashWindow& window, const LaunchParameters& params) {
    return StartInstaller(services, window, params) != InstallerStart::NoCommand;
}

void PressAt(LauncherServices& services, SplashWindow& window, const LaunchParameters& params, int32_t x,
             int32_t y) {
    switch (HitTest(params, x, y)) {
    case HotRegion::Launch: RunInstalledProgram(services, window, params); break;
    case HotRegion::Exit: window.Close(); break;
    case HotRegion::Install: RunInstaller(services, window, params); break;
    case HotRegion::None: break;
    }
}
