#pragma once
// The System Info page's lines, top to bottom as the page shows them: each
// line's label, the control that shows its value, the report's field for
// it and the reader that fills it. The page's data exchange, the saved
// report and the reading order come from here; the page's template places
// the labels and controls. A new line is a row here, a field of
// SystemReport, its reader, and its label and control in the template.
// Pure: built for the host too.

#include <cstddef>
#include <span>
#include <string>

#include "inspector/core/system_report.h"

class CpuLibraryLoader;
class SystemQueries;

// What the readers read.
struct ReportSources {
    const SystemQueries& queries;
    CpuLibraryLoader& cpuLibrary;
};

struct SystemInfoLine {
    const char* label;
    int controlId;
    // The report's value; null for the hard-drive list, whose lines live in
    // the page's list box.
    std::string SystemReport::*value;
    // Null where the reader of an earlier line fills this one too.
    void (*read)(ReportPage& page, const ReportSources& sources);
};

// In the page's order, which is also the order the readers run in: the
// processor first, the Windows version last.
std::span<const SystemInfoLine> SystemInfoLines();
