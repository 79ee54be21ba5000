#include <windows.h>

#include "inspector/ui/report_reader_thread.h"

#include "inspector/core/report_readers.h"

ReportReaderThread::ReportReaderThread(const SystemQueries& queries, CpuLibraryLoader& cpuLibrary)
    : queries(queries), cpuLibrary(cpuLibrary) {
    // A small stack: the readers need little, and a default one would be
    // reserved (1 MiB) for nothing.
    thread = CreateThread(nullptr, 64 * 1024, &ReportReaderThread::Run, this, STACK_SIZE_PARAM_IS_A_RESERVATION,
                          nullptr);
}

ReportReaderThread::~ReportReaderThread() { Join(); }

unsigned long __stdcall ReportReaderThread::Run(void* self) {
    static_cast<ReportReaderThread*>(self)->Read();
    return 0;
}

void ReportReaderThread::Read() {
    ReadWholeReport(report, queries, cpuLibrary);
    read = true;
}

const RecordedReport& ReportReaderThread::Join() {
    if (thread) {
        WaitForSingleObject(thread, INFINITE);
        CloseHandle(thread);
        thread = nullptr;
    }
    // The thread did not start (or has been joined already, then read).
    if (!read) Read();
    return report;
}
