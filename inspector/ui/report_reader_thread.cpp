#include <windows.h>

#include "inspector/ui/report_reader_thread.h"

#include "inspector/core/report_readers.h"

ReportReaderThread::ReportReaderThread(CpuLibraryLoader& cpuLibrary) : cpuLibrary(cpuLibrary) {
    // A small stack: the readers need little, and the default would reserve
    // a megabyte for nothing.
    thread = CreateThread(nullptr, 64 * 1024, &ReportReaderThread::Run, this, STACK_SIZE_PARAM_IS_A_RESERVATION,
                          nullptr);
}

ReportReaderThread::~ReportReaderThread() { Join(); }

unsigned long __stdcall ReportReaderThread::Run(void* self) {
    static_cast<ReportReaderThread*>(self)->Read();
    return 0;
}

void ReportReaderThread::Read() {
    queries = std::make_unique<const Win32SystemQueries>();
    ReadWholeReport(report, *queries, cpuLibrary);
}

const RecordedReport& ReportReaderThread::Join() {
    if (thread) {
        WaitForSingleObject(thread, INFINITE);
        CloseHandle(thread);
        thread = nullptr;
    }
    // The thread did not start: read here.
    if (!queries) Read();
    return report;
}
