/*
 * Puts the launcher's own start-up, dialog initialisation and Enter handling through wrapped
 * system services, and gathers what the wrappers recorded into one LauncherRun. Questions to the
 * registry, the markers and the window search go on to the real machine, while actions are only
 * noted or foreseen. One set of services serves all three steps, so its records grow from step to
 * step and are copied out in between. The dialog runs only after start-up answers RunSplash, and
 * Enter only after the dialog answers Show.
 */
#include "launcher/authoring/check/target/launcher_run.h"

#include <memory>

#include "launcher/authoring/check/look_only_process.h"
#include "launcher/core/splash_actions.h"
#include "launcher/core/splash_placement.h"

namespace {

// Creating a marker, answered by a look at its name: a marker held there
// already existed, a free name would be made.
class ProbingMarkers : public InstanceMarkers {
public:
    explicit ProbingMarkers(InstanceMarkers& machine) : real(machine) {}

    // Adds one entry to `names` and one to `probes` on each call, so equal indexes belong
    // together; RunLauncher relies on that. A name held by an object of another kind, or a failed
    // probe, falls out of the switch and gives a default MarkerResult.
    MarkerResult Create(const std::string& name) override {
        names.push_back(name);
        // An empty name makes an unnamed object, which never existed.
        MarkerProbe probe = MarkerProbe::Absent;
        if (!name.empty()) probe = real.Probe(name);
        probes.push_back(probe);
        switch (probe) {
        case MarkerProbe::Present: return {MarkerStatus::Existed, std::make_unique<InstanceMarker>()};
        case MarkerProbe::Absent: return {MarkerStatus::Created, std::make_unique<InstanceMarker>()};
        case MarkerProbe::OtherKind:
        case MarkerProbe::Failed: break;
        }
        return {};
    }
    MarkerProbe Probe(const std::string& name) override { return real.Probe(name); }

    std::vector<std::string> names;  // as the launcher asked for them
    std::vector<MarkerProbe> probes;

private:
    InstanceMarkers& real;
};

class RecordingRegistry : public UserRegistry {
public:
    explicit RecordingRegistry(UserRegistry& machine) : real(machine) {}
    RegistryValue ReadValue(const std::string& keyPath, const std::string& valueName) override {
        RegistryValue answer = real.ReadValue(keyPath, valueName);
        // Later reads still reach the machine but do not replace the first answer. `first` stays
        // empty when nothing was read at all, which DecideOnTarget tells apart from a value that
        // is absent.
        if (!first) first = answer;
        return answer;
    }
    std::optional<RegistryValue> first;

private:
    UserRegistry& real;
};

// Finds as the machine finds; brings nothing forward.
class LookOnlyWindows : public WindowSearch {
public:
    explicit LookOnlyWindows(WindowSearch& machine) : real(machine) {}
    std::uintptr_t FindTopLevel(const std::string& title) override {
        const std::uintptr_t window = real.FindTopLevel(title);
        // A later search that finds nothing does not undo an earlier find.
        found = found || window != 0;
        return window;
    }
    void BringToForeground(std::uintptr_t) override { broughtForward = true; }
    bool found = false;
    bool broughtForward = false;

private:
    WindowSearch& real;
};

// The splash window as the check takes it: on this machine's screen (the
// smallest likely one when not known), with the limits of a typical system,
// as the disc's own check measures the picture's window.
class LookOnlySplash : public SplashWindow {
public:
    explicit LookOnlySplash(const std::optional<WindowScreen>& machine) : screen(machine.value_or(smallScreen)) {
        screen.limits = typicalWindowLimits;
    }
    WindowScreen Screen() override { return screen; }
    void Place(int32_t, int32_t, int32_t, int32_t) override { placed = true; }
    void Hide() override {}
    void Show() override {}
    void Close() override {}
    bool placed = false;

private:
    WindowScreen screen;
};

}  // namespace

LauncherRun RunLauncher(const DiscSetting& setting, TargetServices& target,
                        const std::function<unsigned(const std::string&)>& foresee) {
    LauncherRun run;
    ProbingMarkers markers(target.markers);
    RecordingRegistry registry(target.registry);
    LookOnlyWindows windows(target.windows);
    LookOnlyProcess process(setting, foresee);
    std::vector<std::string> messages;
    LauncherServices services{setting.files, registry,        markers,
                              process,       windows,         target.codePage,
                              [&](const std::string& text) { messages.push_back(text); }};

    std::unique_ptr<InstanceMarker> ownMarker;
    std::string registryKey, valueName;
    run.startup = StartUp(services, ownMarker, registryKey, valueName);
    run.startupMessages = std::move(messages);
    // A moved-from vector has no promised contents, so it is cleared before the dialog's messages
    // are collected in it.
    messages.clear();
    if (run.startup == StartupStep::RunSplash) {
        LookOnlySplash window(target.screen);
        LaunchParameters params;
        SplashImage image;
        run.splash = InitializeSplash(services, window, params, image);
        run.splashMessages = std::move(messages);
        // Copied before Enter is tried, so that what Enter starts is not counted as started by the
        // dialog.
        run.started = process.started;
        run.placed = window.placed;
        if (*run.splash == SplashInit::Show) {
            // Marks where Enter's own starts begin. With nothing started by the dialog it is 0,
            // and answers[0] is then the answer to Enter's first start, the product's.
            const size_t before = process.started.size();
            RunInstalledProgram(services, window, params);
            run.enterStartsProduct = process.answers.size() > before && process.answers[before] > lastStartError;
            run.enterDirectories = process.directories;
        }
    }

    run.launcherProbe = markers.probes.empty() ? MarkerProbe::Absent : markers.probes.front();
    run.launcherWindow = windows.found;
    run.broughtForward = windows.broughtForward;
    run.value = registry.first;
    // A second marker name exists only when start-up got as far as the product's running test;
    // otherwise the product fields keep their defaults.
    if (markers.names.size() > 1) {
        run.productMarker = markers.names[1];
        run.productProbe = markers.probes[1];
    }
    return run;
}
