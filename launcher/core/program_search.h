#pragma once
// Which program the system starts for a command line, and its arguments: the
// launcher splits a line this way to start it through the shell, and the
// authoring check to say what a line starts. A quoted program is the quoted
// text; otherwise it tries the text up to each space or tab in turn, then the
// whole line. Each with ".exe" added when the file name has no extension; it
// starts the first that names an existing file.

#include <functional>
#include <string>
#include <vector>

#include "platform/files/code_page.h"

struct ProgramSearch {
    std::vector<std::string> tried;
    std::string found;  // empty when none exists
    std::string arguments;  // what follows the program's name, when found
};

ProgramSearch ProgramStartedBy(const std::string& commandLine, const CodePage& codePage,
                          const std::function<bool(const std::string&)>& isFile);
