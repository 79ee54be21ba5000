#pragma once
// Text of a Windows code page as the build machine names files and shows
// text: UTF-8.

#include <optional>
#include <string>

// The code page's reading of some bytes as UTF-8, through the C library's
// converters; none where it has no converter for the code page or the bytes
// are no text in it.
std::optional<std::string> ReadAsUtf8(unsigned long codePage, const std::string& bytes);

// UTF-8 text as the code page's bytes, exactly: none where a character has
// no place of its own there (no best fit: a yen sign is not made the
// backslash of code page 932), the text is not UTF-8, or there is no
// converter for the code page.
std::optional<std::string> WriteFromUtf8(unsigned long codePage, const std::string& utf8);
