#pragma once
// What a program may have changed on the system: every file below a folder
// (size and time of last change) and every key and value below a registry
// root, taken before and after it ran and compared.

#include <windows.h>

#include <map>
#include <string>
#include <vector>

namespace wine_support {

using Snapshot = std::map<std::string, std::string>;  // name -> what it holds

// Files and folders below `folder` (ending with a backslash); names starting
// with one of `skipped` are left out.
Snapshot FilesBelow(const std::string& folder, const std::vector<std::string>& skipped = {});
// Keys and values below a root key, as "ROOT\\path" -> values.
Snapshot RegistryBelow(HKEY root, const std::string& rootName);

// The differences, one line each: "+ name" (new), "- name" (gone), "~ name"
// (changed).
std::string Differences(const Snapshot& before, const Snapshot& after);

}  // namespace wine_support
