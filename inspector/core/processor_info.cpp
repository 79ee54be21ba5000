#include "inspector/core/processor_info.h"

#include <string>

namespace {

const char kLibraryMissingMessage[] =
    "CPUinf32.DLL could not be loaded! This file must be installed on your system "
    "to retrieve CPU information.";

constexpr uint32_t kCloneBit = 0x8000;
constexpr uint32_t kMmxBit = 0x800000;

// nullptr for families 0 and 1, which leave the type as it was.
const char* FamilyName(uint32_t family) {
    switch (family) {
    case 0:
    case 1: return nullptr;
    case 2: return "Intel 286";
    case 3: return "Intel 386";
    case 4: return "Intel 486";
    case 5: return "Intel Pentium";
    case 6: return "Intel Pentium II";
    default: return "Beyond Intel Pentium II";
    }
}

bool HasAllEntryPoints(const CpuInfoLibrary& library) {
    return library.Has(CpuEntryPoint::Wincpuid) && library.Has(CpuEntryPoint::Cpuspeed) &&
           library.Has(CpuEntryPoint::Wincpufeatures);
}

}  // namespace

bool ReadProcessorInfo(ReportPage& page, CpuLibraryLoader& loader) {
    CpuLibraryLoad load = loader.Load("cpuinf32");
    // A library that lacks one of the three entry points is no more use than
    // a missing one: it is unloaded before anything is called, and the user
    // gets the same message, with the three lines left as they were.
    if (load.library && !HasAllEntryPoints(*load.library)) load.library.reset();
    if (!load.library) {
        page.ShowMessage(kLibraryMissingMessage);
        return false;
    }
    CpuInfoLibrary& library = *load.library;
    SystemReport& report = page.Report();

    const uint32_t code = library.CallWincpuid() & 0xFFFF;
    if (const char* name = FamilyName(code & ~kCloneBit)) report.processorType = name;
    if (code & kCloneBit) report.processorType += " Clone";

    const CpuSpeedRecord speed = library.CallCpuspeed(0);
    if (speed.cycles != 0 || speed.ticks != 0) {
        report.processorSpeed = std::to_string(static_cast<int>(speed.frequencyMhz)) + " MHz";
    } else {
        report.processorSpeed = "N/A";
    }

    report.mmxSupport = (library.CallWincpufeatures() & kMmxBit) ? "Yes" : "No";

    load.library.reset();
    page.PushValues();
    return true;
}
