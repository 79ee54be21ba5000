#pragma once
// The check's outcome written and read with the JSON library: the host's
// report, and the walk's reading of tapcheck.exe's. Nothing here throws:
// the Windows build has no exceptions.

#include <string>

#include "launcher/authoring/check/report/check_outcome.h"

std::string WriteOutcomeJson(const CheckOutcome& outcome);
// False, with the first member that is missing or of another kind, for text
// that is no such report.
bool ReadOutcomeJson(const std::string& text, CheckOutcome& outcome, std::string& error);
