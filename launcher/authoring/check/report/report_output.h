#pragma once
// The check's report for people (text); for build scripts it is a
// CheckOutcome (check_outcome.h) written as JSON.

#include <functional>
#include <optional>
#include <string>

#include "launcher/authoring/check/disc_check.h"
#include "launcher/authoring/check/target/target_decision.h"
#include "platform/files/code_page.h"

struct PreviewResult {
    bool asked = false;
    bool written = false;
    std::string file;
    std::string why;  // when not written
};

struct ReportInput {
    std::string folder;
    std::string where;  // how the folder is taken, for the reader
    const DiscReport& disc;
    const TargetDecision* target = nullptr;  // only where the check ran on the target
    PreviewResult preview;
    const CodePage* codePage = nullptr;  // the file's; single-byte when none
    TextReading reading = {};
    bool strict = false;  // warnings refuse the disc too
    // Where each finding stands, in the text; none: its line of the file.
    std::function<std::string(const Finding&)> place = {};
};

// With --strict, a disc that the launcher runs but with warnings is refused.
bool StrictlyRefused(const DiscReport& disc, bool strict);

std::string ReportText(const ReportInput& input);
// One finding as the text report writes it, without the line's end.
std::string FindingText(const Finding& finding, const CodePage& codePage,
                        const std::function<std::string(const Finding&)>& place);

// A value as it stands in the file, with the bytes that would not show, or
// would show differently in another code page, written as escapes (\t, \r,
// \xNN). A double-byte character of the code page is escaped whole, so its
// second byte never reads as a backslash or a letter; a real backslash
// before "x", "t" or "r" is written \x5C, so every escape reads one way.
std::string Visible(const std::string& bytes, const CodePage& codePage);
