#include <windows.h>

#include "platform/shell_tools.h"

#include "platform/handles.h"

namespace {

struct FileTraits {
    using Handle = HANDLE;
    static Handle None() { return INVALID_HANDLE_VALUE; }
    static void Close(Handle h) { CloseHandle(h); }
};

constexpr UINT folderBufferSize = 260;

// Both folder calls answer the length copied, 0 on failure, or the size
// needed (more than the buffer) when the path does not fit.
template <typename Query>
std::optional<std::string> ReadFolder(Query query) {
    char buffer[folderBufferSize];
    const UINT length = query(buffer, folderBufferSize);
    if (length == 0 || length >= folderBufferSize) return std::nullopt;
    return std::string(buffer, length);
}

}  // namespace

unsigned Win32ShellTools::RunCommand(const std::string& commandLine) {
    return WinExec(commandLine.c_str(), SW_SHOWDEFAULT);
}

std::optional<std::string> Win32ShellTools::SystemFolder() {
    return ReadFolder(GetSystemDirectoryA);
}

std::optional<std::string> Win32ShellTools::WindowsFolder() {
    return ReadFolder(GetWindowsDirectoryA);
}

bool Win32ShellTools::CanOpenExclusively(const std::string& path) {
    // Share mode 0 fails while any other handle has the file open.
    UniqueHandle<FileTraits> file(CreateFileA(path.c_str(), GENERIC_READ, 0, nullptr,
                                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    return static_cast<bool>(file);
}

bool Win32ShellTools::WinHelp(std::uintptr_t owner, const std::string& path,
                              unsigned command, std::uintptr_t data) {
    return ::WinHelpA(reinterpret_cast<HWND>(owner), path.c_str(), command, data) != FALSE;
}
