#include "launcher/authoring/check/rooms/path_rules.h"

#include "launcher/authoring/paths/windows_names.h"

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

std::vector<std::string> PathParts(const std::string& path, const CodePage& codePage) {
    std::vector<std::string> parts(1);
    for (size_t at = 0; at < path.size();) {
        const size_t next = NextCharacter(path, at, codePage);
        // In a double-byte code page a character's second byte can equal a backslash, so just a
        // one-byte character counts as a separator.
        if (next == at + 1 && IsSeparator(path[at])) {
            // Separators in a row leave empty parts: "a\\b" gives "a", "" and "b".
            parts.emplace_back();
        } else {
            parts.back().append(path, at, next - at);
        }
        at = next;
    }
    return parts;
}

std::string ForeignPath(const std::string& name, const CodePage& codePage) {
    if (name.size() >= 2 && IsSeparator(name[0]) && IsSeparator(name[1])) {
        // Tested before the network answer, because "\\.\" and "\\?\" also begin with two
        // separators.
        if (name.size() >= 4 && (name[2] == '.' || name[2] == '?') && IsSeparator(name[3])) return "a device path";
        return "a network path (opening it makes Windows connect to that host)";
    }
    for (const std::string& part : PathParts(name, codePage)) {
        if (IsDeviceName(part)) return "a device (" + part + ")";
    }
    if (name.size() >= 2 && name[1] == ':') return "a drive (the CD's drive letter differs between machines)";
    return "";
}

std::string FullPath(const std::string& current, const std::string& name, const CodePage& codePage) {
    std::string joined;
    if (name.size() >= 2 && IsSeparator(name[0]) && IsSeparator(name[1])) {
        joined = name;
    } else if (name.size() >= 2 && name[1] == ':') {
        // "X:name" is relative to that drive's current folder: its root here.
        joined = name.substr(0, 2) + "\\" + name.substr(2);
    } else if (!name.empty() && IsSeparator(name[0])) {
        joined = current.substr(0, 2) + name;
    } else {
        joined = current + name;
    }
    const bool network = joined.size() >= 2 && IsSeparator(joined[0]) && IsSeparator(joined[1]);
    // The root, which ".." never leaves: the drive, or the host and its share.
    const size_t rootParts = network ? 2 : 1;
    const std::vector<std::string> parts = PathParts(joined, codePage);
    std::vector<std::string> kept;
    bool endsInSeparator = false;
    for (size_t i = 0; i < parts.size(); ++i) {
        std::string part = parts[i];
        const bool last = i + 1 == parts.size();
        endsInSeparator = false;
        if (part.empty()) {
            // Separators in a row count once; one at the end stays.
            endsInSeparator = last;
            continue;
        }
        if (part == ".") continue;
        if (part == "..") {
            if (kept.size() > rootParts) kept.pop_back();
            continue;
        }
        if (kept.size() >= rootParts) {
            if (!last) {
                // A folder's name loses one trailing dot, and no space.
                if (part.back() == '.') part.pop_back();
            } else {
                // The last name loses every trailing dot and space; nothing
                // left, the path names the folder before it.
                part = WithoutTrailingDotsAndSpaces(part);
                if (part.empty()) {
                    endsInSeparator = true;
                    continue;
                }
            }
        }
        kept.push_back(part);
    }
    std::string full = network ? "\\\\" : "";
    for (size_t i = 0; i < kept.size(); ++i) full += (i ? "\\" : "") + kept[i];
    if ((kept.size() == 1 && !network) || (endsInSeparator && kept.size() > rootParts)) full += "\\";
    return full;
}
