#pragma once
// What the check, run on the walk's machine just before a start, said the
// launcher will do there: read from its JSON report.

#include <optional>
#include <string>

#include "launcher/authoring/check/target/target_decision.h"

struct Foresight {
    std::optional<TargetOutcome> outcome;  // none: the report names no outcome the walk knows
    std::string outcomeName;               // as the report names it
    std::string installer;                 // the program file line 3 starts, when found
    bool programExists = false;            // the installed program's file is there
};

Foresight ReadForesight(const std::string& json);

// One value of a JSON report, found by its key: a string (its escapes undone
// into the code page's bytes), or true/false/null/a number as text. Empty
// when the key is not there.
std::string JsonValue(const std::string& json, const std::string& key);
