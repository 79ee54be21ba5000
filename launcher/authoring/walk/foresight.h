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
    std::string unread;                    // why the report could not be read, when it could not
};

Foresight ReadForesight(const std::string& json);
