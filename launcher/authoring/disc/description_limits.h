#pragma once
// What a description file may hold before the TOML parser sees it. A disc's
// description is a page of flat keys and short lists; the parser recurses
// once per part of a dotted key (a key of 40,000 parts overflows the stack),
// so size, key parts and nesting are bounded here, on the text, first.

#include <string>

inline constexpr size_t descriptionSizeLimit = 64 * 1024;
inline constexpr int descriptionKeyPartLimit = 8;  // of one key, a table header's included
inline constexpr int descriptionNestingLimit = 8;  // lists and inline tables in each other

// Why the text of `file` is beyond those limits, "FILE:LINE:COLUMN: what"
// (or "FILE: what" for the whole file); empty when within them. Strings and comments are skipped
// as TOML reads them, so a dot or a bracket inside quotes counts for nothing.
std::string DescriptionBeyondLimits(const std::string& text, const std::string& file);
