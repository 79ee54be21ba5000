/*
 * Takes the program's path out of a registry value and derives the marker's name from that path.
 */
#include "launcher/authoring/installed_product.h"

std::string InstalledPathOf(const RegistryValue& value) {
    return value.bytes.substr(0, value.bytes.find('\0'));
}

std::string InstalledProgramMarker(const std::string& path, const CodePage& codePage) {
    // Searches by code page, since in double-byte ones a character's second byte can equal a
    // backslash.
    const size_t slash = FindLastCharacter(path, '\\', codePage);
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    // The first dot counts, not the last: "My.Tool.exe" gives "My".
    const size_t dot = FindCharacter(name, '.', 0, codePage);
    return dot == std::string::npos ? name : name.substr(0, dot);
}
