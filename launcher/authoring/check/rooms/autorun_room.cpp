// The autorun room: what Windows makes of the disc's autorun.inf.

#include <optional>

#include "launcher/authoring/check/autorun_check.h"
#include "launcher/authoring/check/rooms/room.h"
#include "launcher/authoring/disc_files.h"

void CheckAutorun(const DiscSetting& setting, DiscReport& report, Findings& findings) {
    bool opened = false;
    const std::string bytes = ReadAll(setting.files, autorunFileName, 1 << 16, opened);
    report.autorunPresent = opened;
    for (const AutorunProblem& problem :
         AutorunProblems(opened ? std::optional<std::string>(bytes) : std::nullopt, launcherProgramName)) {
        findings.Add(Severity::Warning, problem.code.c_str(), 0, problem.message);
    }
}
