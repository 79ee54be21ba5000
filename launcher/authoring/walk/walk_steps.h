#pragma once
// A disc's own steps, walked after those every disc gets, as the disc's
// author writes them in a steps file (tapdisc walk --steps FILE): the walk
// knows nothing of any one disc beyond its parameter file and this. One
// line each; a line starting with '#' and a blank line are skipped; fields
// are separated by blanks, and a field holding blanks is put in double
// quotes (no quote inside one):
//
//   installer-box TITLE TEXT        once the first start's installer wrote its
//                                   registry value it shows a message box titled
//                                   TITLE whose text holds TEXT; Enter is pressed
//                                   on it, and the installer must end
//   install-region SHOT TITLE TEXT  a new start's splash, a click in its install
//                                   region: the launcher ends and the installer
//                                   shows that box again; Enter is pressed on it
//   exit-region SHOT                a click in the exit region closes the launcher
//                                   and starts nothing
//   opens SHOT PROGRAM TITLE        the disc's PROGRAM (a path below its root)
//                                   opens a window titled TITLE, then closed
//   removes-installed-program       the walk's end removes the installed program's
//                                   file (and its folder, once empty) with its
//                                   registry value: only for an installer whose
//                                   product file is the disc's own
//
// SHOT names the step's screenshot (lower-case letters, digits and '-').
// Texts are in the disc's code page, as its parameter file is.

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

// The largest steps file read, and the most steps in it.
inline constexpr size_t walkStepsFileLimit = 64 * 1024;
inline constexpr size_t walkStepsLimit = 32;

struct ExpectedBox {
    std::string title;
    std::string text;  // held somewhere in the box's message
};

struct OwnStep {
    enum class Kind { InstallRegion, ExitRegion, Opens };
    Kind kind = Kind::ExitRegion;
    std::string shot;
    ExpectedBox box;       // InstallRegion
    std::string program;   // Opens: below the disc's root, with backslashes
    std::string title;     // Opens: its window's title
};

struct WalkSteps {
    std::optional<ExpectedBox> installerBox;
    std::vector<OwnStep> steps;
    bool removesInstalledProgram = false;
};

// False, with the line and what is wrong with it, for a file the walk
// cannot follow; nothing is walked then.
bool ParseWalkSteps(const std::string& bytes, WalkSteps& steps, std::string& error);
