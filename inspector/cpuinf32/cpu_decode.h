#pragma once
// The library's arithmetic, kept apart from the instructions that feed it so
// the host tests can run it.

#include <stdint.h>
#include <string.h>

#include "platform/system/cpu_library_exports.h"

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

// Turns the two counts of one measurement into the record. Over the planned
// 5 ms span cycles * counterFrequency stays far below 2^64, but a thread held
// off the processor for seconds against a counter that runs at the clock
// rate (as on some XP machines) would pass it; then both counts are halved
// until it fits, which keeps their ratio to far better than a kHz.
inline CpuSpeedRecord SpeedRecord(uint64_t cycles, uint64_t ticks, uint64_t counterFrequency) {
    CpuSpeedRecord record{0, 0, 0, 0};
    if (cycles == 0 || ticks == 0 || counterFrequency == 0) return record;
    uint64_t scaledCycles = cycles;
    uint64_t scaledTicks = ticks;
    // Half the range, so the rounding terms added below cannot carry out of it.
    const uint64_t room = UINT64_MAX / 2;
    while (scaledCycles > room / counterFrequency || scaledTicks > room / 1000000) {
        scaledCycles >>= 1;
        scaledTicks >>= 1;
    }
    if (scaledTicks == 0) return record;
    const uint64_t scaled = scaledCycles * counterFrequency;  // cycles per second, times ticks
    const uint64_t kHz = (scaled + scaledTicks * 500) / (scaledTicks * 1000);
    const uint64_t mhz = (scaled + scaledTicks * 500000) / (scaledTicks * 1000000);
    const uint64_t limit = UINT32_MAX;
    record.cycles = static_cast<uint32_t>(cycles < limit ? cycles : limit);
    record.ticks = static_cast<uint32_t>(ticks < limit ? ticks : limit);
    record.rawFrequency = static_cast<uint32_t>(kHz < limit ? kHz : limit);
    record.frequencyMhz = static_cast<uint32_t>(mhz < limit ? mhz : limit);
    return record;
}

}  // namespace cpuinf32
