/*
 * Makes every separator a backslash, removes the drive, then resolves the parts from left to
 * right. It steps by whole characters, as a double-byte character's second byte can equal a
 * backslash. For example, "d:/a\..\B. " gives the one name "B". An empty list means the root
 * itself, while no value means the name is refused.
 */
#include "launcher/authoring/check/disc_path.h"

#include <cctype>

#include "launcher/authoring/paths/windows_names.h"

std::optional<std::vector<std::string>> DiscPathNames(const std::string& name, const CodePage& codePage) {
    std::string rest = name;
    for (size_t at = 0; at < rest.size(); at = NextCharacter(rest, at, codePage)) {
        if (rest[at] == '/') rest[at] = '\\';
    }
    // Tested after the slashes are converted, so "//server" is refused too.
    if (rest.compare(0, 2, "\\\\") == 0) return std::nullopt;
    if (rest.size() >= 2 && rest[1] == ':') {
        if (std::toupper(static_cast<unsigned char>(rest[0])) != discDrive[0]) return std::nullopt;
        rest.erase(0, 2);  // "D:name" is relative to D:'s current folder, the root
    }
    std::vector<std::string> names;
    size_t from = 0;
    // The last part sets from to size + 1, which ends the loop; an empty name passes once and adds
    // nothing.
    while (from <= rest.size()) {
        size_t slash = FindCharacter(rest, '\\', from, codePage);
        if (slash == std::string::npos) slash = rest.size();
        std::string part = rest.substr(from, slash - from);
        from = slash + 1;
        if (part == ".") continue;
        if (part == "..") {
            if (!names.empty()) names.pop_back();
            continue;
        }
        // Must follow the tests for "." and "..", which trimming would empty. What is left empty
        // here, as between two separators, is skipped.
        part = WithoutTrailingDotsAndSpaces(part);
        if (part.empty()) continue;
        // Where characters begin: a double-byte character's second byte may
        // be a '\\' or a '|' and is no such character.
        for (size_t at = 0; at < part.size(); at = NextCharacter(part, at, codePage)) {
            if (NextCharacter(part, at, codePage) == at + 1 && IsReservedInNames(static_cast<unsigned char>(part[at]))) {
                return std::nullopt;
            }
        }
        names.push_back(part);
    }
    return names;
}

bool SameFileName(const std::string& a, const std::string& b) { return SameWindowsName(a, b); }
