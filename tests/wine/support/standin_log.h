#pragma once
// What the stand-ins for a product's installer and the installed product
// tell of their starts (tests/wine/contract_standins): the log file is named in
// CDTOOLS_STANDIN_LOG, which every program started from this test from now
// on inherits, and whatever they start in turn.

#include <windows.h>

#include <string>
#include <vector>

#include "tests/wine/support/program.h"

namespace wine_support {

struct StandInStart {
    std::string program;  // full path of the program file that ran
    DWORD processId = 0;
    std::string commandLine;
    std::string currentDir;

    // The program's file name, in lower case.
    std::string FileName() const;
};

class StandInLog {
public:
    StandInLog();
    // Ends the stand-ins still running (the products), then forgets the log.
    ~StandInLog();
    StandInLog(const StandInLog&) = delete;
    StandInLog& operator=(const StandInLog&) = delete;

    bool Ready() const { return !path.empty(); }
    std::vector<StandInStart> Starts() const;
    // Waits until at least `count` starts are told; all told by then.
    std::vector<StandInStart> WaitForStarts(size_t count, DWORD timeoutMs) const;
    // One line each, for failure messages.
    std::string Describe() const;
    // Ends the stand-ins told of that still run.
    void EndAll() const;

private:
    TempDir dir;
    std::string path;
};

// The stand-ins, as built beside the tests.
std::string InstallerStandIn();
std::string ProductStandIn();

// Whether a marker of this name is held now: a file mapping of the kind the
// product holds, asked for and closed again at once.
bool MarkerHeld(const std::string& name);

}  // namespace wine_support
