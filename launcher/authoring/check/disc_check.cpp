#include "launcher/authoring/check/disc_check.h"

#include <algorithm>

#include "launcher/authoring/check/rooms/room.h"
#include "launcher/authoring/disc_files.h"

bool DiscReport::Refused() const { return Count(Severity::Error) > 0; }

size_t DiscReport::Count(Severity severity) const {
    return static_cast<size_t>(std::count_if(findings.begin(), findings.end(),
                                             [&](const Finding& f) { return f.severity == severity; }));
}

DiscReport CheckDisc(const DiscSetting& setting) {
    DiscReport report;
    Findings findings(report.findings);
    report.launcherPresent = setting.isFile(setting.launcherFolder + launcherProgramName);
    if (!report.launcherPresent) {
        findings.Add(Severity::Warning, "launcher-missing", 0,
                     std::string("there is no ") + launcherProgramName +
                         " in this folder: nothing on the disc reads it; the check takes it that the launcher "
                         "runs from here");
    }
    CheckAutorun(setting, report, findings);

    if (!CheckParameterFile(setting, report, findings)) return report;
    CheckInstaller(setting, report, findings);
    CheckPicture(setting, report, findings);
    CheckRegions(report, findings);

    std::stable_sort(report.findings.begin(), report.findings.end(),
                     [](const Finding& a, const Finding& b) { return a.line < b.line; });
    return report;
}
