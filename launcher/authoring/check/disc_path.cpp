#include "launcher/authoring/check/disc_path.h"

#include <cctype>

#include "launcher/authoring/check/rooms/path_rules.h"
#include "launcher/authoring/paths/windows_names.h"

std::optional<std::vector<std::string>> DiscPathNames(const std::string& name, const CodePage& codePage) {
    // The one normalisation both builds measure paths by.
    const std::string full = FullPath(discDrive, name, codePage);
    if (full.size() < 3 || full[1] != ':' || std::toupper(static_cast<unsigned char>(full[0])) != discDrive[0]) {
        return std::nullopt;  // a network path or another drive
    }
    // A path that still ends with a separator names a folder, never a file.
    if (full.size() > 3 && full.back() == '\\') return std::nullopt;
    std::vector<std::string> names = PathParts(full.substr(3), codePage);
    if (names.size() == 1 && names.front().empty()) names.clear();
    for (const std::string& part : names) {
        // Where characters begin: a double-byte character's second byte may
        // be a '\\' or a '|' and is no such character.
        for (size_t at = 0; at < part.size(); at = NextCharacter(part, at, codePage)) {
            if (NextCharacter(part, at, codePage) == at + 1 && IsReservedInNames(static_cast<unsigned char>(part[at]))) {
                return std::nullopt;
            }
        }
    }
    return names;
}

bool SameFileName(const std::string& a, const std::string& b) { return SameWindowsName(a, b); }
