#include <windows.h>

#include "platform/processes/process_control.h"

LengthAnswer Win32ProcessControl::ModulePath() {
    char buffer[modulePathBufferSize];
    LengthAnswer answer;
    answer.length = GetModuleFileNameA(GetModuleHandleA(nullptr), buffer, modulePathBufferSize);
    // A cut path is not terminated on XP; the length says how much is there.
    answer.text.assign(buffer, answer.length < modulePathBufferSize ? answer.length : modulePathBufferSize);
    return answer;
}

LengthAnswer Win32ProcessControl::CurrentDirectory() {
    char buffer[currentDirectoryBufferSize];
    LengthAnswer answer;
    answer.length = GetCurrentDirectoryA(currentDirectoryBufferSize, buffer);
    if (answer.length > 0 && answer.length < currentDirectoryBufferSize) answer.text.assign(buffer, answer.length);
    return answer;
}

bool Win32ProcessControl::ChangeDirectory(const std::string& path) {
    return SetCurrentDirectoryA(path.c_str()) != FALSE;
}

bool Win32ProcessControl::IsFile(const std::string& path) {
    const DWORD attributes = GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

unsigned Win32ProcessControl::StartProgram(const std::string& commandLine) {
    // WinExec answers only a few codes; the system's own reason, such as
    // ERROR_ELEVATION_REQUIRED, is left in the last error.
    SetLastError(ERROR_SUCCESS);
    const unsigned result = WinExec(commandLine.c_str(), SW_SHOWDEFAULT);
    startError = result > 31 ? 0 : GetLastError();
    return result;
}

void Win32ProcessControl::ExitProcess(unsigned code) { ::ExitProcess(code); }
