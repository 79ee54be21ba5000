#pragma once
// The System Info page as text: what `Kestrix /report FILE` writes, from
// the same readers the page runs. Pure, built for the host too.

#include <cstddef>
#include <string>
#include <vector>

#include "inspector/core/system_report.h"

class CpuLibraryLoader;
class SystemQueries;

// A page without a window: keeps the values and the drive lines (in the
// order the page's sorted list box gives them), and lets messages go
// unseen, as a run without a window must not wait for anybody.
class CollectedReport final : public ReportPage {
public:
    SystemReport& Report() override { return report; }
    void PushValues() override {}
    void AddDriveLine(const std::string& line) override;
    void ShowMessage(const std::string&) override {}

    const SystemReport& Values() const { return report; }
    const std::vector<std::string>& DriveLines() const { return driveLines; }

private:
    SystemReport report;
    std::vector<std::string> driveLines;
};

// The page's lines from top to bottom, each label as the page shows it and
// its value as the page shows it, aligned in one column; a drive line after
// the first, and nothing else, goes below its predecessor. An empty value
// leaves the label alone on its line. Lines end in CR LF; the bytes are the
// values' own, in the system's code page.
std::string ReportText(const SystemReport& report, const std::vector<std::string>& driveLines);
// Where the values begin: after the widest label and one space.
size_t ReportValueColumn();

// Every reader, in the page's order, into a page of that kind.
CollectedReport CollectReport(const SystemQueries& queries, CpuLibraryLoader& cpuLibrary);
