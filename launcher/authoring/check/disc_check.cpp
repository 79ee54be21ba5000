#include "launcher/authoring/check/disc_check.h"

#include <algorithm>

#include "launcher/authoring/check/program_file.h"
#include "launcher/authoring/check/rooms/room.h"
#include "launcher/authoring/disc_files.h"

// One error is enough, a link in the folder included; warnings and notes never refuse a disc.
bool DiscReport::Refused() const { return Count(Severity::Error) > 0; }

size_t DiscReport::Count(Severity severity) const {
    return static_cast<size_t>(std::count_if(findings.begin(), findings.end(),
                                             [&](const Finding& f) { return f.severity == severity; }));
}

namespace {

// The kit's own launcher or inspector, known by the InternalName of its
// version resource: another file by its name (a program from elsewhere, or
// no program at all) would not do what the check foresees, so it is an
// error.
void CheckOwnProgram(const DiscSetting& setting, const char* fileName, const char* internalName, FindingCode code,
                     const char* what, Findings& findings) {
    const std::string name = setting.launcherFolder + fileName;
    if (!setting.isFile(name)) return;
    OpenResult opened = setting.files.OpenExclusive(name);
    std::string why;
    if (opened.status != FileStatus::Ok) {
        why = "it cannot be opened";
    } else {
        const ProgramFile program = ReadProgramFile(*opened.file, fileName);
        const bool named = std::any_of(program.versionStrings.begin(), program.versionStrings.end(),
                                       [&](const VersionString& v) { return v.name == "InternalName" && v.value == internalName; });
        if (program.kind != ProgramKind::Windows) {
            why = program.why;
        } else if (program.image64) {
            why = "it is a 64-bit program";
        } else if (!named) {
            why = std::string("its version resource does not name it ") + internalName;
        }
    }
    if (why.empty()) return;
    findings.Add(Severity::Error, code, 0,
                 std::string(fileName) + " is not the kit's " + what + ": " + why +
                     "; put the one the kit builds there (tapdisc build copies it)");
}

// A link is never followed, so what it names counts as missing above; it is
// named too, as the disc builder refuses links in what it is given.
void NameLinks(const DiscSetting& setting, Findings& findings) {
    // The function is optional, and calling an empty std::function would throw.
    if (!setting.linksMet) return;
    for (const std::string& link : setting.linksMet()) {
        findings.Add(Severity::Error, "link-in-folder", 0,
                     link + " is a link: the check follows no link in the disc folder and takes what it names "
                            "as missing; tapdisc build never puts one on a disc");
    }
}

}  // namespace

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
    CheckOwnProgram(setting, launcherProgramName, "Tapstart", "launcher-not-ours", "launcher", findings);
    CheckOwnProgram(setting, inspectorProgramName, "Kestrix", "inspector-not-ours", "inspector", findings);
    CheckAutorun(setting, report, findings);

    if (!CheckParameterFile(setting, report, findings)) {
        NameLinks(setting, findings);
        return report;
    }
    CheckInstaller(setting, report, findings);
    CheckPicture(setting, report, findings);
    CheckRegions(report, findings);
    NameLinks(setting, findings);

    std::stable_sort(report.findings.begin(), report.findings.end(),
                     [](const Finding& a, const Finding& b) { return a.line < b.line; });
    return report;
}
