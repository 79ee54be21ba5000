/*
 * Loads the library from one full path and wraps it in an object that owns the module and its
 * looked-up entry points. Load sorts a failure into absent or broken and keeps the system's code.
 * On success the module moves into the wrapper, so the functions stay callable as long as the
 * caller keeps that object.
 */
#include "platform/system/cpu_library.h"

#include <windows.h>

#include <string>

#include "platform/system/system_library_win32.h"

namespace {

class Win32CpuInfoLibrary final : public CpuInfoLibrary {
public:
    explicit Win32CpuInfoLibrary(OwnedModule loaded) : module(std::move(loaded)) {
        wincpuid = EntryPoint<WincpuidFunction>(module.Get(), "wincpuid");
        wincpufeatures = EntryPoint<WincpufeaturesFunction>(module.Get(), "wincpufeatures");
        cpuspeed = EntryPoint<CpuspeedFunction>(module.Get(), "cpuspeed");
    }

    bool Has(CpuEntryPoint entry) const override {
        switch (entry) {
        case CpuEntryPoint::Wincpuid: return wincpuid != nullptr;
        case CpuEntryPoint::Wincpufeatures: return wincpufeatures != nullptr;
        case CpuEntryPoint::Cpuspeed: return cpuspeed != nullptr;
        }
        // Reached only by a value outside the enumeration.
        return false;
    }
    uint32_t CallWincpuid() override { return wincpuid ? wincpuid() : 0; }
    uint32_t CallWincpufeatures() override { return wincpufeatures ? wincpufeatures() : 0; }
    CpuSpeedRecord CallCpuspeed(int clocks) override {
        return cpuspeed ? cpuspeed(clocks) : CpuSpeedRecord{0, 0, 0, 0};
    }

private:
    // Must outlive the pointers below, which lead into the loaded module's code.
    OwnedModule module;
    WincpuidFunction wincpuid = nullptr;
    WincpufeaturesFunction wincpufeatures = nullptr;
    CpuspeedFunction cpuspeed = nullptr;
};

}  // namespace

Win32CpuLibraryLoader::Win32CpuLibraryLoader(std::string folder) : folder(std::move(folder)) {}

CpuLibraryLoad Win32CpuLibraryLoader::Load(const std::string& name) {
    // By its full path only: with the program's own copy missing, a library
    // of that name in the current directory or a PATH folder is somebody
    // else's, and is not run.
    const std::string file = name + ".dll";
    // When the program's folder cannot be determined, the path is empty; LoadLibraryAt then
    // answers ERROR_FILE_NOT_FOUND, which counts as Absent below.
    LibraryLoad load = LoadLibraryAt(folder.empty() ? ProgramFolderFile(file) : folder + "\\" + file);
    CpuLibraryLoad result;
    if (!load.module) {
        result.systemError = load.error;
        // Any other code means Broken: ERROR_BAD_EXE_FORMAT, for example, from a file that is no
        // valid image.
        result.outcome = (load.error == ERROR_MOD_NOT_FOUND || load.error == ERROR_FILE_NOT_FOUND ||
                          load.error == ERROR_PATH_NOT_FOUND)
                             ? CpuLibraryOutcome::Absent
                             : CpuLibraryOutcome::Broken;
        return result;
    }
    result.outcome = CpuLibraryOutcome::Loaded;
    result.library = std::make_unique<Win32CpuInfoLibrary>(std::move(load.module));
    return result;
}
