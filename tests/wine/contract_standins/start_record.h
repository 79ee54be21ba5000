#pragma once
// How a stand-in was started, appended as one line to the file that the
// variable CDTOOLS_STANDIN_LOG names (nothing is written without it):
//   program path TAB process id TAB command line TAB current directory LF

#include <windows.h>

#include <string>

namespace standin {

inline std::string OwnPath() {
    char path[MAX_PATH];
    const DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
    return std::string(path, length < MAX_PATH ? length : 0);
}

inline void RecordStart() {
    char log[MAX_PATH];
    const DWORD logLength = GetEnvironmentVariableA("CDTOOLS_STANDIN_LOG", log, MAX_PATH);
    if (logLength == 0 || logLength >= MAX_PATH) return;
    char dir[MAX_PATH];
    const DWORD dirLength = GetCurrentDirectoryA(MAX_PATH, dir);
    const std::string line = OwnPath() + '\t' + std::to_string(GetCurrentProcessId()) + '\t' + GetCommandLineA() +
                             '\t' + std::string(dir, dirLength < MAX_PATH ? dirLength : 0) + '\n';
    // Stand-ins started together take turns: the file is opened exclusively.
    for (int attempt = 0; attempt < 200; ++attempt) {
        HANDLE file = CreateFileA(log, FILE_APPEND_DATA, 0, nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file != INVALID_HANDLE_VALUE) {
            DWORD written = 0;
            WriteFile(file, line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
            CloseHandle(file);
            return;
        }
        Sleep(10);
    }
}

}  // namespace standin
