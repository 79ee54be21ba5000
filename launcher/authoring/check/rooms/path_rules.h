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
// ends with a backslash), as Microsoft documents its path normalisation:
// either slash separates and runs of them count once, "." parts go and ".."
// takes the part before it (never the drive or the share), a folder's name
// loses one trailing dot, the last name every trailing dot and space (none
// left, the path names the folder before it and ends with a backslash).
// The Linux build finds the disc's files by it; both builds measure paths by it.
std::string FullPath(const std::string& current, const std::string& name, const CodePage& codePage);
