#include <windows.h>

#include "platform/processes/shell_tools.h"

#include "platform/files/files.h"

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

unsigned Win32ShellTools::StartProgram(const std::string& program, const std::string& commandLine) {
    STARTUPINFOA startup{};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = SW_SHOWDEFAULT;
    PROCESS_INFORMATION info{};
    // The call may write into the command line.
    std::string line = commandLine;
    if (!CreateProcessA(program.c_str(), &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info)) {
        // WinExec's codes: the system's error where it is below 32, else
        // "bad format" (a file that is no program gives 193).
        const DWORD error = GetLastError();
        return error < 32 ? error : ERROR_BAD_FORMAT;
    }
    // As WinExec: give the tool a moment to come up before going on.
    WaitForInputIdle(info.hProcess, 30000);
    CloseHandle(info.hThread);
    CloseHandle(info.hProcess);
    return 33;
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

bool Win32ShellTools::CallWinHelp(std::uintptr_t owner, const std::string& path, unsigned command,
                                  std::uintptr_t data) {
    return ::WinHelpA(reinterpret_cast<HWND>(owner), path.c_str(), command, data) != FALSE;
}
