/*
 * Splits a command line into program and arguments by asking isFile about one candidate name after
 * another. Each name goes into tried before it is tested, so a caller can show the whole search
 * even when found stays empty.
 */
#include "launcher/core/program_search.h"

#include "launcher/core/startup.h"

ProgramSearch ProgramStartedBy(const std::string& commandLine, const CodePage& codePage,
                          const std::function<bool(const std::string&)>& isFile) {
    ProgramSearch search;
    if (!commandLine.empty() && commandLine[0] == '"') {
        // A quoted program is that file and no other.
        const size_t close = commandLine.find('"', 1);
        // Without a closing quote the name runs to the end of the line and no arguments are set.
        const std::string name =
            ProgramFileName(commandLine.substr(1, close == std::string::npos ? std::string::npos : close - 1), codePage);
        search.tried.push_back(name);
        if (isFile(name)) search.found = name;
        if (!search.found.empty() && close != std::string::npos) {
            const size_t rest = commandLine.find_first_not_of(" \t", close + 1);
            if (rest != std::string::npos) search.arguments = commandLine.substr(rest);
        }
        return search;
    }
    std::vector<size_t> ends;
    for (size_t at = 0; at < commandLine.size(); at = NextCharacter(commandLine, at, codePage)) {
        if (commandLine[at] == ' ' || commandLine[at] == '\t') ends.push_back(at);
    }
    // For "C:\My App\a.exe /s" the ends are 5, 15 and 18; if the name up to 15 is the first that
    // exists, the arguments are "/s".
    ends.push_back(commandLine.size());
    for (size_t end : ends) {
        // A blank at the very start, or an empty line, would give an empty name.
        if (end == 0) continue;
        const std::string name = ProgramFileName(commandLine.substr(0, end), codePage);
        search.tried.push_back(name);
        if (isFile(name)) {
            search.found = name;
            size_t rest = end;
            while (rest < commandLine.size() && (commandLine[rest] == ' ' || commandLine[rest] == '\t')) ++rest;
            search.arguments = commandLine.substr(rest);
            break;
        }
    }
    return search;
}
