#include "inspector/core/report_text.h"

#include <algorithm>
#include <cctype>

#include "inspector/core/report_readers.h"

namespace {

// The widest label, "Operating System:", and one space.
constexpr size_t valueColumn = 18;

// The list box compares without regard to case.
bool SortsBefore(const std::string& a, const std::string& b) {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) < std::tolower(static_cast<unsigned char>(y));
    });
}

void AddLine(std::string& text, const std::string& label, const std::string& value) {
    std::string line = label;
    if (!value.empty()) {
        line.resize(valueColumn, ' ');
        line += value;
    }
    text += line + "\r\n";
}

}  // namespace

void CollectedReport::AddDriveLine(const std::string& line) {
    // After the lines it equals, as a sorted list box adds it.
    const auto at = std::upper_bound(driveLines.begin(), driveLines.end(), line, SortsBefore);
    driveLines.insert(at, line);
}

std::string ReportText(const SystemReport& report, const std::vector<std::string>& driveLines) {
    std::string text;
    AddLine(text, "CPU Type:", report.processorType);
    AddLine(text, "CPU Speed:", report.processorSpeed);
    AddLine(text, "MMX Technology:", report.mmxSupport);
    if (driveLines.empty()) AddLine(text, "Hard Drives:", "");
    for (size_t i = 0; i < driveLines.size(); ++i) AddLine(text, i == 0 ? "Hard Drives:" : "", driveLines[i]);
    AddLine(text, "CDROM Drives:", report.cdromDrives);
    AddLine(text, "Display:", report.display);
    AddLine(text, "Audio Device:", report.audioDevice);
    AddLine(text, "Physical Memory:", report.physicalMemory);
    AddLine(text, "Operating System:", report.operatingSystem);
    return text;
}

CollectedReport CollectReport(const SystemQueries& queries, CpuLibraryLoader& cpuLibrary) {
    CollectedReport page;
    ReadWholeReport(page, queries, cpuLibrary);
    return page;
}
