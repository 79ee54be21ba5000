#include "platform/system/system_library_win32.h"

#include "platform/files/code_page.h"
#include "platform/system/library_search.h"

namespace {

// Both folder calls answer the length copied, 0 on failure, or the size
// needed (more than the buffer) when the path does not fit.
std::string FileInFolder(const char* folder, UINT length, const std::string& name) {
    if (length == 0 || length >= MAX_PATH) return {};
    std::string path(folder, length);
    if (path.back() != '\\') path += '\\';
    return path + name;
}

using ThreadErrorModeFunction = BOOL(WINAPI*)(DWORD, LPDWORD);

// Error boxes off for this thread alone where the system can (Windows 7 and
// later), so that a load on one thread does not change what another shows;
// for the whole process before that.
class QuietErrors {
public:
    QuietErrors() {
        setThreadMode = EntryPoint<ThreadErrorModeFunction>(GetModuleHandleA("kernel32.dll"), "SetThreadErrorMode");
        const DWORD quiet = SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX;
        if (!setThreadMode || !setThreadMode(quiet, &old)) {
            setThreadMode = nullptr;
            old = SetErrorMode(quiet);
        }
    }
    ~QuietErrors() {
        if (setThreadMode) {
            setThreadMode(old, nullptr);
        } else {
            SetErrorMode(old);
        }
    }
    QuietErrors(const QuietErrors&) = delete;
    QuietErrors& operator=(const QuietErrors&) = delete;

private:
    ThreadErrorModeFunction setThreadMode = nullptr;
    DWORD old = 0;
};

}  // namespace

std::string SystemFolderFile(const std::string& name) {
    char folder[MAX_PATH];
    return FileInFolder(folder, GetSystemDirectoryA(folder, MAX_PATH), name);
}

std::string ProgramFolderFile(const std::string& name) {
    char program[MAX_PATH];
    const DWORD length = GetModuleFileNameA(nullptr, program, MAX_PATH);
    // A truncated path would name another folder.
    if (length == 0 || length >= MAX_PATH) return {};
    const std::string path(program, length);
    const size_t lastSlash = FindLastCharacter(path, '\\', SystemCodePage());
    if (lastSlash == std::string::npos) return {};
    return path.substr(0, lastSlash + 1) + name;
}

void NarrowLibrarySearch() {
    const HMODULE kernel = GetModuleHandleA("kernel32.dll");
    // Not in the headers for the oldest systems the programs run on.
    constexpr DWORD searchSystem32 = 0x00000800;  // LOAD_LIBRARY_SEARCH_SYSTEM32
    using SetDefaultFunction = BOOL(WINAPI*)(DWORD);
    const auto setDefault = EntryPoint<SetDefaultFunction>(kernel, "SetDefaultDllDirectories");
    if (setDefault && setDefault(searchSystem32)) return;
    // An empty folder takes the current directory out of the search (XP SP1
    // and later); the program's folder, searched first, stays in it.
    using SetDirectoryFunction = BOOL(WINAPI*)(LPCSTR);
    const auto setDirectory = EntryPoint<SetDirectoryFunction>(kernel, "SetDllDirectoryA");
    if (setDirectory) setDirectory("");
}

LibraryLoad LoadLibraryAt(const std::string& path) {
    LibraryLoad load;
    if (path.empty()) {
        load.error = ERROR_FILE_NOT_FOUND;
        return load;
    }
    QuietErrors quiet;
    // The library's own imports are then looked for in its folder first,
    // not in the current directory's.
    load.module.Reset(LoadLibraryExA(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH));
    if (!load.module) load.error = GetLastError();
    return load;
}
