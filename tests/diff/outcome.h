#pragma once
// One outcome for the three that foretell or do what the launcher does with
// a disc: the Linux check, tapcheck.exe on the target, and the launcher
// itself as the Windows driver saw it. Each is read into the same fields,
// and a field a side does not foretell is left open ("?").

#include <string>
#include <vector>

#include "diff/disc_grammar.h"

namespace diffdiscs {

// Messages by their meaning: the launcher's three texts.
inline constexpr char messageParameters[] = "message bad-parameter-file";
inline constexpr char messageNotFound[] = "message file-not-found";
inline constexpr char messageTwoThings[] = "message two-things";
inline constexpr char unforetold[] = "?";

struct Outcome {
    // At start: "installer PATH", "product PATH", one of the messages,
    // "splash", "silent".
    std::string start;
    // With the splash: "W x H drawn" or "W x H blank", the client area.
    std::string window;
    // After the case's action: "installer PATH", "product PATH", a message,
    // "closed", "open" (nothing happened).
    std::string after;
    // The product's folder when it started: its current directory.
    std::string productFolder;
    // Read from nothing (a side that did not run): why.
    std::string missing;
};

// Where a disc's files are on this machine, to name the file a path means.
struct Places {
    std::string disc;   // the disc folder, the CD's root D:\ .
    std::string drive;  // the folder that is C:\cdtools-diff\N\ .
    unsigned number = 0;
};

// A Windows path as the file it names, in the names its folders and file
// have on disc (matched without regard to case, nothing dropped), so that
// two spellings of one file compare equal. Paths outside the two places, or
// parts not found, stay as written.
std::string FileNamed(const std::string& windowsPath, const Places& places);

// The case file the Windows driver reads, and back.
std::string CaseText(const DiscCase& c);

// What each side foretold or did. `installed` is the registry's answer the
// launcher's own reading gave on the target (tapcheck.exe's), which the
// Linux check cannot know.
Outcome FromLinuxCheck(const std::string& json, const DiscCase& c, bool installed, const Places& places);
Outcome FromTargetCheck(const std::string& json, const DiscCase& c, const Places& places);
Outcome FromLauncher(const std::string& record, const Places& places);
// tapcheck.exe's registry answer: found or not; false when it did not say.
bool TargetFoundValue(const std::string& json);

struct Verdict {
    bool agree = true;
    std::vector<std::string> differences;  // "field: linux X, target Y, launcher Z"
    // Where the launcher under Wine does what Windows does not, and the case
    // takes Windows' side: what Wine did and why it is allowed.
    std::vector<std::string> allowances;
};

Verdict Compare(const DiscCase& c, const Outcome& linux, const Outcome& target, const Outcome& launcher,
                const Places& places);

// The three outcomes, for a report.
std::string Describe(const Outcome& linux, const Outcome& target, const Outcome& launcher);

}  // namespace diffdiscs
