// Walks a disc as a user would, from its CD-ROM drive, and says at each
// start of the launcher what happened and whether the authoring check,
// asked on this machine just before, foresaw it (disc_walk.h):
//   disc_walk.exe [--steps FILE] [--report FILE] [--install-wait SECONDS] [--press-defaults [--pages N]] [DRIVE]
// (D: when no drive is given). --steps names the disc's own steps, walked
// after those every disc gets (walk_steps.h). The report goes to the file
// --report names, else to the standard output; under Wine what a console
// installer prints goes to the standard output this program was given, so
// a report of its own keeps the two apart.
//
// With CDTOOLS_ARTIFACTS set, a screenshot of the screen after each step
// (and of each page pressed) is saved there. The check is tapcheck.exe
// beside this program, or the one CDTOOLS_TAPCHECK names. The walk stops at
// the first step that did not happen as foreseen (exit status 1), or that
// leaves nothing more to walk (3, with what to do); 0 when every step was
// walked as foreseen.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "launcher/authoring/walk/desktop/programs_win32.h"
#include "launcher/authoring/walk/desktop/walk_desktop_win32.h"
#include "launcher/authoring/walk/disc_walk.h"

namespace {

int Usage() {
    std::fprintf(stderr,
                 "usage: disc_walk.exe [--steps FILE] [--report FILE] [--install-wait SECONDS] [--press-defaults [--pages N]] [DRIVE]\n");
    return walkNotMade;
}

// A whole number from 1 to `most`, or 0.
unsigned long Count(const char* text, unsigned long most) {
    char* end = nullptr;
    const unsigned long value = std::strtoul(text, &end, 10);
    return *text && !*end && value <= most ? value : 0;
}

// The steps file, read no further than the walk reads one.
bool ReadSteps(const std::string& path, WalkSteps& steps) {
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) {
        std::fprintf(stderr, "disc_walk: cannot read the steps file %s\n", path.c_str());
        return false;
    }
    std::string bytes(walkStepsFileLimit + 1, '\0');
    bytes.resize(std::fread(bytes.data(), 1, bytes.size(), file));
    std::fclose(file);
    std::string error;
    if (!ParseWalkSteps(bytes, steps, error)) {
        std::fprintf(stderr, "disc_walk: the steps file %s: %s\n", path.c_str(), error.c_str());
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    WalkOptions options;
    bool pressDefaults = false;
    unsigned long pageLimit = defaultPageLimit;
    unsigned long installWait = 0;
    std::string drive = "D:";
    FILE* report = nullptr;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--steps" && i + 1 < argc) {
            if (!ReadSteps(argv[++i], options.steps)) return walkNotMade;
        } else if (a == "--report" && i + 1 < argc && !report) {
            report = std::fopen(argv[++i], "wb");
            if (!report) {
                std::fprintf(stderr, "disc_walk: cannot write the report %s\n", argv[i]);
                return walkNotMade;
            }
        } else if (a == "--press-defaults") {
            pressDefaults = true;
        } else if (a == "--install-wait" && i + 1 < argc) {
            if (!(installWait = Count(argv[++i], 3600))) return Usage();
        } else if (a == "--pages" && i + 1 < argc) {
            if (!(pageLimit = Count(argv[++i], 1000))) return Usage();
        } else if (!a.empty() && a[0] != '-') {
            drive = a;
        } else {
            return Usage();
        }
    }
    if (drive.back() != '\\') drive += '\\';
    options.drive = drive;
    options.checker = desktop::WindowsPathFromEnv("CDTOOLS_TAPCHECK");
    if (options.checker.empty()) options.checker = desktop::BinDir() + "\\tapcheck.exe";
    options.installWaitMs = installWait ? installWait * 1000 : pressDefaults ? defaultPagesWaitMs : defaultInstallWaitMs;
    options.pageLimit = pressDefaults ? static_cast<int>(pageLimit) : 0;
    if (const char* pause = std::getenv("CDTOOLS_WALK_PAUSE_MS")) options.pauseMs = std::strtoul(pause, nullptr, 10);

    Win32WalkDesktop machine(report);
    const WalkStatus status = WalkDisc(machine, options);
    if (report) std::fclose(report);
    return status;
}
