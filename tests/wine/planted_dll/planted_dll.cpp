// A DLL planted where a program must not take its libraries from. It does
// nothing but leave a mark that it was loaded: a file beside itself named
// like it with ".loaded" appended, written from DllMain before any code of
// the program that loaded it runs. It exports nothing, so a program that
// imports a library of its name statically does not start at all.

#include <windows.h>

BOOL WINAPI DllMain(HINSTANCE module, DWORD reason, LPVOID) {
    if (reason != DLL_PROCESS_ATTACH) return TRUE;
    char path[MAX_PATH];
    const DWORD length = GetModuleFileNameA(module, path, MAX_PATH - 8);
    if (length == 0 || length >= MAX_PATH - 8) return TRUE;
    lstrcpyA(path + length, ".loaded");
    HANDLE mark = CreateFileA(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (mark != INVALID_HANDLE_VALUE) {
        DWORD written = 0;
        WriteFile(mark, "loaded\r\n", 8, &written, nullptr);
        CloseHandle(mark);
    }
    return TRUE;
}
