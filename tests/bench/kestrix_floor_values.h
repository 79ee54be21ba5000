#pragma once
// The command line that has kestrix_floor show what the inspector's System
// Info page shows: each value line's control id and text, and the
// hard-drive list's id before each of its lines. Taken from the inspector's
// window on the same machine, so the floor draws the inspector's window
// whatever the machine's values are.

#include <string>

#include "inspector/core/report_text.h"
#include "inspector/core/system_info_lines.h"

namespace floor_values {

// One word as the C runtime splits a command line: quoted, with the
// backslashes before a quote (and before the closing one) doubled.
inline std::string Quoted(const std::string& word) {
    std::string quoted = "\"";
    size_t backslashes = 0;
    for (const char c : word) {
        if (c == '\\') {
            ++backslashes;
        } else {
            if (c == '"') quoted.append(backslashes + 1, '\\');
            backslashes = 0;
        }
        quoted += c;
    }
    quoted.append(backslashes, '\\');
    return quoted + "\"";
}

inline std::string KestrixFloorArguments(const CollectedReport& shown) {
    std::string arguments;
    const auto add = [&](int id, const std::string& text) {
        if (!arguments.empty()) arguments += ' ';
        arguments += std::to_string(id) + ' ' + Quoted(text);
    };
    for (const SystemInfoLine& line : SystemInfoLines()) {
        if (line.value) {
            add(line.controlId, shown.Values().*line.value);
        } else {
            for (const std::string& drive : shown.DriveLines()) add(line.controlId, drive);
        }
    }
    return arguments;
}

}  // namespace floor_values
