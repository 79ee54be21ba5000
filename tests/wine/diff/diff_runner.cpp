// The generated differential test's Windows driver: for each disc made by
// diffdiscs (tests/diff), in one Wine session, it asks for the disc in the
// CD-ROM drive D: (run_diff.sh points the drive at it), writes its registry
// value, runs tapcheck.exe on the drive's root and then starts the real
// launcher from there as the shell starts it, and records what the launcher did: what it
// started or the message it showed, its window and whether the picture was
// drawn, and what the case's Enter, Escape or click then did.
//
//   diff_runner ROOT FIRST COUNT [EVERY]
//
// Each start of a program costs up to minutes under emulation, so
// tapcheck.exe's own main is built into this program and runs here on each
// disc; on every EVERYth disc (1 by default: each) tapcheck.exe itself runs
// too, and its output must be the same.
//
// ROOT holds the discs' folders (ROOT\N) and the hand-over folder
// ROOT\control: the driver makes want-N when it is ready for disc N and
// waits for in-N, which says D: holds it.

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "launcher/authoring/walk/desktop/programs_win32.h"
#include "tests/wine/support/console.h"
#include "tests/wine/support/input.h"
#include "tests/wine/support/launcher_disc.h"
#include "tests/wine/support/program.h"
#include "tests/wine/support/standin_log.h"

using namespace wine_support;

// tapcheck.exe's main, built into this program under another name.
int tapcheck_main(int argc, char** argv);

namespace {

// Under emulation a program's start can take a minute; these bound the waits.
constexpr DWORD startWait = 180000;
constexpr DWORD actionWait = 180000;
// After a click outside the regions nothing happens: the launcher, idle
// again with the click taken, still shows its window this long afterwards
// (stretched by desktop::Patience: under emulation the installer a click
// starts takes a minute to tell of its start, and the launcher counts as idle
// meanwhile, so such a click was taken for one that started nothing).
constexpr DWORD openWait = 3000;

std::string Bytes(const std::string& hex) {
    if (hex == "-") return {};
    std::string out;
    for (size_t i = 0; i + 1 < hex.size(); i += 2) {
        out += static_cast<char>(std::strtoul(hex.substr(i, 2).c_str(), nullptr, 16));
    }
    return out;
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

void WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

bool Exists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// The file a Windows path names, as the file system names it: Wine's own
// lookup gives its Unix path, which is turned back into D:\ or C:\ .
std::string RealName(const std::string& path) {
    using UnixName = char*(CDECL*)(LPCWSTR);
    static const auto unixName =
        reinterpret_cast<UnixName>(reinterpret_cast<void*>(
            GetProcAddress(GetModuleHandleA("kernel32.dll"), "wine_get_unix_file_name")));
    if (!unixName || path.empty()) return path;
    std::wstring wide(path.begin(), path.end());
    char* found = unixName(wide.c_str());
    if (!found) return path;
    std::string name = found;
    HeapFree(GetProcessHeap(), 0, found);
    for (const char* drive : {"d:", "c:"}) {
        const std::string mark = std::string("/dosdevices/") + drive;
        const size_t at = name.find(mark);
        if (at == std::string::npos) continue;
        std::string rest = name.substr(at + mark.size());
        for (char& c : rest) {
            if (c == '/') c = '\\';
        }
        return std::string(1, static_cast<char>(drive[0] - 'a' + 'A')) + ":" + (rest.empty() ? "\\" : rest);
    }
    return path;
}

struct Case {
    bool registry = false;
    std::string key, name, data;
    DWORD type = REG_SZ;
    std::string action = "enter";
    int x = 0, y = 0;
};

Case ReadCase(const std::string& path) {
    Case c;
    std::stringstream lines(ReadFile(path));
    std::string word;
    while (lines >> word) {
        if (word == "registry") {
            std::string key;
            lines >> key;
            if (key == "none") continue;
            std::string name, data;
            lines >> name >> c.type >> data;
            c.registry = true;
            c.key = Bytes(key);
            c.name = Bytes(name);
            c.data = Bytes(data);
        } else if (word == "action") {
            lines >> c.action;
            if (c.action == "click") lines >> c.x >> c.y;
        }
    }
    return c;
}

// The launcher's visible windows: its message box or its splash, once painted.
HWND MessageBoxOf(const Program& launcher) {
    for (HWND window : launcher.TopWindows()) {
        if (IsMessageBox(window)) return window;
    }
    return nullptr;
}

HWND SplashOf(const Program& launcher) {
    for (HWND window : launcher.TopWindows()) {
        if (!IsMessageBox(window) && WindowText(window) == "TapStart") return window;
    }
    return nullptr;
}

// Whether any of a grid of points of the client area shows something else
// than the window's background.
bool Drawn(HWND splash, const RECT& client) {
    const COLORREF background = GetSysColor(COLOR_3DFACE);
    HDC screen = GetDC(nullptr);
    bool drawn = false;
    const int w = client.right, h = client.bottom;
    for (int i = 0; i < 7 && !drawn; ++i) {
        for (int j = 0; j < 7 && !drawn; ++j) {
            POINT p{w * (2 * i + 1) / 14, h * (2 * j + 1) / 14};
            ClientToScreen(splash, &p);
            const COLORREF shown = GetPixel(screen, p.x, p.y);
            drawn = shown != CLR_INVALID && shown != background;
        }
    }
    ReleaseDC(nullptr, screen);
    return drawn;
}

// Whether the launcher waits for input with none pending: it has taken the
// click and is not inside a start, which holds it until the program started
// waits for input itself.
bool Idle(const Program& launcher) {
    HANDLE process = OpenProcess(SYNCHRONIZE | PROCESS_QUERY_INFORMATION, FALSE, launcher.Id());
    if (!process) return false;
    const bool idle = WaitForInputIdle(process, 0) == 0;
    CloseHandle(process);
    return idle;
}

// One start the stand-ins told of, as record lines under `what`.
std::string StartLines(const std::string& what, const StandInStart& start) {
    const bool product = RealName(start.program).rfind("C:\\", 0) == 0;
    return what + "\t" + (product ? "product" : "installer") + "\n" + what + "-program\t" +
           RealName(start.program) + "\n" + what + "-dir\t" + RealName(start.currentDir) + "\n";
}

// Watches the launcher after something was asked of it: the message it
// shows (pressed away), the program it starts, or its end.
std::string Watch(Program& launcher, const StandInLog& log, const std::string& what, bool splashShown,
                  DWORD timeoutMs) {
    const DWORD begin = GetTickCount();
    std::string record;
    bool done = WaitUntil(
        [&] {
            if (!log.Starts().empty()) return true;
            if (HWND box = MessageBoxOf(launcher)) {
                std::string text = MessageBoxText(box);
                for (char& c : text) {
                    if (c == '\n' || c == '\r') c = ' ';
                }
                record = what + "\tmessage\n" + what + "-message\t" + text + "\n";
                PressOk(box);
                return true;
            }
            if (!launcher.Running()) return true;
            if (splashShown && GetTickCount() - begin > desktop::Patience(openWait) && Idle(launcher) && SplashOf(launcher) &&
                log.Starts().empty() && !MessageBoxOf(launcher)) {
                record = what + "\topen\n";
                return true;
            }
            return false;
        },
        timeoutMs);
    if (!record.empty()) return record;
    if (!done) return what + "\ttimeout\n";
    const std::vector<StandInStart> starts = log.WaitForStarts(1, launcher.Running() ? 10000 : 2000);
    if (!starts.empty()) return StartLines(what, starts.front());
    if (!launcher.Running()) return what + (splashShown ? "\tclosed\n" : "\tsilent\n");
    return what + "\ttimeout\n";
}

// tapcheck.exe's run on D:\ --json, here: its own main, its output into
// `file`; the driver's current folder is kept.
void CheckHere(const std::string& file) {
    char before[MAX_PATH] = {};
    GetCurrentDirectoryA(MAX_PATH, before);
    std::fflush(stdout);
    if (std::freopen(file.c_str(), "wb", stdout)) {
        char program[] = "tapcheck", json[] = "--json", drive[] = "D:\\";
        char* arguments[] = {program, json, drive, nullptr};
        tapcheck_main(3, arguments);
        std::fflush(stdout);
        std::fclose(stdout);
    }
    SetCurrentDirectoryA(before);
}

std::string RunDisc(const std::string& folder, bool withExe) {
    const Case c = ReadCase(folder + "\\case.txt");
    HKEY key = nullptr;
    if (c.registry && RegCreateKeyExA(HKEY_USERS, c.key.c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key,
                                      nullptr) == ERROR_SUCCESS) {
        RegSetValueExA(key, c.name.c_str(), 0, c.type, reinterpret_cast<const BYTE*>(c.data.data()),
                       static_cast<DWORD>(c.data.size()));
        RegCloseKey(key);
    }
    StandInLog log;
    CheckHere(folder + "\\tapcheck.json");
    std::string record;
    if (withExe) {
        const ConsoleRun check = RunConsole("\"" + BinDir() + "\\tapcheck.exe\" --json D:\\", 120000);
        if (!check.finished || check.output != ReadFile(folder + "\\tapcheck.json")) {
            record += "failed\ttapcheck.exe said otherwise than its main run here: " + check.output + "\n";
        }
    }
    {
        Program launcher("D:\\Tapstart.exe", "D:\\", "", Program::Wait::Nothing);
        if (!launcher.Started()) {
            record = "failed\tthe launcher did not start (" + std::to_string(GetLastError()) + ")\n";
        } else {
            HWND splash = nullptr;
            const bool settled = WaitUntil(
                [&] {
                    splash = SplashOf(launcher);
                    return splash || MessageBoxOf(launcher) || !launcher.Running() || !log.Starts().empty();
                },
                startWait);
            if (!settled) {
                record = "start\ttimeout\n";
            } else if (!splash) {
                record = Watch(launcher, log, "start", false, startWait);
            } else {
                record = "start\tsplash\n";
                BringToFront(splash);
                Settle(300);
                RECT client{};
                GetClientRect(splash, &client);
                record += "window\t" + std::to_string(client.right) + " x " + std::to_string(client.bottom) +
                          (Drawn(splash, client) ? " drawn\n" : " blank\n");
                BringToFront(splash);
                if (c.action == "enter") {
                    PressKey(VK_RETURN);
                } else if (c.action == "escape") {
                    PressKey(VK_ESCAPE);
                } else {
                    POINT p{c.x, c.y};
                    ClientToScreen(splash, &p);
                    ClickAt(p);
                }
                record += Watch(launcher, log, "after", true, actionWait);
                if (launcher.Running() && SplashOf(launcher)) {
                    BringToFront(SplashOf(launcher));
                    PressKey(VK_ESCAPE);
                }
            }
            if (!launcher.WaitForExit(10000)) record += "note\tthe launcher was ended by the driver\n";
        }
    }
    log.EndAll();
    if (c.registry) RegDeleteKeyA(HKEY_USERS, c.key.c_str());
    return record;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4 && argc != 5) {
        std::fprintf(stderr, "usage: diff_runner ROOT FIRST COUNT [EVERY]\n");
        return 2;
    }
    const std::string root = argv[1];
    const unsigned first = static_cast<unsigned>(std::strtoul(argv[2], nullptr, 10));
    const unsigned count = static_cast<unsigned>(std::strtoul(argv[3], nullptr, 10));
    const unsigned every = argc == 5 ? std::max(1ul, std::strtoul(argv[4], nullptr, 10)) : 1;
    // Out of the drive that changes under it.
    SetCurrentDirectoryA(BinDir().c_str());
    for (unsigned n = first; n < first + count; ++n) {
        const std::string number = std::to_string(n);
        WriteFile(root + "\\control\\want-" + number, "");
        if (!WaitUntil([&] { return Exists(root + "\\control\\in-" + number); }, 120000)) {
            std::fprintf(stderr, "diff_runner: disc %u never came into D:\n", n);
            return 1;
        }
        const std::string folder = root + "\\" + number;
        WriteFile(folder + "\\launcher.txt", RunDisc(folder, (n - first) % every == 0));
    }
    WriteFile(root + "\\control\\finished", "");
    return 0;
}
