#include "tests/wine/support/standin_log.h"

#include "tests/wine/support/files.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

namespace wine_support {

namespace {
constexpr char logVariable[] = "CDTOOLS_STANDIN_LOG";
}

std::string StandInStart::FileName() const {
    // Without a backslash find_last_of gives npos, and npos + 1 wraps to 0, so the whole name is
    // kept.
    std::string name = program.substr(program.find_last_of('\\') + 1);
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
    return name;
}

StandInLog::StandInLog() {
    // With no folder the path stays empty, which makes Ready() false and Starts() empty.
    if (dir.Path().empty()) return;
    path = dir.Path() + "\\starts.log";
    SetEnvironmentVariableA(logVariable, path.c_str());
}

StandInLog::~StandInLog() {
    // Must come before the delete, as the process ids are read from the log. Clearing the variable
    // then keeps later programs from inheriting it.
    EndAll();
    SetEnvironmentVariableA(logVariable, nullptr);
    if (!path.empty()) DeleteFileA(path.c_str());
}

std::vector<StandInStart> StandInLog::Starts() const {
    std::vector<StandInStart> starts;
    if (path.empty()) return starts;
    for (const std::string& line : CompleteLines(path)) {
        std::vector<std::string> fields;
        std::string::size_type begin = 0;
        // Splits at each tab and keeps empty fields, so the others hold their places: "a\t12\t\tc"
        // gives "a", "12", "" and "c".
        for (;;) {
            const auto tab = line.find('\t', begin);
            fields.push_back(line.substr(begin, tab == std::string::npos ? std::string::npos : tab - begin));
            if (tab == std::string::npos) break;
            begin = tab + 1;
        }
        if (fields.size() != 4) continue;
        starts.push_back({fields[0], static_cast<DWORD>(std::strtoul(fields[1].c_str(), nullptr, 10)), fields[2],
                          fields[3]});
    }
    return starts;
}

std::vector<StandInStart> StandInLog::WaitForStarts(size_t count, DWORD timeoutMs) const {
    std::vector<StandInStart> starts;
    WaitUntil(
        [&] {
            // Kept outside the lambda so that a timeout still returns the starts told so far;
            // callers have to check the size.
            starts = Starts();
            return starts.size() >= count;
        },
        timeoutMs);
    return starts;
}

std::string StandInLog::Describe() const {
    std::string text;
    for (const StandInStart& s : Starts()) {
        text += "  [" + std::to_string(s.processId) + "] " + s.program + " | " + s.commandLine + " | in " +
                s.currentDir + "\n";
    }
    return text.empty() ? "  (none)\n" : text;
}

void StandInLog::EndAll() const {
    for (const StandInStart& s : Starts()) {
        // A null handle is passed over, as when the process is already gone.
        HANDLE process = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, s.processId);
        if (!process) continue;
        // A wait of 0 only asks: WAIT_TIMEOUT means it still runs. TerminateProcess returns before
        // the process has ended, hence the second wait.
        if (WaitForSingleObject(process, 0) == WAIT_TIMEOUT) {
            TerminateProcess(process, 1);
            WaitForSingleObject(process, 5000);
        }
        CloseHandle(process);
    }
}

std::string InstallerStandIn() { return BinDir() + "\\installer_standin.exe"; }
std::string ProductStandIn() { return BinDir() + "\\product_standin.exe"; }

bool MarkerHeld(const std::string& name) {
    // Creating a mapping under a name in use opens that one and sets ERROR_ALREADY_EXISTS. The
    // error is read before CloseHandle, which could change it.
    HANDLE marker = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READONLY, 0, 32, name.c_str());
    const bool existed = marker && GetLastError() == ERROR_ALREADY_EXISTS;
    if (marker) CloseHandle(marker);
    return existed;
}

}  // namespace wine_support
