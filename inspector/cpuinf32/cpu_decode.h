#pragma once
// The library's arithmetic, kept apart from the instructions that feed it so
// the host tests can run it.

#include <stdint.h>
#include <string.h>

#include "inspector/cpuinf32/cpuinf32.h"

namespace cpuinf32 {

constexpr uint32_t kCloneBit = 0x8000;

// Family as CPUID leaf 1 reports it: the base family, plus the extended
// family only where the base family is 15 (0xF). `vendor` is the 12
// characters of leaf 0 in EBX, EDX, ECX order.
inline uint32_t ProcessorCode(const char (&vendor)[12], uint32_t leaf1Eax) {
    uint32_t family = (leaf1Eax >> 8) & 0xF;
    if (family == 0xF) family += (leaf1Eax >> 20) & 0xFF;
    if (memcmp(vendor, "GenuineIntel", 12) != 0) family |= kCloneBit;
    return family;
}

// Turns the two counts of one measurement into the record. The counts come
// from a span of about 5 ms, so cycles * counterFrequency stays below 2^64
// by far (a 10 GHz clock against a 10 GHz counter would need 0.18 s).
inline CpuSpeedRecord SpeedRecord(uint64_t cycles, uint64_t ticks, uint64_t counterFrequency) {
    CpuSpeedRecord record{0, 0, 0, 0};
    if (cycles == 0 || ticks == 0 || counterFrequency == 0) return record;
    const uint64_t scaled = cycles * counterFrequency;  // cycles per second, times ticks
    const uint64_t kHz = (scaled + ticks * 500) / (ticks * 1000);
    const uint64_t mhz = (scaled + ticks * 500000) / (ticks * 1000000);
    const uint64_t limit = UINT32_MAX;
    record.cycles = static_cast<uint32_t>(cycles < limit ? cycles : limit);
    record.ticks = static_cast<uint32_t>(ticks < limit ? ticks : limit);
    record.rawFrequency = static_cast<uint32_t>(kHz < limit ? kHz : limit);
    record.frequencyMhz = static_cast<uint32_t>(mhz < limit ? mhz : limit);
    return record;
}

}  // namespace cpuinf32
