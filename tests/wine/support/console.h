#pragma once
// Running a console program to its end and keeping what it wrote.

#include <windows.h>

#include <string>

namespace wine_support {

struct ConsoleRun {
    bool finished = false;  // started and ended within the time allowed
    DWORD exitCode = 0;
    std::string output;     // standard output and standard error together
};

// Starts `commandLine` (program and arguments, quoted as needed) with no
// window and waits for it; a program still running after `timeoutMs`
// (stretched by desktop::Patience) is killed and the run counts as not
// finished.
ConsoleRun RunConsole(const std::string& commandLine, DWORD timeoutMs = 30000);

}  // namespace wine_support
