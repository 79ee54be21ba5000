/*
 * Replays a recorded report onto another page; the values are copied, so the record stays intact.
 */
#include "inspector/core/recorded_report.h"

void RecordedReport::FillPage(ReportPage& page) const {
    for (const std::string& text : messages) page.ShowMessage(text);
    for (const std::string& line : driveLines) page.AddDriveLine(line);
    page.Report() = report;
    page.PushValues();
}
