#pragma once
// The launcher's start-up: its own marker against a second copy, the
// installed product's registry value and marker, the installer's command
// line, and the branches of the splash dialog's initialisation.

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "launcher/core/launch_parameters.h"
#include "launcher/core/launcher_services.h"
#include "launcher/core/splash_image.h"

// The installed program's path: the value's data up to its first NUL, or all
// of it when it has none. Nothing when the key or value is missing, the data
// does not fit 256 bytes or the read failed.
std::optional<std::string> QueryInstalledPath(UserRegistry& registry, const std::string& keyPath,
                                              const std::string& valueName);

// The file name without folder (after the last backslash or forward slash,
// both of which the system takes as separators) and extension (from the
// first dot on); may be empty.
std::string InstalledBaseName(std::string_view path, const CodePage& codePage);

// The file the system starts for a program named `path`: ".exe" added when
// the file name has no extension (no dot after its last backslash or
// forward slash).
std::string ProgramFileName(std::string_view path, const CodePage& codePage);

// The path up to, not including, its last backslash or forward slash;
// empty without one.
std::string ProgramFolder(std::string_view path, const CodePage& codePage);

// The installed program's path as a command line: quoted, so that a space in
// it cannot make the system start a shorter path's program; left as it is
// when empty or already beginning with a quote.
std::string ProductCommandLine(const std::string& path);

// The launcher's own program file; nothing when the system gave no path or
// cut it at the buffer's size.
std::optional<std::string> OwnProgramPath(ProcessControl& process);

// The launcher's folder (with its backslash) followed by the installer line.
// Without a space in either, exactly that. Otherwise the program part is
// quoted so nothing outside the folder can start: the program is the first
// prefix of the line, ending at a space or at the line's end, that names an
// existing file in the folder (".exe" added to a name without extension,
// as the system does); when none does, the line up to its first space. The
// rest of the line follows unchanged. Nothing when the own path is missing.
std::optional<std::string> BuildInstallerCommand(ProcessControl& process, const std::string& installerPath,
                                                 const CodePage& codePage);

// Reads the parameter head into registryKey and valueName and tests the
// installed product's marker (created and closed at once). A bad head shows
// the message and ends the process; should that return (only a fake does),
// the answer is true, so nothing more runs.
bool IsInstalledProgramRunning(LauncherServices& services, std::string& registryKey, std::string& valueName);

enum class StartupStep {
    RunSplash,
    End,
};

// The start routine before the dialog: the own marker goes to ownMarker,
// where the caller keeps it until it returns. A second launcher brings the
// first one's window forward; a running product ends the launcher silently.
StartupStep StartUp(LauncherServices& services, std::unique_ptr<InstanceMarker>& ownMarker, std::string& registryKey,
                    std::string& valueName);

enum class SplashInit {
    Show,
    Ended,  // the process was ended (ExitProcess)
};

// The dialog's initialisation after its icons are set: reads all parameters,
// then either sizes the window to the loaded picture at the screen's top-left
// corner, or starts the installer, or shows why not, and ends the process.
// A picture whose window would have no client area is taken as not loaded.
SplashInit InitializeSplash(LauncherServices& services, SplashWindow& window, LaunchParameters& params,
                            SplashImage& image);
