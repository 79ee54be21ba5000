#pragma once
// The System Info page (template 102): owns the report and shows it. Its
// creation takes the report the readers read on their own thread, once;
// afterwards only the display line is read again, here.

#include <cstdint>

#include "inspector/core/system_report.h"
#include "platform/dialogs/dialog.h"

class ReportReaderThread;
class SystemQueries;

class SystemInfoPage final : public Dialog, public ReportPage {
public:
    SystemInfoPage(Dialog& parent, ReportReaderThread& reader);

    // The display line again: on activation and device-mode changes.
    void RefreshDisplay();

    SystemReport& Report() override { return report; }
    void PushValues() override;
    void AddDriveLine(const std::string& line) override;
    void ShowMessage(const std::string& text) override;

protected:
    bool OnInitDialog() override;
    void DoDataExchange(DataExchange& exchange) override;
    void OnDevModeChange(const std::string& deviceName) override;

private:
    const SystemQueries* queries = nullptr;  // the readers', once joined
    ReportReaderThread& reader;
    SystemReport report;
    std::uintptr_t driveList = 0;
};
