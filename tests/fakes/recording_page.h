#pragma once
// A ReportPage that stands in for the System Info page: it keeps the report,
// remembers what each push showed and which messages were shown.

#include <string>
#include <vector>

#include "inspector/core/system_report.h"
#include "fakes/system_report_printer.h"

class RecordingPage : public ReportPage {
public:
    SystemReport report;
    // The report as it stood at each PushValues, in order.
    std::vector<SystemReport> pushes;
    // Drive lines kept sorted, as the real list box keeps them.
    std::vector<std::string> driveLines;
    std::vector<std::string> messages;

    SystemReport& Report() override { return report; }
    void PushValues() override { pushes.push_back(report); }
    void AddDriveLine(const std::string& line) override;
    void ShowMessage(const std::string& text) override { messages.push_back(text); }
};

inline void RecordingPage::AddDriveLine(const std::string& line) {
    auto at = driveLines.begin();
    while (at != driveLines.end() && *at <= line) ++at;
    driveLines.insert(at, line);
}
