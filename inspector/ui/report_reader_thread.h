#pragma once
// The System Info page's readers on a thread of their own. Started before
// any window exists, they run while the windows are made (the processor's
// speed measurement, the multimedia library's load and first call and the
// drives take most of the start-up otherwise); the page waits for them when
// it is created and fills itself once. No window is ever touched from that
// thread, and the thread has ended before the main window shows.

#include <memory>

#include "inspector/core/recorded_report.h"
#include "platform/system/system_queries.h"

class CpuLibraryLoader;

class ReportReaderThread {
public:
    // Starts the readers; should the thread not start, they run in Join.
    explicit ReportReaderThread(CpuLibraryLoader& cpuLibrary);
    // Waits for the readers if nobody did.
    ~ReportReaderThread();
    ReportReaderThread(const ReportReaderThread&) = delete;
    ReportReaderThread& operator=(const ReportReaderThread&) = delete;

    // Waits until the readers are done; the report they read.
    const RecordedReport& Join();
    // The queries the readers used, made on their thread (with the
    // libraries they load); for reading the display again after Join.
    const SystemQueries& Queries() const { return *queries; }

private:
    static unsigned long __stdcall Run(void* self);
    void Read();

    CpuLibraryLoader& cpuLibrary;
    std::unique_ptr<const Win32SystemQueries> queries;
    RecordedReport report;
    void* thread = nullptr;  // ends with Join
};
