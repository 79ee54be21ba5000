/*
 * Produces the report as plain text in two stages. CollectReport runs the readers against a page
 * held in memory, and ReportText then lays out the collected values and drive lines. The line
 * table supplies the labels, their order and the width of the value column, so a new row there
 * changes all three.
 */
#include "inspector/core/report_text.h"

#include <algorithm>
#include <cctype>
#include <string_view>

#include "inspector/core/report_readers.h"
#include "inspector/core/system_info_lines.h"

namespace {

// The list box compares without regard to case.
bool SortsBefore(const std::string& a, const std::string& b) {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) < std::tolower(static_cast<unsigned char>(y));
    });
}

void AddLine(std::string& text, const std::string& label, const std::string& value) {
    std::string line = label;
    if (!value.empty()) {
        // Pads the label with spaces to the value column. The widest label, "Operating System:",
        // has 17 characters, so values start at offset 18 and "CPU Type:" gets nine spaces.
        line.resize(ReportValueColumn(), ' ');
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

size_t ReportValueColumn() {
    size_t widest = 0;
    for (const SystemInfoLine& line : SystemInfoLines()) widest = std::max(widest, std::string_view(line.label).size());
    return widest + 1;
}

std::string ReportText(const SystemReport& report, const std::vector<std::string>& driveLines) {
    std::string text;
    for (const SystemInfoLine& line : SystemInfoLines()) {
        // A null member pointer marks the hard-drive row and must not be dereferenced.
        if (line.value) {
            AddLine(text, line.label, report.*line.value);
            continue;
        }
        if (driveLines.empty()) AddLine(text, line.label, "");
        // Later drives pass an empty label, which becomes padding alone and keeps them under the
        // first.
        for (size_t i = 0; i < driveLines.size(); ++i) AddLine(text, i == 0 ? line.label : "", driveLines[i]);
    }
    return text;
}

CollectedReport CollectReport(const SystemQueries& queries, CpuLibraryLoader& cpuLibrary) {
    CollectedReport page;
    ReadWholeReport(page, queries, cpuLibrary);
    return page;
}
