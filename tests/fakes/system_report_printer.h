#pragma once
// A report as test failures show it: each line's label and quoted value.

#include <ostream>

#include "inspector/core/system_info_lines.h"
#include "inspector/core/system_report.h"

inline void PrintTo(const SystemReport& report, std::ostream* out) {
    *out << "{";
    for (const SystemInfoLine& line : SystemInfoLines()) {
        if (line.value) *out << " " << line.label << " \"" << report.*line.value << "\"";
    }
    *out << " }";
}
