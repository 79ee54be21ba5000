/*
 * Turns one look-only run of the launcher into a single outcome and the sentences that explain it.
 * DecideOnTarget hands RunLauncher a function that foresees program starts, then reads the record
 * in the launcher's order: other launcher, parameter lines, registry value, running product, and
 * last the picture or the installer. A branch that settles the outcome returns at once, so later
 * tests build on the earlier ones having failed, and fields not reached keep their defaults. The
 * outcome names used in reports are translated both ways here too.
 */
#include "launcher/authoring/check/target/target_decision.h"

#include "launcher/authoring/check/program_file.h"
#include "launcher/authoring/check/rooms/path_rules.h"
#include "launcher/authoring/check/target/launcher_run.h"
#include "launcher/core/program_search.h"
#include "launcher/core/splash_placement.h"
#include "launcher/core/startup.h"
#include "platform/files/text_utils.h"

namespace {

// What the system's start call makes of a command line on this machine:
// the program file it starts, and whether it is one it can start.
struct Foreseen {
    std::string program;  // empty: none found
    bool starts = false;
    std::string notProgram;  // why the file found is no program
};

// Finds the file first, then looks inside it. A file found counts as starting until its contents
// speak against it, so with no file opener, or with a file that does not open, `starts` stays
// true. The machine type is compared only for a Windows program and only when the target machine
// is known.
Foreseen ForeseeStart(const std::string& commandLine, TargetServices& services,
                      const std::optional<uint16_t>& machine) {
    Foreseen f;
    f.program = ProgramStartedBy(commandLine, services.codePage, services.isFile).found;
    f.starts = !f.program.empty();
    if (f.starts && services.files) {
        OpenResult opened = services.files->OpenExclusive(f.program);
        if (opened.status == FileStatus::Ok) {
            const ProgramFile program = ReadProgramFile(*opened.file, f.program);
            // The reason is kept beside the verdict because DecideOnTarget quotes it when the
            // installed program is there but does not start.
            if (program.kind == ProgramKind::NotProgram) {
                f.starts = false;
                f.notProgram = program.why;
            } else if (program.kind == ProgramKind::Windows && machine && !StartsOn(program.machine, *machine)) {
                f.starts = false;
                f.notProgram = "it is a program for " + StartsOnlyOn(program.machine) + ", which this Windows does "
                               "not start";
            }
        }
    }
    return f;
}

// The registry's one answer again, for the launcher's own reading of it.
class AnsweredValue : public UserRegistry {
public:
    explicit AnsweredValue(RegistryValue value) : answer(std::move(value)) {}
    RegistryValue ReadValue(const std::string&, const std::string&) override { return answer; }

private:
    RegistryValue answer;
};

// Each text completes the sentence DecideOnTarget builds after the key and value name. The empty
// string after the switch is reached only by a value outside the enumeration.
const char* RegistryWords(RegistryStatus status) {
    switch (status) {
        case RegistryStatus::Found: return "found";
        case RegistryStatus::KeyAbsent: return "the key is not found (or may not be opened)";
        case RegistryStatus::ValueAbsent: return "the key has no such value";
        case RegistryStatus::TooLong: return "the value needs more than 256 bytes, so it is not read at all";
        case RegistryStatus::Failed: return "the value could not be read";
    }
    return "";
}

}  // namespace

// OutcomeNamed compares against these texts, so each outcome needs a name of its own. The switch
// has no default label, which lets a compiler warn when a new outcome is left out.
const char* OutcomeName(TargetOutcome outcome) {
    switch (outcome) {
        case TargetOutcome::BringsOtherForward: return "brings-other-launcher-forward";
        case TargetOutcome::EndsSilently: return "ends-silently";
        case TargetOutcome::RefusesParameters: return "refuses-parameter-file";
        case TargetOutcome::StartsInstaller: return "starts-installer";
        case TargetOutcome::InstallerNotFound: return "installer-not-found";
        case TargetOutcome::ShowsSplash: return "shows-splash";
        case TargetOutcome::PictureNotFound: return "picture-not-found";
    }
    return "";
}

// Goes through allTargetOutcomes, so a new outcome is found by name only once it is in that list
// as well as in OutcomeName. The match is exact, including the case of letters.
std::optional<TargetOutcome> OutcomeNamed(const std::string& name) {
    for (const TargetOutcome outcome : allTargetOutcomes) {
        if (name == OutcomeName(outcome)) return outcome;
    }
    return std::nullopt;
}

// `disc` must be the finished report on the same setting: its installer, parameter names and
// picture are used here as facts and are not worked out again.
TargetDecision DecideOnTarget(const DiscSetting& setting, const DiscReport& disc, TargetServices& services) {
    // Starting programs is the one thing the launcher's run cannot do here:
    // the installer is answered as the disc's own check found it, any other
    // program (the installed product) as the start call finds it here.
    const auto foresee = [&](const std::string& commandLine) -> unsigned {
        // The installer is recognised by its command line, compared as exact text, so the command
        // in the report must be spelt just as the launcher builds it. Any other spelling is looked
        // up as a program on this machine.
        const bool starts = commandLine == disc.installer.command
                                ? disc.installer.program && disc.installer.startable
                                : ForeseeStart(commandLine, services, setting.targetMachine).starts;
        // RunLauncher takes an answer as a start only when it is above lastStartError. With the
        // limit of 31, a start is answered with 33 and a failure with 2.
        return starts ? lastStartError + 2 : 2;
    };
    const LauncherRun run = RunLauncher(setting, services, foresee);

    TargetDecision d;
    auto why = [&](std::string sentence) { d.why.push_back(std::move(sentence)); };
    d.launcherProbe = run.launcherProbe;
    d.launcherWindow = run.launcherWindow;
    // The flag is set by the call to bring a window forward, whatever window was passed, so it is
    // also true when the search found none. launcherWindow then chooses between the two sentences.
    if (run.broughtForward) {
        why(std::string("another launcher is running (the marker ") + launcherMarkerName + " is held)");
        why(d.launcherWindow ? std::string("this one brings its window titled ") + runningLauncherTitle +
                                   " to the front and ends"
                             : std::string("no window titled ") + runningLauncherTitle +
                                   " is open yet, so this one ends without showing anything");
        d.outcome = TargetOutcome::BringsOtherForward;
        return d;
    }
    // Only a remark: the run went on as the first copy, so no outcome is set here.
    if (d.launcherProbe == MarkerProbe::OtherKind) {
        why(std::string("an object of another kind holds the name ") + launcherMarkerName +
            ": the launcher cannot make its marker and runs as the first copy");
    } else {
        why("no other launcher is running");
    }

    // No answer recorded means the launcher never asked the registry. The case of another launcher
    // has already returned, so what is left is that start-up could not get the key and value names
    // from the file.
    if (!run.value) {
        why(std::string("lines 1 and 2 cannot be read at start-up: \"") + badParameterFileText + "\"");
        d.outcome = TargetOutcome::RefusesParameters;
        return d;
    }

    const RegistryValue& value = *run.value;
    d.registry = value.status;
    const bool installed = value.status == RegistryStatus::Found;
    const std::string where = "HKEY_USERS\\" + disc.params.registryKey + " value " + InQuotes(disc.params.valueName);
    Foreseen product;
    if (installed) {
        // Replays the recorded answer, so the path comes from the same reading the run acted on
        // and not from a second look at a registry that may have changed.
        AnsweredValue answered(value);
        d.installedPath = QueryInstalledPath(answered, disc.params.registryKey, disc.params.valueName).value_or("");
        d.valueBytes = value.bytes.size();
        d.productMarker = run.productMarker.value_or("");
        // Started as the launcher starts it: its command line, ".exe" added
        // where the name has none.
        product = ForeseeStart(ProductCommandLine(d.installedPath), services, setting.targetMachine);
        // Found and startable are kept apart: a file that is found but turned down by ForeseeStart
        // gets a different sentence below from one that is missing.
        d.installedProgramExists = !product.program.empty();
        // Named as the file the system opens for it (C:\Run.\prod.exe is C:\Run\prod.exe).
        if (!product.program.empty()) d.installedProgram = FullPath(setting.launcherFolder, product.program, setting.codePage);
        d.installedProgramStarts = product.starts;
        why("the registry value " + where + " is found: " + InQuotes(d.installedPath) + ", " +
            std::to_string(d.valueBytes) + " of " + std::to_string(registryValueBufferSize) + " bytes");
        // A value that exactly fills the buffer is still found and only remarked on. One byte more
        // gives the status TooLong, which counts as not installed and never gets here.
        if (d.valueBytes >= registryValueBufferSize) {
            why("the value fills the whole " + std::to_string(registryValueBufferSize) +
                "-byte buffer: the installer should write a path shorter than that with its NUL, or a longer one "
                "is not found at all");
        }
        if (!d.productMarker.empty()) {
            why("while it runs the product must hold the marker " + InQuotes(d.productMarker) + " (" + markerRule +
                ")");
        }
        if (d.productMarker.empty()) {
            why("the path gives an empty marker name, so the product never counts as running");
        } else {
            d.productProbe = run.productProbe;
            // Start-up also ends for another launcher or unreadable lines, but both have returned
            // above, so End can only mean the running product here.
            if (run.startup == StartupStep::End) {
                why("the product is running (its marker " + InQuotes(d.productMarker) +
                    " is held): the launcher ends silently");
                d.outcome = TargetOutcome::EndsSilently;
                return d;
            }
            why(d.productProbe == MarkerProbe::OtherKind
                    ? "an object of another kind holds the name " + InQuotes(d.productMarker) +
                          ", so the product counts as not running"
                    : "the product is not running (no marker " + InQuotes(d.productMarker) + ")");
        }
    } else {
        why("the registry value " + where + ": " + RegistryWords(value.status) +
            "; the product counts as not installed and not running");
        why(std::string("once installed, the product must hold, while it runs, a marker named as ") + markerRule);
    }

    const std::vector<std::string>& shown = run.splashMessages;
    const bool said = !shown.empty();
    // Tested before the picture and the installer, because their failures show a message too and
    // only the text tells them apart. A file whose first two lines can be read but whose fourth
    // cannot passes start-up and is caught here.
    if (said && shown.front() == badParameterFileText) {
        why(std::string("lines 1 to 4 cannot all be read when the window opens: \"") + badParameterFileText + "\"");
        d.outcome = TargetOutcome::RefusesParameters;
        return d;
    }
    if (installed) {
        // Whether the window was sized decides; the report's `loaded` only chooses which of the
        // two reasons is given.
        if (!run.placed) {
            why(disc.picture.loaded ? std::string("the picture's window would show none of it, which the launcher "
                                                  "takes as a picture that does not load: \"") +
                                          fileNotFoundText + "\""
                                    : std::string("the picture does not load: \"") + fileNotFoundText + "\"");
            d.outcome = TargetOutcome::PictureNotFound;
            return d;
        }
        why("the product is installed: the splash picture is shown");
        const PictureCheck& pic = disc.picture;
        // Leaves the outcome as it is, since the splash is shown even when part of it is off the
        // screen. With no screen known nothing is tested and pictureFitsScreen stays true. The
        // size told is the difference of the edges: left 0 and right 640 give 640.
        if (services.screen && !PlaceSplash(*services.screen, pic.width, pic.height).fitsScreen) {
            const ScreenArea& screen = services.screen->screen;
            d.pictureFitsScreen = false;
            why("the window (" + std::to_string(pic.width) + " x " + std::to_string(pic.height) +
                ") is larger than this screen (" + std::to_string(screen.right - screen.left) + " x " +
                std::to_string(screen.bottom - screen.top) + "): its right or bottom part, and any region there, is "
                "off the screen");
        }
        // Enter starts the product when its start does; otherwise the
        // launcher went on to the installer.
        if (run.enterStartsProduct) {
            // The words in brackets appear only when the file differs from the registry's text, as
            // when C:\Run\prod is stored and C:\Run\prod.exe is started.
            why("the launch region and Enter start " + InQuotes(d.installedProgram) +
                (d.installedProgram != d.installedPath ? " (the system's reading of " + InQuotes(d.installedPath) + ")"
                                                       : std::string()));
            const std::string folder = run.enterDirectories.empty() ? std::string() : run.enterDirectories.front();
            // Needs both a recorded folder and the caller's isFolder; without either the step is
            // passed over in silence. A missing folder does not stop the product from starting.
            if (!folder.empty() && services.isFolder && !services.isFolder(folder)) {
                why("the folder " + InQuotes(folder) + " taken from the path does not exist, so the product starts " +
                    "in the launcher's current folder, not in its own");
            }
        } else if (d.installedProgramExists) {
            why("the installed program " + InQuotes(d.installedProgram) + " cannot be started (" +
                product.notProgram + "): the launch region and Enter start the installer instead");
        } else {
            why("the installed program " + InQuotes(d.installedPath) +
                " is not found: the launch region and Enter start the installer instead");
        }
        // The same outcome for all three results of Enter, because the splash is on the screen in
        // each of them.
        d.outcome = TargetOutcome::ShowsSplash;
        return d;
    }
    // From here on the product is not installed. Silence must be tested first, since the next test
    // would also take an empty `started` for a failed installer.
    if (run.started.empty() && !said) {
        // Its own path did not fit its buffer: no command was built, so
        // nothing was started and nothing said.
        why("the launcher's folder is too long for the launcher to name its own program, so it cannot build the "
            "installer's command: it starts nothing and ends without a message");
        d.outcome = TargetOutcome::EndsSilently;
        return d;
    }
    // A message counts as failure even when a command was recorded. The report then tells whether
    // the installer was missing or was found but would not start.
    if (run.started.empty() || said) {
        why(std::string(disc.installer.program ? "the installer cannot be started" : "the installer is not found") +
            ": \"" + fileNotFoundText + "\"");
        d.outcome = TargetOutcome::InstallerNotFound;
        return d;
    }
    // front() is valid here: an empty `started` has returned in one of the two tests above.
    why("the installer is started: " + InQuotes(run.started.front()));
    d.outcome = TargetOutcome::StartsInstaller;
    return d;
}
