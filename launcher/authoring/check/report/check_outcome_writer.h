#pragma once
// The check's outcome as JSON without a JSON library, for tapcheck.exe:
// the library would make the tool that runs on every Windows from XP on
// several times its size. The host's writer (check_outcome_json.h) gives
// the same JSON; a test holds the two together.

#include <string>

#include "launcher/authoring/check/report/check_outcome.h"

std::string WriteOutcomeByHand(const CheckOutcome& outcome);
