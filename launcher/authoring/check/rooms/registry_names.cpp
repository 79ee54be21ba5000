/*
 * Splits registry key paths into names and puts into sentences what is wrong with a key path or a
 * value name. A key path is split first; its first name is then judged as a user's key below
 * HKEY_USERS, each name by its length, and the whole path by its characters. A value name is
 * judged as one piece. Nothing is kept between calls, and one call can return several problems.
 */
#include "launcher/authoring/check/rooms/registry_names.h"

#include "platform/files/text_utils.h"

namespace {

bool StartsWith(const std::string& text, const std::string& prefix) {
    // A text shorter than the prefix compares unequal, so no length test is needed.
    return text.compare(0, prefix.size(), prefix) == 0;
}

bool HasControlCharacter(const std::string& text) {
    for (char c : text) {
        // Without the cast, bytes from 0x80 up are negative where char is signed, and accented
        // letters would count as control characters.
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return true;
    }
    return false;
}

}  // namespace

std::optional<std::vector<std::string>> RegistryKeyNames(const std::string& keyPath, const CodePage& codePage) {
    if (!keyPath.empty() && keyPath[0] == '\\') return std::nullopt;
    std::vector<std::string> names;
    size_t from = 0;
    while (from < keyPath.size()) {
        // In a double-byte code page the backslash's value can be the second byte of a character,
        // so a plain byte search could split a name in two.
        size_t slash = FindCharacter(keyPath, '\\', from, codePage);
        if (slash == std::string::npos) slash = keyPath.size();
        if (slash > from) names.push_back(keyPath.substr(from, slash - from));
        from = slash + 1;
    }
    return names;
}

std::vector<std::string> KeyPathProblems(const std::string& keyPath, const CodePage& codePage) {
    std::vector<std::string> problems;
    if (keyPath.empty()) return problems;  // refused as empty elsewhere

    const std::optional<std::vector<std::string>> opened = RegistryKeyNames(keyPath, codePage);
    // A path refused for its leading backslash becomes one empty name, so front() below is always
    // valid.
    const std::vector<std::string> names = opened && !opened->empty() ? *opened : std::vector<std::string>{""};
    const std::string first = AsciiUpper(names.front());
    static const char* const rootAbbreviations[] = {"HKU", "HKCU", "HKLM", "HKCR", "HKCC"};
    bool namesRoot = StartsWith(first, "HKEY_");
    // Abbreviations must match the whole first name, in any case: "hklm" does, "HKLMX" does not.
    for (const char* root : rootAbbreviations) namesRoot = namesRoot || first == root;
    if (namesRoot) {
        problems.push_back("the root is always HKEY_USERS and is not written in the line; begin with the user's key, "
                           "such as .DEFAULT");
    } else if (keyPath[0] == '\\') {
        problems.push_back("a key path cannot begin with a backslash");
    } else if (first != ".DEFAULT" && !StartsWith(first, "S-1-")) {
        problems.push_back("HKEY_USERS holds only users' keys (.DEFAULT and security ids such as S-1-5-18), so \"" +
                           names.front() + "\" is not found below it");
    }
    for (const std::string& name : names) {
        if (name.size() > maxKeyNameLength) {
            problems.push_back("a key name is longer than " + std::to_string(maxKeyNameLength) + " characters");
            // One sentence is enough, however many names are too long.
            break;
        }
    }
    if (HasControlCharacter(keyPath)) problems.push_back("key names hold printable characters only");
    return problems;
}

std::vector<std::string> ValueNameProblems(const std::string& valueName) {
    std::vector<std::string> problems;
    if (valueName.size() > maxValueNameLength) {
        problems.push_back("a value name is at most " + std::to_string(maxValueNameLength) + " characters");
    }
    const std::string upper = AsciiUpper(valueName);
    if (upper == "(DEFAULT)" || upper == "@") {
        problems.push_back("this names a value called \"" + valueName +
                           "\", not the key's default value (which has an empty name, and an empty line is "
                           "refused)");
    }
    return problems;
}
