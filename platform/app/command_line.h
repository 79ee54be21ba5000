#pragma once
// A program's command line split into its words the way the C runtime of
// the system splits it for main(): the program name first (up to a space,
// or quoted up to the next quote), then the arguments, where quotes group
// spaces, 2n backslashes before a quote give n and let the quote group,
// 2n+1 give n and a plain quote, a doubled quote inside quotes is a plain
// quote, and other backslashes stand as they are. Only where a character
// begins is a space, quote or backslash seen. The first word is always the
// program name (empty for an empty line). Pure.

#include <string>
#include <vector>

#include "platform/files/code_page.h"

std::vector<std::string> SplitCommandLine(const std::string& commandLine, const CodePage& codePage);
