#include "platform/cpu_library.h"

#include <windows.h>

#include <string>

#include "platform/code_page.h"
#include "platform/handles.h"

namespace {

struct ModuleTraits {
    using Handle = HMODULE;
    static Handle None() { return nullptr; }
    static void Close(Handle module) { FreeLibrary(module); }
};
using OwnedModule = UniqueHandle<ModuleTraits>;

class Win32CpuInfoLibrary final : public CpuInfoLibrary {
public:
    explicit Win32CpuInfoLibrary(OwnedModule loaded) : module(std::move(loaded)) {
        wincpuid = reinterpret_cast<WincpuidFunction>(
            reinterpret_cast<void*>(GetProcAddress(module.Get(), "wincpuid")));
        wincpufeatures = reinterpret_cast<WincpufeaturesFunction>(
            reinterpret_cast<void*>(GetProcAddress(module.Get(), "wincpufeatures")));
        cpuspeed = reinterpret_cast<CpuspeedFunction>(
            reinterpret_cast<void*>(GetProcAddress(module.Get(), "cpuspeed")));
    }

    bool Has(CpuEntryPoint entry) const override {
        switch (entry) {
        case CpuEntryPoint::Wincpuid: return wincpuid != nullptr;
        case CpuEntryPoint::Wincpufeatures: return wincpufeatures != nullptr;
        case CpuEntryPoint::Cpuspeed: return cpuspeed != nullptr;
        }
        return false;
    }
    uint32_t CallWincpuid() override { return wincpuid ? wincpuid() : 0; }
    uint32_t CallWincpufeatures() override { return wincpufeatures ? wincpufeatures() : 0; }
    CpuSpeedRecord CallCpuspeed(int clocks) override {
        return cpuspeed ? cpuspeed(clocks) : CpuSpeedRecord{0, 0, 0, 0};
    }

private:
    OwnedModule module;
    WincpuidFunction wincpuid = nullptr;
    WincpufeaturesFunction wincpufeatures = nullptr;
    CpuspeedFunction cpuspeed = nullptr;
};

// Takes the current directory out of the library search while keeping the
// program's folder and the system folders. Once SetDllDirectoryA has been
// given a folder, the system searches the program's folder, that folder, the
// system folders and PATH, and no longer the current directory. The program's
// own folder is given rather than "": that is searched first anyway, and Wine
// takes "" as "back to the default order", current directory included.
// Looked up at run time: kernel32 lacks the call before XP SP1, and the
// program must still start there (it then searches as it always did).
void ExcludeCurrentDirectoryFromSearch() {
    using SetDllDirectoryFunction = BOOL(WINAPI*)(LPCSTR);
    HMODULE kernel = GetModuleHandleA("kernel32.dll");
    if (!kernel) return;
    auto setDllDirectory = reinterpret_cast<SetDllDirectoryFunction>(
        reinterpret_cast<void*>(GetProcAddress(kernel, "SetDllDirectoryA")));
    if (!setDllDirectory) return;
    char program[MAX_PATH];
    const DWORD length = GetModuleFileNameA(nullptr, program, sizeof program);
    std::string folder;
    if (length > 0 && length < sizeof program) {
        const std::string path(program, length);
        const size_t lastSlash = FindLastCharacter(path, '\\', SystemCodePage());
        // A drive's root keeps its backslash: "C:" alone is drive C's current directory.
        if (lastSlash != std::string::npos) folder = path.substr(0, lastSlash == 2 ? 3 : lastSlash);
    }
    setDllDirectory(folder.c_str());
}

}  // namespace

CpuLibraryLoad Win32CpuLibraryLoader::Load(const std::string& name) {
    ExcludeCurrentDirectoryFromSearch();
    CpuLibraryLoad result;
    // No "cannot find" or "bad image" box from the system: the caller tells
    // the user in its own words.
    const UINT oldMode = SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
    OwnedModule module(LoadLibraryA(name.c_str()));
    const DWORD error = module ? 0 : GetLastError();
    SetErrorMode(oldMode);
    if (!module) {
        result.systemError = error;
        result.outcome = (error == ERROR_MOD_NOT_FOUND || error == ERROR_FILE_NOT_FOUND ||
                          error == ERROR_PATH_NOT_FOUND)
                             ? CpuLibraryOutcome::Absent
                             : CpuLibraryOutcome::Broken;
        return result;
    }
    result.outcome = CpuLibraryOutcome::Loaded;
    result.library = std::make_unique<Win32CpuInfoLibrary>(std::move(module));
    return result;
}
