#pragma once
// What Windows makes of a disc's autorun.inf: whether inserting the disc
// starts the launcher, and what AutoPlay shows. The file is read as Windows
// reads such files: sections and keys without regard to case, spaces around
// keys and values dropped, lines beginning with ";" ignored, the first of
// two equal keys taken.

#include <optional>
#include <string>
#include <vector>

#include "launcher/authoring/check/finding_codes.h"

struct AutorunProblem {
    FindingCode code;
    std::string message;
};

// `bytes` is the file, or none when the disc has none; `launcher` the
// launcher's file name.
std::vector<AutorunProblem> AutorunProblems(const std::optional<std::string>& bytes, const std::string& launcher);
