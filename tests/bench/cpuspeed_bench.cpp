// Loads the real cpuinf32.dll through the inspector's loader and times
// cpuspeed(0): how long one call takes and what it measures. Prints one line
// per call, then the median and extremes:
//   cpuspeed_bench [calls]        (default 10)
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/system/cpu_library.h"

namespace {

// Times a processor speed library from outside, one call at a time. The main function loads the
// library, leaves with status 1 if the library or its cpuspeed entry is missing, then reads the
// performance counter on both sides of each call. Milliseconds turns the tick difference into
// time, and the times and measured speeds gather in two lists that Median and the extremes
// summarise at the end.
double Milliseconds(int64_t ticks, int64_t frequency) {
    return 1000.0 * static_cast<double>(ticks) / static_cast<double>(frequency);
}

// Takes a copy, so sorting leaves the caller's call order alone. An even count gives the mean of
// the middle two: 1, 2, 4, 9 gives 3. The list must not be empty.
double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

}  // namespace

int main(int argc, char** argv) {
    // atoi gives 0 for a word that is no number; raising it to 1 keeps the lists non-empty for the
    // median and extremes.
    const int calls = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10;
    Win32CpuLibraryLoader loader;
    CpuLibraryLoad load = loader.Load("cpuinf32");
    if (!load.library) {
        std::printf("cpuinf32 could not be loaded (error %lu)\n",
                    static_cast<unsigned long>(load.systemError));
        return 1;
    }
    CpuInfoLibrary& library = *load.library;
    if (!library.Has(CpuEntryPoint::Cpuspeed)) {
        std::printf("cpuinf32 has no cpuspeed\n");
        return 1;
    }
    std::printf("wincpuid 0x%04x, wincpufeatures 0x%08x\n",
                static_cast<unsigned>(library.CallWincpuid() & 0xFFFF),
                static_cast<unsigned>(library.CallWincpufeatures()));

    LARGE_INTEGER frequency;
    // The counter's frequency is fixed while the system runs, so one reading serves all the calls.
    QueryPerformanceFrequency(&frequency);
    std::vector<double> times, megahertz;
    for (int i = 0; i < calls; ++i) {
        LARGE_INTEGER before, after;
        QueryPerformanceCounter(&before);
        // Nothing but the call stands between the two counter readings; the printing comes after
        // the second.
        const CpuSpeedRecord record = library.CallCpuspeed(0);
        QueryPerformanceCounter(&after);
        const double ms = Milliseconds(after.QuadPart - before.QuadPart, frequency.QuadPart);
        // The raw figure is in thousandths of a megahertz: 233500 gives 233.5.
        const double mhz = record.rawFrequency / 1000.0;
        times.push_back(ms);
        megahertz.push_back(mhz);
        std::printf("call %2d: %7.3f ms  cycles %u ticks %u  %.3f MHz (shown as %u MHz)\n", i + 1, ms,
                    static_cast<unsigned>(record.cycles), static_cast<unsigned>(record.ticks), mhz,
                    static_cast<unsigned>(record.frequencyMhz));
    }
    std::printf("time   ms : median %.3f  min %.3f  max %.3f\n", Median(times),
                *std::min_element(times.begin(), times.end()),
                *std::max_element(times.begin(), times.end()));
    std::printf("speed MHz : median %.3f  min %.3f  max %.3f\n", Median(megahertz),
                *std::min_element(megahertz.begin(), megahertz.end()),
                *std::max_element(megahertz.begin(), megahertz.end()));
    // 64-bit: a counter at the clock rate of a fast processor passes 2^32 Hz.
    std::printf("performance counter %s Hz\n", std::to_string(frequency.QuadPart).c_str());
    return 0;
}
