// Our CPU-information library: processor family and features from CPUID, and
// the clock measured as time-stamp counter cycles per performance-counter tick.
#include "inspector/cpuinf32/cpuinf32.h"

#include <windows.h>

#include <cpuid.h>

#include <type_traits>

#include "inspector/cpuinf32/cpu_decode.h"

namespace {

constexpr uint32_t kAlignmentCheckFlag = 1u << 18;  // EFLAGS.AC: 486 and later
constexpr uint32_t kIdFlag = 1u << 21;              // EFLAGS.ID: CPUID present
constexpr uint32_t kTscFeature = 1u << 4;           // CPUID.1:EDX.TSC

// Whether `mask` in EFLAGS can be flipped from user mode; EFLAGS is restored
// before returning. Only aligned stack pushes run while a toggled AC is in
// force, so alignment checking cannot fire in between.
bool FlagCanToggle(uint32_t mask) {
    uint32_t original;
    uint32_t toggled;
    __asm__ volatile(
        "pushfl\n\t"
        "pushfl\n\t"
        "popl %0\n\t"
        "movl %0, %1\n\t"
        "xorl %2, %1\n\t"
        "pushl %1\n\t"
        "popfl\n\t"
        "pushfl\n\t"
        "popl %1\n\t"
        "popfl"
        : "=&r"(original), "=&r"(toggled)
        : "r"(mask)
        : "cc", "memory");
    return ((original ^ toggled) & mask) != 0;
}

bool HasCpuid() { return FlagCanToggle(kIdFlag); }

uint32_t FeatureFlags() {
    if (!HasCpuid()) return 0;
    uint32_t maxLeaf, ebx, ecx, edx;
    __cpuid(0, maxLeaf, ebx, ecx, edx);
    if (maxLeaf < 1) return 0;
    uint32_t eax;
    __cpuid(1, eax, ebx, ecx, edx);
    return edx;
}

int64_t Counter() {
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    return now.QuadPart;
}

struct Sample {
    uint64_t cycles;
    int64_t counter;
};

// The two counters read as nearly together as the scheduler allows: the TSC
// read bracketed by two counter reads, the tightest bracket of a few kept, so
// a preemption between the reads cannot skew the pair.
Sample TakeSample() {
    Sample best{0, 0};
    int64_t bestSpread = INT64_MAX;
    for (int attempt = 0; attempt < 8 && bestSpread > 0; ++attempt) {
        const int64_t before = Counter();
        const uint64_t cycles = __builtin_ia32_rdtsc();
        const int64_t after = Counter();
        if (after - before < bestSpread) {
            bestSpread = after - before;
            best = Sample{cycles, before + bestSpread / 2};
        }
    }
    return best;
}

// Keeps the thread on one processor while it measures: on machines whose
// processors' counters are not in step, a move between the two samples would
// count the difference between the counters, not the cycles.
class PinnedToOneProcessor {
public:
    PinnedToOneProcessor() {
        DWORD_PTR processMask = 0, systemMask = 0;
        if (!GetProcessAffinityMask(GetCurrentProcess(), &processMask, &systemMask) || !processMask) return;
        previous = SetThreadAffinityMask(GetCurrentThread(), processMask & (~processMask + 1));
        if (previous) Sleep(0);  // let the move to that processor happen now
    }
    ~PinnedToOneProcessor() {
        if (previous) SetThreadAffinityMask(GetCurrentThread(), previous);
    }
    PinnedToOneProcessor(const PinnedToOneProcessor&) = delete;
    PinnedToOneProcessor& operator=(const PinnedToOneProcessor&) = delete;

private:
    DWORD_PTR previous = 0;
};

// The thread at the top priority for the few milliseconds it measures, so on
// a busy machine another thread is less likely to stretch the call.
class RaisedPriority {
public:
    RaisedPriority() : previous(GetThreadPriority(GetCurrentThread())) {
        if (previous != THREAD_PRIORITY_ERROR_RETURN) {
            SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_TIME_CRITICAL);
        }
    }
    ~RaisedPriority() {
        if (previous != THREAD_PRIORITY_ERROR_RETURN) SetThreadPriority(GetCurrentThread(), previous);
    }
    RaisedPriority(const RaisedPriority&) = delete;
    RaisedPriority& operator=(const RaisedPriority&) = delete;

private:
    int previous;
};

// About 5 ms: long enough that a tick of the coarsest performance counter
// (the 3.58 MHz ACPI timer) is under 0.01 % of the span, short enough that
// the whole call stays well inside 20 ms even when preempted once. The
// thread spins rather than sleeps so a processor that slows down when idle
// is measured at its working clock.
constexpr int64_t kSpanDivisor = 200;

}  // namespace

extern "C" {

uint32_t CPUINF32_CALL wincpuid(void) {
    if (!FlagCanToggle(kAlignmentCheckFlag)) return 3;
    if (!HasCpuid()) return 4;
    uint32_t maxLeaf, ebx, ecx, edx;
    __cpuid(0, maxLeaf, ebx, ecx, edx);
    char vendor[12];
    memcpy(vendor, &ebx, 4);
    memcpy(vendor + 4, &edx, 4);
    memcpy(vendor + 8, &ecx, 4);
    uint32_t eax = 0;
    if (maxLeaf >= 1) __cpuid(1, eax, ebx, ecx, edx);
    return cpuinf32::ProcessorCode(vendor, eax);
}

uint32_t CPUINF32_CALL wincpufeatures(void) { return FeatureFlags(); }

CpuSpeedRecord CPUINF32_CALL cpuspeed(int /*clocks*/) {
    const CpuSpeedRecord none{0, 0, 0, 0};
    if (!(FeatureFlags() & kTscFeature)) return none;
    LARGE_INTEGER frequency;
    if (!QueryPerformanceFrequency(&frequency) || frequency.QuadPart <= 0) return none;

    PinnedToOneProcessor pinned;
    RaisedPriority raised;
    const Sample start = TakeSample();
    const int64_t until = start.counter + frequency.QuadPart / kSpanDivisor;
    for (int64_t now = Counter(); now < until; now = Counter()) {
        // A counter that jumps backwards (seen with some multiprocessor
        // timers) would stretch the loop by as much as it jumped.
        if (now < start.counter) return none;
    }
    const Sample end = TakeSample();
    if (end.counter <= start.counter || end.cycles <= start.cycles) return none;
    return cpuinf32::SpeedRecord(end.cycles - start.cycles,
                                 static_cast<uint64_t>(end.counter - start.counter),
                                 static_cast<uint64_t>(frequency.QuadPart));
}

}  // extern "C"

// The loader calls through these types: an export that drifted from them
// would be called with the wrong convention.
static_assert(std::is_same<decltype(&wincpuid), WincpuidFunction>::value, "wincpuid");
static_assert(std::is_same<decltype(&wincpufeatures), WincpufeaturesFunction>::value, "wincpufeatures");
static_assert(std::is_same<decltype(&cpuspeed), CpuspeedFunction>::value, "cpuspeed");
