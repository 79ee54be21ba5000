#pragma once
// Windows' rules for the name of one file or folder, once for the disc kit's
// plan and for the authoring check: which characters a name cannot hold,
// which names are devices, what Windows drops from a name's end, and when two
// names are the same name to it.

#include <string>
#include <string_view>

// Characters Windows refuses in a name: < > : " / \ | ? * and the control
// characters (0 to 31).
bool IsReservedInNames(char32_t point);

// A name Windows opens as a device in any folder, with or without an
// extension and spaces before it: CON, PRN, AUX, NUL, COM0 to COM9, LPT0 to
// LPT9 (and COM or LPT with a superscript 1, 2 or 3, in UTF-8), CONIN$ and
// CONOUT$. Letters compared without case.
bool IsDeviceName(std::string_view name);

// Windows drops dots and spaces at a name's end, so a name that ends in one
// is not the name it opens.
bool EndsInDotOrSpace(std::string_view name);
std::string WithoutTrailingDotsAndSpaces(std::string name);

// The form under which two UTF-8 names are the same to Windows: each
// character upper-cased as Windows upper-cases names (every script, not only
// A-Z). Bytes that are not UTF-8 are kept as they are.
std::string WindowsNameKey(std::string_view utf8);
bool SameWindowsName(std::string_view a, std::string_view b);

// A character appended in UTF-8, the form these rules read names in.
void AppendUtf8(char32_t point, std::string& out);
