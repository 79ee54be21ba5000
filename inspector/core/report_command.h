#pragma once
// The inspector's command line: without arguments (or with only arguments it
// does not know) it shows its window; "/report FILE" writes the System Info
// page's lines to FILE instead, shows no window and ends.

#include <functional>
#include <string>
#include <vector>

#include "platform/files/files.h"

class CpuLibraryLoader;
class SystemQueries;

struct InspectorRequest {
    // ReportWithMoreWords: words follow the file's, most likely the rest of
    // a name with spaces that was not quoted; reportFile then holds them
    // all, one space apart, for the message.
    enum class Mode { Window, Report, ReportWithoutFile, ReportWithMoreWords };
    Mode mode = Mode::Window;
    std::string reportFile;

    bool operator==(const InspectorRequest&) const = default;
};

// From the command line's words, the program name first. "/report" (or
// "-report", in any case) takes the word after it as the file, and must be
// the last but one word.
InspectorRequest ReadInspectorRequest(const std::vector<std::string>& words);

// Exit codes of a report run.
constexpr int reportWritten = 0;
constexpr int reportNotWritten = 1;
// No single file named: none, or more words than one after "/report".
constexpr int reportFileMissing = 2;

// Runs the readers (a missing processor library leaves its lines empty and
// shows nothing) and writes the text to the file. Anything but success gives
// one line to errorLine, beginning with the program's name, and its code.
int SaveReport(const InspectorRequest& request, const SystemQueries& queries, CpuLibraryLoader& cpuLibrary,
               FileWriter& writer, const std::string& programName,
               const std::function<void(const std::string&)>& errorLine);
