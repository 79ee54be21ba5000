#include "inspector/cpuinf32/cpu_decode.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

void PrintTo(const CpuSpeedRecord& record, std::ostream* out) {
    *out << "{cycles " << record.cycles << ", ticks " << record.ticks << ", " << record.rawFrequency << " kHz, "
         << record.frequencyMhz << " MHz}";
}

namespace {

TEST(Cpuinf32ProcessorCode, FamilyFromLeaf1AndCloneBitFromVendor) {
    struct Case {
        const char* vendor;
        uint32_t eax;
        uint32_t code;
    };
    const Case cases[] = {
        {"GenuineIntel", 0x00000543, 5},      // Pentium
        {"GenuineIntel", 0x00000633, 6},      // Pentium II
        {"GenuineIntel", 0x000306A9, 6},      // a later family-6 core; extended model ignored
        {"GenuineIntel", 0x00000F29, 15},     // Pentium 4: base 15, extended 0
        {"GenuineIntel", 0x00100F00, 16},     // base 15 plus extended family 1
        {"GenuineIntel", 0x0FF00600, 6},      // extended family counts only when base is 15
        {"AuthenticAMD", 0x00000570, 0x8005},  // K6
        {"AuthenticAMD", 0x00800F11, 0x8017},  // base 15 + extended 8
        {"AuthenticAMD", 0x0FF00F00, 0x810E},  // the largest family there can be
        {"GenuineIntex", 0x00000633, 0x8006},
        {"GenuineIntel", 0x00000000, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.vendor) + " eax " + std::to_string(c.eax));
        char vendor[12];
        memcpy(vendor, c.vendor, 12);
        EXPECT_EQ(cpuinf32::ProcessorCode(vendor, c.eax), c.code);
    }
}

TEST(Cpuinf32SpeedRecord, CountsGiveFrequencyInKhzAndRoundedMhz) {
    struct Case {
        uint64_t cycles, ticks, counterFrequency;
        CpuSpeedRecord record;
    };
    const Case cases[] = {
        // 10 ms against Wine's and newer Windows' 10 MHz counter.
        {19953120, 100000, 10000000, {19953120, 100000, 1995312, 1995}},
        // Rounding to the nearest MHz and kHz.
        {19955000, 100000, 10000000, {19955000, 100000, 1995500, 1996}},
        {19954999, 100000, 10000000, {19954999, 100000, 1995500, 1995}},
        // The 3.58 MHz ACPI timer: 35795 ticks, just under 10 ms.
        {20000000, 35795, 3579545, {20000000, 35795, 2000025, 2000}},
        // A counter running at the clock rate (as some XP machines have).
        {1995312, 1995312, 1995312000, {1995312, 1995312, 1995312, 1995}},
        // Large values do not overflow the 64-bit product.
        {100000000, 100000000, 10000000000, {100000000, 100000000, 10000000, 10000}},
        // A span stretched to 3 s (the thread held off the processor) against
        // a counter running at the 3 GHz clock: cycles times counter rate is
        // past 2^64, the counts themselves past 32 bits.
        {9000000000, 9000000000, 3000000000, {UINT32_MAX, UINT32_MAX, 3000000, 3000}},
        // Counts at the very top of the range still round, without carrying out.
        {UINT64_MAX, UINT64_MAX / 2, 1, {UINT32_MAX, UINT32_MAX, 0, 0}},
        {UINT64_MAX / 1000, UINT64_MAX / 2000000, 1000000, {UINT32_MAX, UINT32_MAX, 2000000, 2000}},
        // No measurement: all zero.
        {0, 100000, 10000000, {0, 0, 0, 0}},
        {19953120, 0, 10000000, {0, 0, 0, 0}},
        {19953120, 100000, 0, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.cycles) + " cycles / " + std::to_string(c.ticks) +
                     " ticks at " + std::to_string(c.counterFrequency));
        EXPECT_EQ(cpuinf32::SpeedRecord(c.cycles, c.ticks, c.counterFrequency), c.record);
    }
}

}  // namespace
