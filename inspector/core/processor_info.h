#pragma once
// The processor reader: type, speed and MMX lines from the CPU-information
// library, loaded only for the duration of the call.

#include "inspector/core/system_report.h"
#include "platform/system/cpu_library.h"

// Fills the three processor values and pushes them; false (after the one
// message) when the library could not be used, with nothing written or pushed.
bool ReadProcessorInfo(ReportPage& page, CpuLibraryLoader& loader);
