#include "tests/wine/support/spy.h"

#include <cstdio>

#include "tests/wine/support/files.h"

namespace wine_support {

Spy::Spy(const std::string& libraryName) {
    path = dir.Path() + "\\spy.log";
    SetEnvironmentVariableA("CDTOOLS_SPY_LOG", path.c_str());
    SetEnvironmentVariableA("CDTOOLS_SPY_PROGRAM", "Tapstart.exe");
    library = LoadLibraryA((BinDir() + "\\" + libraryName).c_str());
}

Spy::~Spy() {
    for (HHOOK hook : hooks) UnhookWindowsHookEx(hook);
    if (library) FreeLibrary(library);
    SetEnvironmentVariableA("CDTOOLS_SPY_LOG", nullptr);
    SetEnvironmentVariableA("CDTOOLS_SPY_PROGRAM", nullptr);
}

bool Spy::HookEverywhere(int kind, const char* procedure) {
    if (!library) return false;
    auto proc = reinterpret_cast<HOOKPROC>(reinterpret_cast<void*>(GetProcAddress(library, procedure)));
    if (!proc) return false;
    HHOOK hook = SetWindowsHookExA(kind, proc, library, 0);
    if (!hook) return false;
    hooks.push_back(hook);
    return true;
}

std::vector<std::string> Spy::Lines() const { return CompleteLines(path); }

std::vector<std::string> Spy::TakeAll() {
    const std::vector<std::string> all = Lines();
    if (all.size() <= taken) return {};
    const auto from = all.begin() + static_cast<std::ptrdiff_t>(taken);
    taken = all.size();
    return std::vector<std::string>(from, all.end());
}

std::vector<std::string> Spy::TakeThrough(const std::string& head, DWORD timeoutMs) {
    std::vector<std::string> lines;
    WaitUntil(
        [&] {
            const std::vector<std::string> all = Lines();
            for (size_t i = taken; i < all.size(); ++i) {
                if (all[i].compare(0, head.size(), head) == 0) {
                    lines.assign(all.begin() + static_cast<std::ptrdiff_t>(taken),
                                 all.begin() + static_cast<std::ptrdiff_t>(i) + 1);
                    taken = i + 1;
                    return true;
                }
            }
            return false;
        },
        timeoutMs);
    return lines;
}

std::string Hwnd(HWND window) {
    char text[32];
    std::snprintf(text, sizeof(text), "%p", static_cast<void*>(window));
    return text;
}

}  // namespace wine_support
