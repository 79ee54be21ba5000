#pragma once
// Text of a Windows code page as the build machine names files and shows
// text: UTF-8.

#include <optional>
#include <string>

// The code page's reading of some bytes as UTF-8, through the C library's
// converters; none where it has no converter for the code page or the bytes
// are no text in it.
std::optional<std::string> ReadAsUtf8(unsigned long codePage, const std::string& bytes);
