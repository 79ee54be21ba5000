/*
 * Turns the text of a steps file into WalkSteps, stopping at the first line that is wrong.
 * ParseWalkSteps cuts the bytes into lines, Fields splits a line into fields, and the first field
 * chooses how many more there must be and where they go. installer-box and
 * removes-installed-program set members of the result directly; the other kinds build an OwnStep,
 * whose screenshot name and, for opens, program path are checked before it is appended in file
 * order.
 */
#include "launcher/authoring/walk/walk_steps.h"

namespace {

constexpr size_t fieldLimit = 260;
constexpr size_t shotLimit = 32;

// The line's fields; false when a quote is left open or a field is too long.
bool Fields(const std::string& line, std::vector<std::string>& fields, std::string& why) {
    // Quotes are dropped and may hold nothing: opens start "My App.exe" "" gives four fields, the
    // last one empty. A quote has to open at a field's start and end right before a blank or the
    // line's end, so both a"b" and "a"b are refused.
    size_t i = 0;
    while (i < line.size()) {
        if (line[i] == ' ' || line[i] == '\t') {
            ++i;
            continue;
        }
        std::string field;
        if (line[i] == '"') {
            const size_t end = line.find('"', i + 1);
            if (end == std::string::npos) {
                why = "a quote is not closed";
                return false;
            }
            field = line.substr(i + 1, end - i - 1);
            i = end + 1;
            if (i < line.size() && line[i] != ' ' && line[i] != '\t') {
                why = "a quoted field runs on after its closing quote";
                return false;
            }
        } else {
            const size_t end = line.find_first_of(" \t", i);
            field = line.substr(i, end == std::string::npos ? std::string::npos : end - i);
            if (field.find('"') != std::string::npos) {
                why = "a quote inside a field";
                return false;
            }
            i = end == std::string::npos ? line.size() : end;
        }
        if (field.size() > fieldLimit) {
            why = "a field longer than " + std::to_string(fieldLimit) + " bytes";
            return false;
        }
        fields.push_back(std::move(field));
    }
    return true;
}

bool GoodShot(const std::string& shot) {
    // With no dot, slash or capital let through, the name cannot carry a path or a file ending of
    // its own.
    if (shot.empty() || shot.size() > shotLimit) return false;
    for (const char c : shot) {
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-')) return false;
    }
    return true;
}

// A path below the disc's root, with backslashes: never a drive, a root or
// a way up out of it.
bool BelowRoot(const std::string& path) {
    // A colon is refused anywhere, which covers both C:\X.EXE and the drive-relative C:X.EXE.
    if (path.empty() || path[0] == '\\' || path.find(':') != std::string::npos ||
        path.find('/') != std::string::npos) {
        return false;
    }
    size_t start = 0;
    for (;;) {
        const size_t end = path.find('\\', start);
        const std::string part = path.substr(start, end == std::string::npos ? std::string::npos : end - start);
        // Checked part by part: SETUP\..\X.EXE fails at its second part, and a doubled or trailing
        // backslash fails as an empty part.
        if (part.empty() || part == "." || part == "..") return false;
        if (end == std::string::npos) return true;
        start = end + 1;
    }
}

}  // namespace

bool ParseWalkSteps(const std::string& bytes, WalkSteps& steps, std::string& error) {
    // Reset first, so nothing of an earlier parse remains. After a failure it still holds what
    // came before the wrong line, so callers must go by the return value.
    steps = WalkSteps{};
    if (bytes.size() > walkStepsFileLimit) {
        error = "the steps file is larger than " + std::to_string(walkStepsFileLimit / 1024) + " KB";
        return false;
    }
    if (bytes.find('\0') != std::string::npos) {
        error = "the steps file holds a NUL byte: it is not text";
        return false;
    }
    size_t start = 0;
    int number = 0;
    while (start < bytes.size()) {
        size_t end = bytes.find('\n', start);
        // A last line without a line end is still read, and a final '\n' adds no empty line after
        // it.
        if (end == std::string::npos) end = bytes.size();
        std::string line = bytes.substr(start, end - start);
        start = end + 1;
        ++number;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const auto wrong = [&](const std::string& why) {
            // Always false, so a caller can set the message and return in one statement. Skipped
            // lines are counted too, which keeps the number the one an editor shows.
            error = "line " + std::to_string(number) + ": " + why;
            return false;
        };
        std::vector<std::string> fields;
        std::string why;
        if (!Fields(line, fields, why)) return wrong(why);
        // A first field of "" is empty, not absent: index 0 of an empty std::string reads as NUL,
        // so the line goes on and is refused as no step.
        if (fields.empty() || fields[0][0] == '#') continue;
        const std::string& kind = fields[0];
        // `wanted` counts the step's own word too: 4 for opens and its three fields.
        const auto count = [&](size_t wanted, const char* form) {
            return fields.size() == wanted ? true : wrong(std::string("takes ") + form);
        };
        if (kind == "installer-box") {
            if (!count(3, "installer-box TITLE TEXT")) return false;
            if (steps.installerBox) return wrong("a second installer-box");
            steps.installerBox = ExpectedBox{fields[1], fields[2]};
            continue;
        }
        if (kind == "removes-installed-program") {
            if (!count(1, "no more fields")) return false;
            steps.removesInstalledProgram = true;
            continue;
        }
        OwnStep step;
        if (kind == "install-region") {
            if (!count(4, "install-region SHOT TITLE TEXT")) return false;
            step.kind = OwnStep::Kind::InstallRegion;
            step.box = ExpectedBox{fields[2], fields[3]};
        } else if (kind == "exit-region") {
            if (!count(2, "exit-region SHOT")) return false;
            step.kind = OwnStep::Kind::ExitRegion;
        } else if (kind == "opens") {
            if (!count(4, "opens SHOT PROGRAM TITLE")) return false;
            step.kind = OwnStep::Kind::Opens;
            step.program = fields[2];
            step.title = fields[3];
            if (!BelowRoot(step.program)) {
                return wrong("the program \"" + step.program + "\" is not a path below the disc's root");
            }
        } else {
            return wrong("\"" + kind +
                         "\" is no step (installer-box, install-region, exit-region, opens, "
                         "removes-installed-program)");
        }
        // Present for each kind that gets here, as their counts are 2 or 4.
        step.shot = fields[1];
        if (!GoodShot(step.shot)) {
            return wrong("the screenshot's name \"" + step.shot + "\" is not lower-case letters, digits and '-' (at most " +
                         std::to_string(shotLimit) + ")");
        }
        // Checked before appending, so 32 steps pass and the 33rd is refused; installer-box and
        // removes-installed-program lines do not count towards it.
        if (steps.steps.size() == walkStepsLimit) return wrong("more than " + std::to_string(walkStepsLimit) + " steps");
        steps.steps.push_back(std::move(step));
    }
    return true;
}
