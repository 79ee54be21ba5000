// An installer that waits for its user before it installs anything, as most
// do: a question box first. Its start and, once the box is answered, the
// answer are appended to the file CDTOOLS_STANDIN_LOG names, so a test can
// tell that nobody pressed anything in it.
#include <windows.h>

#include <string>

#include "tests/wine/contract_standins/start_record.h"

namespace {

void Append(const std::string& line) {
    char log[MAX_PATH];
    const DWORD length = GetEnvironmentVariableA("CDTOOLS_STANDIN_LOG", log, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return;
    HANDLE file = CreateFileA(log, FILE_APPEND_DATA, 0, nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return;
    DWORD written = 0;
    WriteFile(file, line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
    CloseHandle(file);
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    standin::RecordStart();
    const int answer = MessageBoxA(nullptr, "Install the walk test's product?", "Waiting Setup",
                                   MB_YESNO | MB_ICONQUESTION | MB_SETFOREGROUND);
    Append("answered " + std::to_string(answer) + "\n");
    return 0;
}
