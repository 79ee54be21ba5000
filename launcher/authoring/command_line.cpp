/*
 * Finds the program in a command line by trying ever longer beginnings, each ending at a blank,
 * and last the whole line. For C:\My App\run x it tries C:\My.exe, then C:\My App\run.exe; if that
 * is a file, the arguments are x.
 */
#include "launcher/authoring/command_line.h"

namespace {

// A file name "has an extension" when a dot follows its last backslash.
bool HasExtension(const std::string& path, const CodePage& codePage) {
    const size_t slash = FindLastCharacter(path, '\\', codePage);
    const size_t from = slash == std::string::npos ? 0 : slash + 1;
    return FindCharacter(path, '.', from, codePage) != std::string::npos;
}

}  // namespace

ProgramSearch FindProgram(const std::string& commandLine, const CodePage& codePage,
                          const std::function<bool(const std::string&)>& isFile) {
    ProgramSearch search;
    std::vector<size_t> ends;
    for (size_t at = 0; at < commandLine.size(); at = NextCharacter(commandLine, at, codePage)) {
        if (commandLine[at] == ' ' || commandLine[at] == '\t') ends.push_back(at);
    }
    ends.push_back(commandLine.size());
    for (size_t end : ends) {
        std::string name = commandLine.substr(0, end);
        // A leading blank or an empty command line gives an empty name, which must not become
        // ".exe".
        if (name.empty()) continue;
        if (!HasExtension(name, codePage)) name += ".exe";
        search.tried.push_back(name);
        if (isFile(name)) {
            search.found = name;
            // Blanks between the name and the arguments belong to neither.
            size_t rest = end;
            while (rest < commandLine.size() && (commandLine[rest] == ' ' || commandLine[rest] == '\t')) ++rest;
            search.arguments = commandLine.substr(rest);
            break;
        }
    }
    return search;
}
