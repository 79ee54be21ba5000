#pragma once
// Names the application derives from its executable's path. The text is in
// the system's ANSI code page, possibly a multi-byte one, so a search for '\\'
// or '.' looks only where a character begins.

#include <string>

#include "platform/files/code_page.h"

// The file name without folder and extension: the program's name, used as
// the caption of its message boxes. "C:\\CD\\KESTRIX.EXE" gives "KESTRIX".
std::string ProgramName(const std::string& executablePath, const CodePage& codePage);

// The help file: the path with the file name's extension replaced by ".HLP"
// (appended when the name has none). "C:\\CD\\Kestrix.exe" gives
// "C:\\CD\\Kestrix.HLP".
std::string HelpFilePath(const std::string& executablePath, const CodePage& codePage);
