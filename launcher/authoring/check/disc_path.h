#pragma once
// A name as the launcher gives it to the system, taken apart as Windows takes
// it apart, for a disc folder checked on a machine that is not Windows: the
// folder is the CD's root on drive D:, and the launcher runs from there.

#include <optional>
#include <string>
#include <vector>

#include "platform/files/code_page.h"

inline constexpr const char* discDrive = "D:\\";

// The names from the disc's root to the file, as the system's path
// normalisation leaves them (FullPath in rooms/path_rules.h: either slash
// separates, "." and ".." are followed, never above the root, a folder's name
// loses one trailing dot, the last name its trailing dots and spaces). None
// when the name cannot lie on the disc (another drive, a network path, a
// character that Windows does not allow in file names) or names a folder.
std::optional<std::vector<std::string>> DiscPathNames(const std::string& name, const CodePage& codePage);

// UTF-8 names compared as Windows compares them, without case in any script.
bool SameFileName(const std::string& a, const std::string& b);
