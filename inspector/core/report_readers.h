#pragma once
// The readers that fill the System Info page's report from the system. Each
// writes its value into the page's report and, when it finishes normally,
// pushes all values to the page's controls.

#include "inspector/core/system_report.h"
#include "platform/system/system_queries.h"

class CpuLibraryLoader;

// One line per fixed disk, added straight to the page's list; no push.
void ReadHardDrives(ReportPage& page, const SystemQueries& queries);
void ReadCdromDrives(ReportPage& page, const SystemQueries& queries);
// Also the refresh run whenever the display may have changed.
void ReadDisplayMode(ReportPage& page, const SystemQueries& queries);
void ReadAudioDevice(ReportPage& page, const SystemQueries& queries);
void ReadPhysicalMemory(ReportPage& page, const SystemQueries& queries);
void ReadOperatingSystem(ReportPage& page, const SystemQueries& queries);

// Every line's reader once, in the page's order (system_info_lines.h). The
// page and the saved report both read this way.
void ReadWholeReport(ReportPage& page, const SystemQueries& queries, CpuLibraryLoader& cpuLibrary);
