#pragma once
// Why a key path below HKEY_USERS or a value name cannot be what the
// product's installer writes. Each problem is one sentence; none means the
// name can be a registry name.

#include <string>
#include <vector>

#include "platform/files/code_page.h"

// The registry's own limits.
inline constexpr size_t maxKeyNameLength = 255;
inline constexpr size_t maxValueNameLength = 16383;

std::vector<std::string> KeyPathProblems(const std::string& keyPath, const CodePage& codePage);
std::vector<std::string> ValueNameProblems(const std::string& valueName);
