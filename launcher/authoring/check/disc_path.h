#pragma once
// A name as the launcher gives it to the system, taken apart as Windows takes
// it apart, for a disc folder checked on a machine that is not Windows: the
// folder is the CD's root on drive D:, and the launcher runs from there.

#include <optional>
#include <string>
#include <vector>

#include "platform/files/code_page.h"

inline constexpr const char* discDrive = "D:\\";

// The folder names from the disc's root to the file: either slash separates,
// repeated separators count once, "." and ".." are followed (never above the
// root), and spaces and dots at the end of a name are dropped. None when the
// name cannot lie on the disc: another drive, a network path, or a character
// that Windows does not allow in file names.
std::optional<std::vector<std::string>> DiscPathNames(const std::string& name, const CodePage& codePage);

// UTF-8 names compared as Windows compares them, without case in any script.
bool SameFileName(const std::string& a, const std::string& b);
