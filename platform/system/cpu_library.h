#pragma once
// Loading the CPU-information library by name and calling its three entry
// points. Pure header: the reader and its fake build on the host too.

#include <cstdint>
#include <memory>
#include <string>

#include "platform/system/cpu_library_exports.h"

enum class CpuEntryPoint { Wincpuid, Wincpufeatures, Cpuspeed };

// A loaded library; destroying it unloads it. Any entry point may be absent:
// ask Has() first. Calling an absent one calls nothing and answers 0 (a zero
// record for cpuspeed).
class CpuInfoLibrary {
public:
    virtual ~CpuInfoLibrary() = default;

    virtual bool Has(CpuEntryPoint entry) const = 0;
    virtual uint32_t CallWincpuid() = 0;
    virtual uint32_t CallWincpufeatures() = 0;
    virtual CpuSpeedRecord CallCpuspeed(int clocks) = 0;
};

enum class CpuLibraryOutcome {
    Loaded,
    // No such library where it is looked for. Windows gives the same answer
    // (ERROR_MOD_NOT_FOUND) when a DLL the library imports is missing.
    Absent,
    Broken,  // found, but it would not load (bad image, an imported function missing, ...)
};

struct CpuLibraryLoad {
    CpuLibraryOutcome outcome = CpuLibraryOutcome::Absent;
    std::unique_ptr<CpuInfoLibrary> library;  // set exactly when Loaded
    uint32_t systemError = 0;             // the loader's error code otherwise
};

class CpuLibraryLoader {
public:
    virtual ~CpuLibraryLoader() = default;

    // `name`: the library's file name without its ".dll".
    virtual CpuLibraryLoad Load(const std::string& name) = 0;
};

// LoadLibraryExA / GetProcAddress / FreeLibrary, the library taken by its
// full path in one folder only: the program's own, unless another is given.
// Never the current directory or a PATH folder, where a file of that name
// is not the one shipped beside the program. Keeps no state between loads,
// so it may run on any thread.
class Win32CpuLibraryLoader final : public CpuLibraryLoader {
public:
    Win32CpuLibraryLoader() = default;
    explicit Win32CpuLibraryLoader(std::string folder);
    CpuLibraryLoad Load(const std::string& name) override;

private:
    std::string folder;  // empty: the program's own
};
