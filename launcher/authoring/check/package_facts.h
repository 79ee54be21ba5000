#pragma once
// An installer package's Property table rows that decide where it installs
// (ALLUSERS, MSIINSTALLPERUSER) and its summary's word count, read from a
// file the check opened itself. The package is someone else's file: the
// host build reads it with libmsi in a child process with bounded memory and
// time, so that a hostile package can neither exhaust the check nor crash it.
// The Windows build asks the system's own Windows Installer library, loaded
// by its full path in the system folder, which opens packages read-only.

#include <string>

#include "launcher/authoring/check/elevation.h"

#ifdef _WIN32
// `path` as the system opens it.
PackageFacts ReadPackageFacts(const std::string& path);
#else

// `fd` is an open descriptor of the package (kept open, not moved).
PackageFacts ReadPackageFacts(int fd);

// What the child sends back, one "NAME\tvalue" line each, ended by "end";
// parsed here so that the parsing is tested and fuzzed without a child.
PackageFacts ParsePackageAnswer(const std::string& answer);
#endif
