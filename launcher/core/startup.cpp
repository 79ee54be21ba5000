/*
 * Decides what a launch leads to: ending at once, showing the splash, or starting the installer
 * with no splash. StartUp first claims the launcher's own marker, then tests a second marker named
 * after the installed program, whose path comes from the registry. InitializeSplash reads the full
 * parameters and branches on whether that registry value exists. The string helpers turn paths
 * into marker names, file names, folders and command lines, and search them with the code page in
 * hand because the paths are byte strings.
 */
#include "launcher/core/startup.h"

#include <utility>
#include <vector>

#include "launcher/core/program_start.h"
#include "launcher/core/splash_placement.h"

namespace {

constexpr size_t npos = std::string_view::npos;

// Where the path's last folder ends: the system takes '/' for a separator as
// it takes '\\', so a path written with forward slashes has its folder too.
size_t LastSeparator(std::string_view path, const CodePage& codePage) {
    const size_t backslash = FindLastCharacter(path, '\\', codePage);
    const size_t slash = FindLastCharacter(path, '/', codePage);
    // npos is the largest size_t, so both misses are sorted out before the positions are compared;
    // a plain maximum would prefer "not found" to a real separator.
    if (backslash == npos) return slash;
    if (slash == npos) return backslash;
    return backslash > slash ? backslash : slash;
}

// The name is tested as ProgramFileName completes it, so "setup" matches a file setup.exe.
bool NamesProgramFile(ProcessControl& process, const std::string& path, const CodePage& codePage) {
    return process.IsFile(ProgramFileName(path, codePage));
}

// Where the installer line's program name ends.
size_t ProgramNameEnd(ProcessControl& process, const std::string& folder, const std::string& line,
                      const CodePage& codePage) {
    // Candidate ends are each space and the full length, shortest first, and the first that names
    // a file wins. For "my setup.exe /s" they are 2, 12 and 15; unless my.exe exists, "my
    // setup.exe" is found at 12.
    std::vector<size_t> ends;
    for (size_t at = FindCharacter(line, ' ', 0, codePage); at != npos;
         at = FindCharacter(line, ' ', at + 1, codePage)) {
        ends.push_back(at);
    }
    ends.push_back(line.size());
    for (size_t end : ends) {
        if (NamesProgramFile(process, folder + line.substr(0, end), codePage)) return end;
    }
    // With no file found the name ends at the first space, or at the line's end when it has none;
    // the push of line.size() keeps the list from being empty.
    return ends.front();
}

}  // namespace

std::optional<std::string> QueryInstalledPath(UserRegistry& registry, const std::string& keyPath,
                                              const std::string& valueName) {
    RegistryValue value = registry.ReadValue(keyPath, valueName);
    if (value.status != RegistryStatus::Found) return std::nullopt;
    // Registry data can include its terminating zero, so the text is cut at the first one. A value
    // that is found but empty still returns a string, not nullopt.
    const size_t nul = value.bytes.find('\0');
    if (nul != std::string::npos) value.bytes.resize(nul);
    return std::move(value.bytes);
}

std::string InstalledBaseName(std::string_view path, const CodePage& codePage) {
    const size_t slash = LastSeparator(path, codePage);
    std::string_view name = slash == npos ? path : path.substr(slash + 1);
    // The first dot ends the name, unlike in ProgramFileName: "C:\Apps\tool.v2.exe" gives "tool".
    const size_t dot = FindCharacter(name, '.', 0, codePage);
    if (dot != npos) name = name.substr(0, dot);
    return std::string(name);
}

std::string ProgramFileName(std::string_view path, const CodePage& codePage) {
    const size_t slash = LastSeparator(path, codePage);
    const size_t dot = FindLastCharacter(path, '.', codePage);
    // A dot in a folder name is no extension: in "C:\app.v2\run" the dot is at 6 and the separator
    // at 9, so ".exe" is added.
    const bool hasExtension = dot != npos && (slash == npos || dot > slash);
    return hasExtension ? std::string(path) : std::string(path) + ".exe";
}

std::string ProgramFolder(std::string_view path, const CodePage& codePage) {
    const size_t slash = LastSeparator(path, codePage);
    return slash == npos ? std::string() : std::string(path.substr(0, slash));
}

std::string ProductCommandLine(const std::string& path) {
    // A path that already starts with a quote is passed through, since a second pair would break
    // it.
    if (path.empty() || path.front() == '"') return path;
    return '"' + path + '"';
}

std::optional<std::string> OwnProgramPath(ProcessControl& process) {
    const LengthAnswer answer = process.ModulePath();
    // A path that filled the buffer was cut and would name another file.
    if (answer.length == 0 || answer.length >= modulePathBufferSize) return std::nullopt;
    return answer.text.substr(0, answer.length);
}

std::optional<std::string> BuildInstallerCommand(ProcessControl& process, const std::string& installerPath,
                                                 const CodePage& codePage) {
    const std::optional<std::string> own = OwnProgramPath(process);
    if (!own) return std::nullopt;
    const size_t slash = FindLastCharacter(*own, '\\', codePage);
    const std::string folder = slash == npos ? *own : own->substr(0, slash + 1);
    if (FindCharacter(folder, ' ', 0, codePage) == npos && FindCharacter(installerPath, ' ', 0, codePage) == npos) {
        return folder + installerPath;
    }
    const size_t end = ProgramNameEnd(process, folder, installerPath, codePage);
    // Only the program name goes inside the quotes; arguments follow with their leading space.
    // Folder "D:\My Disc\" and line "setup.exe /s" give "D:\My Disc\setup.exe" /s.
    return '"' + folder + installerPath.substr(0, end) + '"' + installerPath.substr(end);
}

namespace {

enum class ProductState {
    Running,
    NotRunning,
    Ended,  // the parameter head was bad and the process ended
};

ProductState InstalledProgramState(LauncherServices& services, std::string& registryKey, std::string& valueName) {
    if (!ReadParameterHead(services.files, registryKey, valueName)) {
        services.showMessage(badParameterFileText);
        services.process.ExitProcess(0);
        return ProductState::Ended;
    }
    const std::string name =
        InstalledBaseName(QueryInstalledPath(services.registry, registryKey, valueName).value_or(""),
                          services.codePage);
    // The marker made here, when the product is not running, goes at once.
    const MarkerResult marker = services.markers.Create(name);
    // Only an existing marker counts as running; a failure to create one is treated as not
    // running.
    return marker.status == MarkerStatus::Existed ? ProductState::Running : ProductState::NotRunning;
}

}  // namespace

bool IsInstalledProgramRunning(LauncherServices& services, std::string& registryKey, std::string& valueName) {
    // Ended also gives true, so a caller goes on only when the parameter head was read and the
    // program is not running.
    return InstalledProgramState(services, registryKey, valueName) != ProductState::NotRunning;
}

StartupStep StartUp(LauncherServices& services, std::unique_ptr<InstanceMarker>& ownMarker, std::string& registryKey,
                    std::string& valueName) {
    MarkerResult own = services.markers.Create(launcherMarkerName);
    // Ownership passes to the caller, whose pointer keeps the marker beyond this function.
    ownMarker = std::move(own.marker);
    // A marker that could not be made at all lets this launcher run as the first.
    if (own.status == MarkerStatus::Existed) {
        services.windows.BringToForeground(services.windows.FindTopLevel(runningLauncherTitle));
        ownMarker.reset();
        return StartupStep::End;
    }
    switch (InstalledProgramState(services, registryKey, valueName)) {
    case ProductState::Running: ownMarker.reset(); return StartupStep::End;
    case ProductState::Ended: return StartupStep::End;
    case ProductState::NotRunning: break;
    }
    return StartupStep::RunSplash;
}

SplashInit InitializeSplash(LauncherServices& services, SplashWindow& window, LaunchParameters& params,
                            SplashImage& image) {
    if (!ReadLaunchParameters(services.files, services.codePage, params)) {
        services.showMessage(badParameterFileText);
        services.process.ExitProcess(0);
        return SplashInit::Ended;
    }
    // Only the value's presence matters here; its text is not used.
    if (QueryInstalledPath(services.registry, params.registryKey, params.valueName)) {
        // A picture whose window would show none of it counts as not loaded:
        // that window never paints, so it could not be seen, found or closed.
        if (image.Load(services.files, params.splashFile)) {
            // Placement needs the loaded header, as the image reports width and height 0 without
            // one.
            const SplashPlacement placement = PlaceSplash(window.Screen(), image.Width(), image.Height());
            if (placement.showsPicture) {
                window.Place(placement.x, placement.y, placement.width, placement.height);
                return SplashInit::Show;
            }
        }
        services.showMessage(fileNotFoundText);
        services.process.ExitProcess(0);
        return SplashInit::Ended;
    }
    // Not installed: the installer, and no splash.
    if (const std::optional<std::string> command =
            BuildInstallerCommand(services.process, params.installerPath, services.codePage)) {
        // Declined at the consent prompt: the user chose, and the launcher ends.
        if (StartCommandLine(services, *command) == StartOutcome::NotStarted) services.showMessage(fileNotFoundText);
    }
    // Reached whether the installer started, was declined, failed, or its command could not be
    // built; the last case shows no message.
    services.process.ExitProcess(0);
    return SplashInit::Ended;
}
