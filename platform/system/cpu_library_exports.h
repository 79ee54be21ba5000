#pragma once
// The CPU-information library's three entry points, as both the library and
// the loader that calls it see them. One declaration for both sides matters
// most for cpuspeed: a 16-byte record returned by value travels through a
// hidden pointer that the caller passes and (in the MinGW and Microsoft
// convention for cdecl) also pops, so a mismatch would corrupt the stack,
// not just a value.
//
// cdecl keeps the exported names undecorated ("wincpuid", not "_wincpuid@0").
// Plain C, as the library itself is underneath.

#include <stdint.h>

#if defined(_WIN32)
#define CPUINF32_CALL __cdecl
#else
// The host build only needs the record; there is no library to call there.
#define CPUINF32_CALL
#endif

// What cpuspeed measured. cycles and ticks both 0: no measurement was made.
struct CpuSpeedRecord {
    uint32_t cycles;        // time-stamp counter cycles counted
    uint32_t ticks;         // performance-counter ticks over the same span
    uint32_t rawFrequency;  // cycles per second in kHz, rounded to the nearest kHz
    uint32_t frequencyMhz;  // rounded to the nearest MHz
#ifdef __cplusplus
    // No data of its own: the layout, and so the way the record is
    // returned, stays that of the plain C struct.
    bool operator==(const CpuSpeedRecord&) const = default;
#endif
};

#ifdef __cplusplus
extern "C" {
#endif

// Low 16 bits: the processor family, bit 15 (0x8000) set for a processor whose
// vendor is not "GenuineIntel". The upper 16 bits are 0 here, but callers must
// not rely on that.
typedef uint32_t(CPUINF32_CALL* WincpuidFunction)(void);
// Feature flags of CPUID leaf 1 (EDX); bit 23 is MMX. 0 without CPUID.
typedef uint32_t(CPUINF32_CALL* WincpufeaturesFunction)(void);
// Measures the clock; `clocks` 0 asks for the default measurement, the only
// one there is, so any value gives it.
typedef CpuSpeedRecord(CPUINF32_CALL* CpuspeedFunction)(int clocks);

#ifdef __cplusplus
}
#endif
