#pragma once
// Every finding the check gives: its code, stable for scripts, and the
// severity it is given at, listed once. The tables of findings in
// docs/authoring-check.md list exactly these, each under its severity (a
// test holds them together), and a finding whose code is not listed here
// does not compile.
//
// To add a finding: its row here, the finding where the check finds it
// (Findings::Add with its code), and its row in the docs' table of its
// severity.

#include <string>

// Notes inform, warnings point at a likely mistake, errors stop the launcher.
enum class Severity { Note, Warning, Error };

struct FindingCodeRow {
    const char* code;
    Severity severity;
};

// In the docs' order: errors, warnings, notes. A code may stand at two
// severities (an installer package not there, and one that is).
inline constexpr FindingCodeRow findingCodes[] = {
    {"parameter-file", Severity::Error},
    {"empty-line", Severity::Error},
    {"installer-missing", Severity::Error},
    {"installer-kind", Severity::Error},
    {"installer-package", Severity::Error},
    {"path-too-long", Severity::Error},
    {"link-in-folder", Severity::Error},
    {"picture-unloadable", Severity::Error},
    {"picture-window-empty", Severity::Error},
    {"launcher-not-ours", Severity::Error},
    {"inspector-not-ours", Severity::Error},

    {"launcher-missing", Severity::Warning},
    {"autorun-missing", Severity::Warning},
    {"autorun-bom", Severity::Warning},
    {"autorun-line-ends", Severity::Warning},
    {"autorun-section", Severity::Warning},
    {"autorun-useautoplay", Severity::Warning},
    {"autorun-open", Severity::Warning},
    {"autorun-icon", Severity::Warning},
    {"autorun-label", Severity::Warning},
    {"autorun-action", Severity::Warning},
    {"byte-order-mark", Severity::Warning},
    {"ctrl-z", Severity::Warning},
    {"nul-byte", Severity::Warning},
    {"stray-cr", Severity::Warning},
    {"extra-lines", Severity::Warning},
    {"blank-line", Severity::Warning},
    {"leading-space", Severity::Warning},
    {"trailing-space", Severity::Warning},
    {"registry-key", Severity::Warning},
    {"registry-value-name", Severity::Warning},
    {"installer-shadowed", Severity::Warning},
    {"installer-path", Severity::Warning},
    {"installer-64-bit", Severity::Warning},
    {"installer-not-elevated", Severity::Warning},
    {"script-code-page", Severity::Warning},
    {"picture-path", Severity::Warning},
    {"picture-no-palette", Severity::Warning},
    {"picture-masks", Severity::Warning},
    {"picture-colour-table", Severity::Warning},
    {"picture-not-drawn", Severity::Warning},
    {"picture-short", Severity::Warning},
    {"rect-format", Severity::Warning},
    {"rect-empty", Severity::Warning},
    {"rect-outside", Severity::Warning},
    {"rect-border", Severity::Warning},
    {"rect-overlap", Severity::Warning},

    {"no-region", Severity::Note},
    {"installer-elevation", Severity::Note},
    {"installer-script", Severity::Note},
    {"installer-package", Severity::Note},
    {"picture-size", Severity::Note},
    {"picture-top-down", Severity::Note},
};

constexpr bool SameCode(const char* a, const char* b) {
    while (*a && *a == *b) ++a, ++b;
    return *a == *b;
}

constexpr bool CodeListed(const char* code) {
    for (const FindingCodeRow& row : findingCodes) {
        if (SameCode(row.code, code)) return true;
    }
    return false;
}

// Never defined: a FindingCode made from a code that findingCodes does not
// list calls it while compiling, which fails the build there.
void FindingCodeNotInTheTable();

// A listed code; made while compiling, from its text.
class FindingCode {
public:
    consteval FindingCode(const char* code) : text(code) {
        if (!CodeListed(code)) FindingCodeNotInTheTable();
    }
    const char* Text() const { return text; }

private:
    const char* text;
};

// True when the table lists the code at that severity.
bool FindingListed(Severity severity, const std::string& code);
