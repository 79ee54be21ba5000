#pragma once
// What the spy libraries share: whether they are inside the program spied
// on (the one whose file name CDTOOLS_SPY_PROGRAM holds, not the test that
// loads a library to hook with it), and the log they append their lines to
// (the file CDTOOLS_SPY_LOG names).

#include <windows.h>

#include <cstring>

namespace {

void Tell(const char* line) {
    char log[MAX_PATH];
    const DWORD length = GetEnvironmentVariableA("CDTOOLS_SPY_LOG", log, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return;
    for (int attempt = 0; attempt < 200; ++attempt) {
        // Readable while it is written: a test reading the log must never
        // find it locked and take that for an empty log. Complete lines
        // only are read, so a line half written is not seen.
        HANDLE file = CreateFileA(log, FILE_APPEND_DATA, FILE_SHARE_READ, nullptr, OPEN_ALWAYS,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file != INVALID_HANDLE_VALUE) {
            DWORD written = 0;
            WriteFile(file, line, static_cast<DWORD>(std::strlen(line)), &written, nullptr);
            CloseHandle(file);
            return;
        }
        Sleep(5);
    }
}

bool IsSpiedOn() {
    char wanted[MAX_PATH];
    const DWORD length = GetEnvironmentVariableA("CDTOOLS_SPY_PROGRAM", wanted, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return false;
    char path[MAX_PATH];
    const DWORD pathLength = GetModuleFileNameA(nullptr, path, MAX_PATH);
    if (pathLength == 0 || pathLength >= MAX_PATH) return false;
    const char* name = std::strrchr(path, '\\');
    return lstrcmpiA(name ? name + 1 : path, wanted) == 0;
}

}  // namespace
