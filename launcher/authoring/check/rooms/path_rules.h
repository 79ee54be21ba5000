#pragma once
// How Windows takes the names apart that a disc's files give it: separators,
// devices, foreign paths and the full path it makes of a name.

#include <cstddef>
#include <string>
#include <vector>

#include "platform/files/code_page.h"

// The longest full path (drive included) the system opens or starts for the
// launcher: its 260-byte path buffer, less the terminating NUL.
inline constexpr size_t maxFullPath = 259;

bool IsSeparator(char c);
// The names between separators, searched where characters begin.
std::vector<std::string> PathParts(const std::string& path, const CodePage& codePage);
// Why a name on the disc is not one of the disc's own files: a network
// path, a device, or a drive. Empty when it is relative.
std::string ForeignPath(const std::string& name, const CodePage& codePage);

// The full path the system makes of `name` from the folder `current` (which
// ends with a backslash): separators made single, "." and ".." followed.
std::string FullPath(const std::string& current, const std::string& name, const CodePage& codePage);
