/*
 * Finds the file name's start and its extension's dot in one shared helper, so both derived names
 * cut the path at the same places.
 */
#include "platform/app/application_names.h"

#include <algorithm>

namespace {

struct NameParts {
    size_t nameStart = 0;                   // after the last separator
    size_t extension = std::string::npos;   // the name's last '.'
};

NameParts Split(const std::string& path, const CodePage& codePage) {
    NameParts parts;
    for (char separator : {'\\', '/', ':'}) {
        const size_t at = FindLastCharacter(path, separator, codePage);
        if (at != std::string::npos) parts.nameStart = std::max(parts.nameStart, at + 1);
    }
    const size_t dot = FindLastCharacter(path, '.', codePage);
    // A dot in a folder name is no extension: in C:\V1.2\SETUP the dot at 5 lies before nameStart
    // 8, so extension stays npos.
    if (dot != std::string::npos && dot >= parts.nameStart) parts.extension = dot;
    return parts;
}

}  // namespace

std::string ProgramName(const std::string& executablePath, const CodePage& codePage) {
    const NameParts parts = Split(executablePath, codePage);
    // Without an extension, npos becomes the path's length and the name runs to the end.
    const size_t end = std::min(parts.extension, executablePath.size());
    return executablePath.substr(parts.nameStart, end - parts.nameStart);
}

std::string HelpFilePath(const std::string& executablePath, const CodePage& codePage) {
    const NameParts parts = Split(executablePath, codePage);
    return executablePath.substr(0, parts.extension) + ".HLP";
}
