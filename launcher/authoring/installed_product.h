#pragma once
// The installed product as the launcher derives it from the registry value.

#include <string>

#include "platform/code_page.h"
#include "platform/registry.h"

// The program's path: the value's data up to its first NUL.
std::string InstalledPathOf(const RegistryValue& value);
// The name of the marker the running product holds: the path's file name
// without folder and extension.
std::string InstalledProgramMarker(const std::string& path, const CodePage& codePage);
