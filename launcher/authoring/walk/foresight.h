#pragma once
// What the check, run on the walk's machine just before a start, said the
// launcher will do there: read from its JSON report.

#include <optional>
#include <string>

#include "launcher/authoring/check/target/target_decision.h"

struct Foresight {
    std::optional<TargetOutcome> outcome;  // none: the report names no outcome the walk knows
    std::string outcomeName;               // as the report names it; empty when it names none
    std::string installer;                 // the program file line 3 starts, when found
    bool programExists = false;            // the installed program's file is there
    // The program line 3 starts is one Windows starts (not a file of
    // another kind named like a program).
    bool installerStartable = true;
    std::string installedProgram;  // the product's file as the start call finds it, when the value is found
    bool programStarts = false;    // and it is a program the start call starts
    std::string installerKind;     // the check's finding that the installer is no Windows program
    // The check's foresight that the installer will not run elevated on
    // Windows Vista to 11, so cannot record the product there (Wine runs
    // every program elevated); empty when it foresees no such thing.
    std::string notElevated;
    std::string unread;                    // why the report could not be read, when it could not
};

// The finding codes the walk acts on.
inline constexpr const char* installerKindCode = "installer-kind";
inline constexpr const char* installerNotElevatedCode = "installer-not-elevated";

Foresight ReadForesight(const std::string& json);
