// Times the programs' start-up from outside, each beside its floor in the
// same run:
//   startup_bench [RUNS] [WIDTH HEIGHT [PROGRAM...]]
// (default 15 runs, 640 x 480)
// - Tapstart.exe: from process start to the splash window's first paint,
//   showing a WIDTH x HEIGHT 256-colour picture that the benchmark writes,
//   with a parameter file and an installed-product value of its own; its
//   floor (tapstart_floor) shows the same template at the same size and
//   paints the same picture, and does nothing else;
// - Kestrix.exe: from process start to the main window shown and painted
//   with every System Info line filled; its floor (kestrix_floor) draws the
//   same window and pages from the same templates with the texts Kestrix
//   showed when it was started once before the rounds;
// - the minimal dialog (startup_baseline), for context: both floors are
//   also given against it.
// The stop point is the first paint finished: the window visible, neither it
// nor any of its visible child windows with anything left to paint, and its
// thread back at its messages (a message sent to the window has been
// answered), for every program alike; a program that pumps messages before
// it paints is thus not caught early, nor one whose painting has begun.
// Three repeats of RUNS rounds, each after two uncounted rounds; a round
// starts every program once, in an order that is reversed every other
// round (so each program runs right before or after its floor), and closes
// each once seen. Prints one ROW line per ratio (what, figure, floor, the
// median of the repeats' ratios with their spread, goal, met or missed,
// tab-separated) and detail lines. A program that is not built
// is reported as such. Further PROGRAMs (file names beside this one) are
// timed the same way and get a detail line each: for finding where start-up
// time goes.
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "inspector/core/system_info_lines.h"
#include "tests/bench/kestrix_floor_values.h"
#include "tests/wine/inspector_session.h"
#include "tests/wine/support/files.h"
#include "tests/wine/support/program.h"

namespace {

using wine_support::ScratchFile;

// A performance-counter reading in milliseconds.
double Milliseconds(long long counter) {
    static const double frequency = [] {
        LARGE_INTEGER f;
        QueryPerformanceFrequency(&f);
        return static_cast<double>(f.QuadPart);
    }();
    return static_cast<double>(counter) * 1000.0 / frequency;
}

double Now() {
    LARGE_INTEGER counter;
    QueryPerformanceCounter(&counter);
    return Milliseconds(counter.QuadPart);
}

double Median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

BOOL CALLBACK FindUnpainted(HWND child, LPARAM clean) {
    if (IsWindowVisible(child) && GetUpdateRect(child, nullptr, FALSE)) {
        *reinterpret_cast<bool*>(clean) = false;
        return FALSE;
    }
    return TRUE;
}

bool NothingToPaint(HWND window) {
    if (GetUpdateRect(window, nullptr, FALSE)) return false;
    bool clean = true;
    EnumChildWindows(window, FindUnpainted, reinterpret_cast<LPARAM>(&clean));
    return clean;
}

bool IsSystemInfoValue(int id) {
    for (const SystemInfoLine& line : SystemInfoLines()) {
        if (line.value && line.controlId == id) return true;
    }
    return false;
}

size_t SystemInfoValueCount() {
    size_t count = 0;
    for (const SystemInfoLine& line : SystemInfoLines()) count += line.value ? 1 : 0;
    return count;
}

BOOL CALLBACK CountFilled(HWND child, LPARAM filled) {
    if (!IsSystemInfoValue(GetDlgCtrlID(child))) return TRUE;
    // The text the system holds for the window: no message to the program,
    // which may still be starting.
    WCHAR text[8];
    if (IsWindowVisible(child) && InternalGetWindowText(child, text, 8) > 0) ++*reinterpret_cast<int*>(filled);
    return TRUE;
}

// Every value line visible and not empty.
bool SystemInfoFilled(HWND window) {
    int filled = 0;
    EnumChildWindows(window, CountFilled, reinterpret_cast<LPARAM>(&filled));
    return filled == static_cast<int>(SystemInfoValueCount());
}

std::wstring TitleOf(HWND window) {
    WCHAR title[64];
    const int length = InternalGetWindowText(window, title, 64);
    return std::wstring(title, length > 0 ? static_cast<size_t>(length) : 0);
}

struct Subject {
    std::string what;
    std::string path;
    std::string arguments;
    std::string folder;       // current directory; the program's own when empty
    std::wstring title;       // the window's, when it must have this one
    bool systemInfo = false;  // also wait for the System Info lines
    std::vector<double> times;          // every counted start, all repeats
    // Per repeat, each counted round's time, or 0 when no paint was seen.
    std::vector<std::vector<double>> rounds;
    int failures = 0;
};

Subject MakeSubject(std::string what, std::string path) {
    Subject subject;
    subject.what = std::move(what);
    subject.path = std::move(path);
    return subject;
}

bool LooksPainted(HWND window, const Subject& subject) {
    return NothingToPaint(window) && (subject.title.empty() || TitleOf(window) == subject.title) &&
           (!subject.systemInfo || SystemInfoFilled(window));
}

// Painted, and its thread has returned from the paint to its messages: a
// sent message is answered only there. Checked again afterwards, since the
// thread may have had more to paint by then.
bool PaintFinished(HWND window, const Subject& subject) {
    if (!LooksPainted(window, subject)) return false;
    DWORD_PTR answer = 0;
    if (!SendMessageTimeoutA(window, WM_NULL, 0, 0, SMTO_NORMAL, 5000, &answer)) return false;
    return LooksPainted(window, subject);
}

struct Timing {
    double start;  // just before the process was created, ms
    double seen;   // when its first paint was seen
};

// Starts the program and waits for its first paint; nothing when it ended or
// did not paint within 20 s. The program is closed (or, failing that,
// killed) afterwards.
std::optional<Timing> TimeOneStart(const Subject& subject) {
    std::string commandLine = "\"" + subject.path + "\"" + (subject.arguments.empty() ? "" : " " + subject.arguments);
    std::string folder = subject.folder;
    if (folder.empty()) folder = subject.path.substr(0, subject.path.find_last_of('\\'));
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    const double start = Now();
    if (!CreateProcessA(subject.path.c_str(), &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr, folder.c_str(),
                        &startup, &process)) {
        return std::nullopt;
    }
    std::optional<Timing> result;
    HWND shown = nullptr;
    for (;;) {
        for (HWND window : wine_support::VisibleTopWindows(process.dwProcessId)) {
            if (PaintFinished(window, subject)) {
                shown = window;
                break;
            }
        }
        if (shown) {
            result = Timing{start, Now()};
            break;
        }
        if (WaitForSingleObject(process.hProcess, 1) == WAIT_OBJECT_0 || Now() - start > 20000) break;
    }
    if (shown) PostMessageA(shown, WM_CLOSE, 0, 0);
    if (WaitForSingleObject(process.hProcess, 5000) != WAIT_OBJECT_0) {
        TerminateProcess(process.hProcess, 1);
        WaitForSingleObject(process.hProcess, 5000);
    }
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    Sleep(100);  // let the server and the screen settle before the next start
    return result;
}

std::optional<Timing> Record(Subject& subject, bool counted) {
    const std::optional<Timing> time = TimeOneStart(subject);
    if (!counted) return time;
    subject.rounds.back().push_back(time ? time->seen - time->start : 0);
    if (time) {
        subject.times.push_back(time->seen - time->start);
    } else {
        ++subject.failures;
    }
    return time;
}

// A bottom-up 8-bit picture with a 256-entry colour table, every row a ramp
// through it, so the palette and the drawing both have work to do.
std::string PaletteBitmap(int width, int height) {
    const uint32_t stride = (static_cast<uint32_t>(width) + 3) & ~3u;
    const uint32_t pixels = stride * static_cast<uint32_t>(height);
    const uint32_t offset = 14 + 40 + 256 * 4;
    std::string bytes;
    auto put16 = [&](uint32_t v) { bytes += char(v & 0xFF), bytes += char(v >> 8 & 0xFF); };
    auto put32 = [&](uint32_t v) { put16(v & 0xFFFF), put16(v >> 16); };
    bytes += "BM";
    put32(offset + pixels), put32(0), put32(offset);
    put32(40), put32(static_cast<uint32_t>(width)), put32(static_cast<uint32_t>(height));
    put16(1), put16(8), put32(0), put32(pixels), put32(2835), put32(2835), put32(256), put32(0);
    for (uint32_t i = 0; i < 256; ++i) bytes += char(i), bytes += char(255 - i), bytes += char(i * 7), bytes += '\0';
    for (int y = 0; y < height; ++y) {
        for (uint32_t x = 0; x < stride; ++x) bytes += char((x + static_cast<uint32_t>(y)) & 0xFF);
    }
    return bytes;
}

// An installed-product value below HKEY_USERS, removed again when this goes.
class ProductValue {
public:
    ProductValue(const std::string& keyPath, const std::string& path) : keyPath(keyPath) {
        HKEY key;
        if (RegCreateKeyExA(HKEY_USERS, keyPath.c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr)) {
            return;
        }
        made = RegSetValueExA(key, "Path", 0, REG_SZ, reinterpret_cast<const BYTE*>(path.c_str()),
                              static_cast<DWORD>(path.size() + 1)) == ERROR_SUCCESS;
        RegCloseKey(key);
    }
    ~ProductValue() { RegDeleteKeyA(HKEY_USERS, keyPath.c_str()); }
    bool Made() const { return made; }

private:
    std::string keyPath;
    bool made = false;
};

// Each repeat's ratio of `subject` to `floor` is the median of their ratios
// in the rounds of that repeat: the two ran one right after the other, so a
// change in the machine's load between rounds moves both. Printed: the
// median of the repeats' ratios with their spread; the figures are medians
// over every repeat.
void PrintRow(const std::string& what, const Subject& subject, const Subject& floor, double goal) {
    const double figure = Median(subject.times), base = Median(floor.times);
    char goalText[32] = "-";
    if (goal > 0) std::snprintf(goalText, sizeof goalText, "<= %.2fx", goal);
    std::vector<double> ratios;
    for (size_t repeat = 0; repeat < subject.rounds.size() && repeat < floor.rounds.size(); ++repeat) {
        std::vector<double> paired;
        for (size_t round = 0; round < subject.rounds[repeat].size() && round < floor.rounds[repeat].size(); ++round) {
            if (subject.rounds[repeat][round] > 0 && floor.rounds[repeat][round] > 0) {
                paired.push_back(subject.rounds[repeat][round] / floor.rounds[repeat][round]);
            }
        }
        if (!paired.empty()) ratios.push_back(Median(paired));
    }
    if (ratios.empty()) {
        std::printf("ROW\t%s\tnot measured (%d failed starts)\t%.1f ms\t-\t%s\t%s\n", what.c_str(), subject.failures,
                    base, goalText, goal > 0 ? "missed" : "-");
        return;
    }
    const double ratio = Median(ratios);
    const auto [low, high] = std::minmax_element(ratios.begin(), ratios.end());
    const char* verdict = goal <= 0 ? "-" : ratio <= goal ? "met" : "missed";
    std::printf("ROW\t%s\t%.1f ms\t%.1f ms\t%.2fx (%.2f to %.2f over %zu repeats)\t%s\t%s\n", what.c_str(), figure,
                base, ratio, *low, *high, ratios.size(), goalText, verdict);
}

void PrintDetail(const Subject& subject) {
    const std::string name = subject.path.substr(subject.path.find_last_of('\\') + 1);
    if (subject.times.empty()) {
        if (subject.failures) std::printf("%-22s no paint seen in %d starts\n", name.c_str(), subject.failures);
        return;
    }
    std::printf("%-22s runs %zu  failed %d  median %.1f ms  min %.1f  max %.1f\n", name.c_str(), subject.times.size(),
                subject.failures, Median(subject.times), *std::min_element(subject.times.begin(), subject.times.end()),
                *std::max_element(subject.times.begin(), subject.times.end()));
}

}  // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 15;
    const int width = argc > 3 ? std::atoi(argv[2]) : 640;
    const int height = argc > 3 ? std::atoi(argv[3]) : 480;
    const std::string bin = wine_support::BinDir();
    const std::string size = std::to_string(width) + " x " + std::to_string(height);

    // The launcher's CD: parameter file and picture in a folder of their own,
    // the product "installed" (its program need not exist; it is not started).
    wine_support::TempDir cd;
    const std::string keyPath = ".DEFAULT\\Software\\Cdtools start-up benchmark";
    ScratchFile parameters(cd.Path() + "\\tapstart.txt",
                           keyPath + "\r\nPath\r\nsetup.exe\r\nsplash.bmp\r\n0 0 10 10\r\n10 0 20 10\r\n20 0 30 10\r\n");
    ScratchFile picture(cd.Path() + "\\splash.bmp", PaletteBitmap(width, height));
    ProductValue product(keyPath, cd.Path() + "\\product.exe");

    // The report file lets the baseline say when it painted, to show how
    // late the polling here notices a paint.
    const std::string report = cd.Path() + "\\painted.txt";
    Subject baseline = MakeSubject("minimal dialog", bin + "\\startup_baseline.exe");
    baseline.arguments = std::to_string(width) + " " + std::to_string(height) + " \"" + report + "\"";
    Subject tapstart = MakeSubject("Tapstart.exe", bin + "\\Tapstart.exe");
    tapstart.folder = cd.Path();
    // The splash window takes this title in its first paint; a message box
    // instead (bad files) would be captioned "Tapstart".
    tapstart.title = L"TapStart";
    Subject tapstartFloor = MakeSubject("tapstart_floor.exe", bin + "\\tapstart_floor.exe");
    tapstartFloor.folder = cd.Path();
    tapstartFloor.title = L"TapStart";
    Subject kestrix = MakeSubject("Kestrix.exe", bin + "\\Kestrix.exe");
    kestrix.systemInfo = true;
    Subject kestrixFloor = MakeSubject("kestrix_floor.exe", bin + "\\kestrix_floor.exe");
    kestrixFloor.systemInfo = true;
    if (!parameters.Made() || !picture.Made() || !product.Made()) {
        std::printf("could not set up the launcher's files and registry value\n");
        return 1;
    }
    if (wine_support::Exists(kestrix.path) && wine_support::Exists(kestrixFloor.path)) {
        inspector_test::InspectorSession shown(kestrix.path);
        if (!shown.main()) {
            std::printf("Kestrix.exe showed no window: its floor has no values to show\n");
        } else {
            kestrixFloor.arguments = floor_values::KestrixFloorArguments(
                inspector_test::ShownReport(shown.Page(inspector_test::systemInfoTab)));
            PostMessageA(shown.main(), WM_CLOSE, 0, 0);
            shown.program().WaitForExit(10000);
        }
    }

    std::vector<Subject*> subjects = {&baseline, &tapstartFloor, &tapstart, &kestrixFloor, &kestrix};
    std::vector<Subject> others;
    others.reserve(static_cast<size_t>(std::max(0, argc - 4)));
    for (int i = 4; i < argc; ++i) others.push_back(MakeSubject(argv[i], bin + "\\" + argv[i]));
    for (Subject& other : others) subjects.push_back(&other);
    std::vector<Subject*> present;
    for (Subject* subject : subjects) {
        if (wine_support::Exists(subject->path)) present.push_back(subject);
    }

    std::vector<double> lags;
    constexpr int repeats = 3;
    for (int repeat = 0; repeat < repeats; ++repeat) {
        for (Subject* subject : present) subject->rounds.emplace_back();
        for (int run = -2; run < runs; ++run) {  // two rounds to warm up, not counted
            const bool counted = run >= 0;
            // Every other round in the reverse order, so that no program
            // always follows the same one.
            for (size_t turn = 0; turn < present.size(); ++turn) {
                const size_t at = (run & 1) ? present.size() - 1 - turn : turn;
                Subject& subject = *present[at];
                if (&subject == &baseline) DeleteFileA(report.c_str());
                const std::optional<Timing> time = Record(subject, counted);
                long long painted = 0;
                if (&subject == &baseline && counted && time && (std::ifstream(report) >> painted)) {
                    lags.push_back(time->seen - Milliseconds(painted));
                }
            }
        }
    }

    const std::string tapstartWhat = "Tapstart.exe start to splash painted (" + size + ", 256 colours)";
    const std::string kestrixWhat = "Kestrix.exe start to window painted, System Info filled";
    auto row = [&](const std::string& what, const Subject& subject, const Subject& floor, double goal) {
        if (!wine_support::Exists(subject.path) || !wine_support::Exists(floor.path)) {
            std::printf("ROW\t%s\tnot built\t-\t-\t%s\tmissed\n", what.c_str(),
                        goal > 0 ? ("<= " + std::to_string(goal).substr(0, 4) + "x").c_str() : "-");
            return;
        }
        PrintRow(what, subject, floor, goal);
    };
    row(tapstartWhat + ", against its floor", tapstart, tapstartFloor, 1.03);
    row(kestrixWhat + ", against its floor", kestrix, kestrixFloor, 1.05);
    row("Tapstart's floor against the minimal C dialog (context)", tapstartFloor, baseline, 0);
    row("Kestrix's floor against the minimal C dialog (context)", kestrixFloor, baseline, 0);
    for (const Subject* subject : present) PrintDetail(*subject);
    if (!lags.empty()) {
        std::printf("paint noticed %.1f ms (median) after the minimal dialog's own first-paint time\n", Median(lags));
    }
    return 0;
}
