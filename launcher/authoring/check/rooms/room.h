#pragma once
// The check by subject, one room a file: the parameter file, the installer,
// the picture, the regions, autorun.inf and the path rules they share.
// CheckDisc runs the rooms in a fixed order; each adds the findings of its
// subject and fills its part of the report.

#include <cstddef>
#include <string>
#include <vector>

#include "launcher/authoring/check/disc_check.h"
#include "launcher/core/launcher_services.h"

class Findings {
public:
    explicit Findings(std::vector<Finding>& into) : list(into) {}
    void Add(Severity severity, FindingCode code, int line, std::string message) {
        list.push_back({severity, code.Text(), line, std::move(message)});
    }

private:
    std::vector<Finding>& list;
};


// A line quoted in a message: lines may be of any length, so only their start.
std::string Quoted(const std::string& text);

// The launcher's messages as findings name them.
inline const std::string badFile = std::string("\"") + badParameterFileText + "\"";
inline const std::string notFound = std::string("\"") + fileNotFoundText + "\"";

// Up to `limit` bytes of a file; `opened` false when it could not be opened.
std::string ReadAll(FileOpener& files, const std::string& name, size_t limit, bool& opened);

// The parameter file: read as the launcher reads it (start-up, then the
// window), then its bytes, empty and blank lines, spaces and the registry
// names. False when the file cannot be opened: nothing else is checked then.
bool CheckParameterFile(const DiscSetting& setting, DiscReport& report, Findings& findings);
// The installer line: where it points and what the system starts for it.
void CheckInstaller(const DiscSetting& setting, DiscReport& report, Findings& findings);
// The picture line: whether the picture loads, and what the window shows of it.
void CheckPicture(const DiscSetting& setting, DiscReport& report, Findings& findings);
// The region lines against the picture's window; after CheckPicture.
void CheckRegions(const DiscReport& report, Findings& findings);
// autorun.inf at the disc's root.
void CheckAutorun(const DiscSetting& setting, DiscReport& report, Findings& findings);

HotRect Intersect(const HotRect& a, const HotRect& b);
