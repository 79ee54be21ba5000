#pragma once
// What the launcher would decide on this machine: its own decisions run
// against what it would look at here (the other launcher's marker and
// window, the registry value, the product's marker, the disc's files),
// looking only (launcher_run.h), with what the disc check found for what
// cannot be run: whether the installer would start. It starts nothing and
// creates nothing: markers are probed, never created.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "launcher/authoring/check/disc_check.h"
#include "launcher/core/launcher_services.h"
#include "platform/files/code_page.h"
#include "platform/processes/instance_markers.h"
#include "platform/system/registry.h"
#include "platform/processes/window_search.h"

enum class TargetOutcome {
    BringsOtherForward,   // another launcher runs: this one ends
    EndsSilently,         // the product runs, or the launcher's folder is too long to start anything
    RefusesParameters,    // "Bad or missing parameter file"
    StartsInstaller,      // not installed
    InstallerNotFound,    // not installed, and the installer cannot be started
    ShowsSplash,          // installed
    PictureNotFound,      // installed, and the picture does not load
};
constexpr TargetOutcome allTargetOutcomes[] = {
    TargetOutcome::BringsOtherForward, TargetOutcome::EndsSilently,  TargetOutcome::RefusesParameters,
    TargetOutcome::StartsInstaller,    TargetOutcome::InstallerNotFound, TargetOutcome::ShowsSplash,
    TargetOutcome::PictureNotFound,
};

struct TargetDecision {
    TargetOutcome outcome = TargetOutcome::RefusesParameters;
    RegistryStatus registry = RegistryStatus::KeyAbsent;
    std::string installedPath;   // when found
    size_t valueBytes = 0;       // the data's length when found
    std::string productMarker;   // the name the running test uses
    MarkerProbe productProbe = MarkerProbe::Absent;
    MarkerProbe launcherProbe = MarkerProbe::Absent;
    bool launcherWindow = false;
    bool installedProgramExists = false;
    std::string installedProgram;  // the file the system starts for the path, when found
    bool installedProgramStarts = false;  // found, and a program the start call starts
    bool pictureFitsScreen = true;
    std::vector<std::string> why;  // one sentence a step, in the launcher's order
};

struct TargetServices {
    UserRegistry& registry;
    InstanceMarkers& markers;
    WindowSearch& windows;
    const CodePage& codePage;
    // True when the path names an existing file.
    std::function<bool(const std::string&)> isFile;
    // This machine's screen and what its system allows a window; none when
    // not known.
    std::optional<WindowScreen> screen = std::nullopt;
    // True when the path names an existing folder; when not given, every
    // folder is taken to exist.
    std::function<bool(const std::string&)> isFolder = {};
    // Opens the installed program to see whether the start call can start
    // it; when not given, a program found is taken to start.
    FileOpener* files = nullptr;
};

// Runs the launcher's own start-up and splash decisions against this
// machine, looking only (launcher_run.h), and says why, step by step.
TargetDecision DecideOnTarget(const DiscSetting& setting, const DiscReport& disc, TargetServices& services);
// The outcome's name in the check's reports, and back; none for a name no
// outcome has.
const char* OutcomeName(TargetOutcome outcome);
std::optional<TargetOutcome> OutcomeNamed(const std::string& name);
