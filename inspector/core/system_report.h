#pragma once
// The System Info page's record and what the readers may do with the page.
// Which control shows which value: system_info_lines.h. Pure: built for the
// host too, where tests record what a reader did.

#include <string>

struct SystemReport {
    std::string processorType;
    std::string processorSpeed;
    std::string mmxSupport;
    std::string physicalMemory;
    std::string operatingSystem;
    std::string cdromDrives;
    std::string audioDevice;
    std::string display;

    bool operator==(const SystemReport&) const = default;
};

// What a reader sees of the page that owns the report. The real page binds
// the values to its static texts; tests record the calls.
class ReportPage {
public:
    virtual ~ReportPage() = default;

    virtual SystemReport& Report() = 0;
    // Copies every value into its control; a control that already shows its
    // value is left untouched.
    virtual void PushValues() = 0;
    // Adds a line to the hard-drive list box, which keeps its lines sorted.
    virtual void AddDriveLine(const std::string& line) = 0;
    // The inspector message box; returns once the user pressed OK.
    virtual void ShowMessage(const std::string& text) = 0;
};
