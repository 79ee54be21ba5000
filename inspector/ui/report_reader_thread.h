#pragma once
// The System Info page's readers on a thread of their own. Started before
// any window exists, they run while the windows are made (the processor's
// speed measurement, the wave library's first call and the drives take most
// of the start-up otherwise); the page waits for them when it is created and
// fills itself once. No window is ever touched from that thread, and the
// thread has ended before the main window shows.

#include "inspector/core/recorded_report.h"

class CpuLibraryLoader;
class SystemQueries;

class ReportReaderThread {
public:
    // Starts the readers; should the thread not start, they run in Join.
    ReportReaderThread(const SystemQueries& queries, CpuLibraryLoader& cpuLibrary);
    // Waits for the readers if nobody did.
    ~ReportReaderThread();
    ReportReaderThread(const ReportReaderThread&) = delete;
    ReportReaderThread& operator=(const ReportReaderThread&) = delete;

    // Waits until the readers are done; the report they read.
    const RecordedReport& Join();

private:
    static unsigned long __stdcall Run(void* self);
    void Read();

    const SystemQueries& queries;
    CpuLibraryLoader& cpuLibrary;
    RecordedReport report;
    void* thread = nullptr;  // ends with Join
    bool read = false;
};
