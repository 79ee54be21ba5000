#include <windows.h>

#include "platform/shell_tools.h"

#include "platform/files.h"

namespace {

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
    // The same exclusive open as every other read of ours; the file closes
    // again as the result goes.
    return Win32FileOpener().OpenExclusive(path).status == FileStatus::Ok;
}

bool Win32ShellTools::WinHelp(std::uintptr_t owner, const std::string& path,
                              unsigned command, std::uintptr_t data) {
    return ::WinHelpA(reinterpret_cast<HWND>(owner), path.c_str(), command, data) != FALSE;
}
