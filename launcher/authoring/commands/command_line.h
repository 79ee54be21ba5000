#pragma once
// How the system finds the program in a command line. A quoted program is
// the quoted text; otherwise it tries the text up to each space or tab in
// turn, then the whole line. Each with ".exe" added when the file name has no
// extension; it starts the first that names an existing file.

#include <functional>
#include <string>
#include <vector>

#include "platform/code_page.h"

struct ProgramSearch {
    std::vector<std::string> tried;
    std::string found;  // empty when none exists
    std::string arguments;  // what follows the program's name, when found
};

ProgramSearch FindProgram(const std::string& commandLine, const CodePage& codePage,
                          const std::function<bool(const std::string&)>& isFile);
