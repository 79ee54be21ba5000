#pragma once
// Why a key path below HKEY_USERS or a value name cannot be what the
// product's installer writes. Each problem is one sentence; none means the
// name can be a registry name.

#include <optional>
#include <string>
#include <vector>

#include "platform/files/code_page.h"

// The registry's own limits.
inline constexpr size_t maxKeyNameLength = 255;
inline constexpr size_t maxValueNameLength = 16383;

// The key names the registry opens for a key path, one below the other: a
// run of backslashes separates once, and one at the end ends the path (the
// registry's parse of a key path skips every backslash before a name). None
// when the path begins with a backslash, which the registry refuses as a
// bad path.
std::optional<std::vector<std::string>> RegistryKeyNames(const std::string& keyPath, const CodePage& codePage);

std::vector<std::string> KeyPathProblems(const std::string& keyPath, const CodePage& codePage);
std::vector<std::string> ValueNameProblems(const std::string& valueName);
