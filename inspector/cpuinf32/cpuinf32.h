#pragma once
// The library's exports, declared with the call types its loader uses (the
// inspector never links them; it looks them up by name at run time).

#include "platform/system/cpu_library_exports.h"

#if defined(_WIN32) && defined(CPUINF32_BUILDING)
#ifdef __cplusplus
extern "C" {
#endif

__declspec(dllexport) uint32_t CPUINF32_CALL wincpuid(void);
__declspec(dllexport) uint32_t CPUINF32_CALL wincpufeatures(void);
__declspec(dllexport) CpuSpeedRecord CPUINF32_CALL cpuspeed(int clocks);

#ifdef __cplusplus
}
#endif
#endif
