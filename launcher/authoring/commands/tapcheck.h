#pragma once
// The check as a command: its options and its usage text, apart from the
// machine it runs on. The run itself is the check's (check_run.h).

#include <optional>
#include <string>
#include <vector>

#include "launcher/authoring/check/report/check_run.h"

struct CheckOptions : CheckRequest {
    bool help = false;
    std::optional<unsigned long> codePage;
    std::string error;  // a usage error
};

CheckOptions ParseOptions(const std::vector<std::string>& arguments);
// `previewNote` says where previews can be made.
std::string UsageText(const std::string& program, const std::string& previewNote, const std::string& machineNote);
