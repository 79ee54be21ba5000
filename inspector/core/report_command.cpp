/*
 * Turns the command line's words into a request and carries out a report run. SaveReport collects
 * the values first and then hands the finished text to the writer in one call, so the file is not
 * touched while the readers run. Failures come back as an exit code, with one line given to
 * errorLine.
 */
#include "inspector/core/report_command.h"

#include <cctype>

#include "inspector/core/report_text.h"

namespace {

bool IsReportSwitch(const std::string& word) {
    // Seven characters are the prefix and the six letters, which keeps word[i + 1] in range below:
    // "-Report" matches, "/reports" does not.
    if (word.size() != 7 || (word[0] != '/' && word[0] != '-')) return false;
    const char name[] = "report";
    for (size_t i = 0; i < 6; ++i) {
        if (std::tolower(static_cast<unsigned char>(word[i + 1])) != name[i]) return false;
    }
    return true;
}

}  // namespace

InspectorRequest ReadInspectorRequest(const std::vector<std::string>& words) {
    InspectorRequest request;
    // Word 0 is the program's name.
    for (size_t i = 1; i < words.size(); ++i) {
        if (!IsReportSwitch(words[i])) continue;
        if (i + 1 < words.size() && !words[i + 1].empty()) {
            request.mode = InspectorRequest::Mode::Report;
            request.reportFile = words[i + 1];
        } else {
            request.mode = InspectorRequest::Mode::ReportWithoutFile;
        }
        break;
    }
    return request;
}

int SaveReport(const InspectorRequest& request, const SystemQueries& queries, CpuLibraryLoader& cpuLibrary,
               FileWriter& writer, const std::string& programName,
               const std::function<void(const std::string&)>& errorLine) {
    if (request.mode != InspectorRequest::Mode::Report) {
        errorLine(programName + ": /report needs the name of the file to write");
        return reportFileMissing;
    }
    const CollectedReport report = CollectReport(queries, cpuLibrary);
    const WriteResult result = writer.Replace(request.reportFile, ReportText(report.Values(), report.DriveLines()));
    if (!result.written) {
        errorLine(programName + ": the report could not be written to " + request.reportFile + ": " +
                  result.reason);
        return reportNotWritten;
    }
    return reportWritten;
}
