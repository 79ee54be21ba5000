#pragma once
// The System Info page's report read away from the page: what the readers
// wrote, added and asked to show, kept to be handed to the page in one go.
// Pure: built for the host too.

#include <string>
#include <vector>

#include "inspector/core/system_report.h"

class RecordedReport final : public ReportPage {
public:
    SystemReport& Report() override { return report; }
    // Nothing to show yet: the page shows the values once, in FillPage.
    void PushValues() override {}
    void AddDriveLine(const std::string& line) override { driveLines.push_back(line); }
    void ShowMessage(const std::string& text) override { messages.push_back(text); }

    // Onto the page as the readers would have done it there: the messages
    // first (only the processor reader, which runs first, shows one), then
    // the drive lines, then every value with a single push.
    void FillPage(ReportPage& page) const;

private:
    SystemReport report;
    std::vector<std::string> driveLines;
    std::vector<std::string> messages;
};
