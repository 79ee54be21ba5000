#pragma once
// Upper case as Windows applies it when it compares file names: one UTF-16
// unit at a time by the system's simple mapping, so characters beyond the
// 16-bit range keep their case. On Windows the system's own table
// (LCMapStringW, invariant locale); elsewhere the C library's (towupper_l in
// a UTF-8 locale), which has the same simple mappings from Unicode's data.

#include <cstdint>

char32_t WindowsUpperCase(char32_t point);
