/*
 * Writes one line to standard error, falling back to the parent process's console when the
 * inherited handle is missing or writing to it fails.
 */
#include <windows.h>

#include "platform/app/standard_error.h"

namespace {

bool WriteAll(HANDLE out, const std::string& text) {
    size_t done = 0;
    while (done < text.size()) {
        DWORD wrote = 0;
        // A write may take only part of the text, so the next pass resumes at done. Success with
        // zero bytes counts as failure, or the loop might never end.
        if (!WriteFile(out, text.data() + done, static_cast<DWORD>(text.size() - done), &wrote, nullptr) || !wrote) {
            return false;
        }
        done += wrote;
    }
    return true;
}

}  // namespace

void WriteStandardErrorLine(const std::string& line) {
    const std::string text = line + "\r\n";
    HANDLE inherited = GetStdHandle(STD_ERROR_HANDLE);
    if (inherited && inherited != INVALID_HANDLE_VALUE && WriteAll(inherited, text)) return;
    // Started from a console without redirection: the parent's console.
    if (!AttachConsole(ATTACH_PARENT_PROCESS)) return;
    HANDLE console = CreateFileA("CONOUT$", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                 OPEN_EXISTING, 0, nullptr);
    if (console != INVALID_HANDLE_VALUE) {
        WriteAll(console, text);
        CloseHandle(console);
    }
    FreeConsole();
}
