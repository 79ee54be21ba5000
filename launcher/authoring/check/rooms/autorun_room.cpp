// The autorun room: what Windows makes of the disc's autorun.inf.

#include "launcher/authoring/check/rooms/autorun_room.h"

#include <map>

#include "launcher/authoring/check/rooms/room.h"
#include "launcher/authoring/disc_files.h"
#include "platform/files/text_utils.h"

namespace {

// Strips spaces and tabs only. The all-blank case needs its own return, since substr with an npos
// start would throw.
std::string Trim(const std::string& text) {
    const size_t from = text.find_first_not_of(" \t");
    if (from == std::string::npos) return "";
    return text.substr(from, text.find_last_not_of(" \t") - from + 1);
}

// The file as 8-bit text: a UTF-16 file's characters below 256 as bytes
// (the keys and the launcher's name are plain ASCII).
std::string AsBytes(const std::string& bytes, bool& utf16) {
    // compare clamps its length to the string, so a file shorter than the mark, or an empty one,
    // just counts as different.
    utf16 = bytes.compare(0, 2, "\xFF\xFE") == 0;
    // The UTF-8 mark is dropped here so that a heading on the first line is still recognised; the
    // caller tests the raw bytes to report the mark itself.
    if (!utf16) return bytes.compare(0, 3, "\xEF\xBB\xBF") == 0 ? bytes.substr(3) : bytes;
    std::string text;
    // Starts past the two-byte mark and takes pairs low byte first: 6F 00 gives "o", 3D 04 gives
    // "?". An odd last byte is left out by the at + 1 test.
    for (size_t at = 2; at + 1 < bytes.size(); at += 2) {
        text += bytes[at + 1] == 0 ? bytes[at] : '?';
    }
    return text;
}

// The program an open= value starts: quoted, or up to the first space.
std::string ProgramOf(const std::string& value) {
    if (!value.empty() && value[0] == '"') {
        // For "setup.exe" /s with its quotes, close is 10, so nine characters from position 1 are
        // taken. With no closing quote the rest of the value is the name.
        const size_t close = value.find('"', 1);
        return value.substr(1, close == std::string::npos ? std::string::npos : close - 1);
    }
    return value.substr(0, value.find(' '));
}

// Reduces the value to a bare name before comparing without regard to case: .\Launch.EXE /q
// becomes launch.exe. A name that still holds a folder after its root prefix matches nothing.
bool NamesLauncherAtRoot(const std::string& value, const std::string& launcher) {
    std::string program = ProgramOf(value);
    // At most one prefix is removed, hence the break.
    for (const char* root : {".\\", "\\", "./", "/"}) {
        if (program.compare(0, std::char_traits<char>::length(root), root) == 0) {
            program.erase(0, std::char_traits<char>::length(root));
            break;
        }
    }
    while (!program.empty() && (program.back() == '.' || program.back() == ' ')) program.pop_back();
    std::string base = AsciiLower(launcher);
    const size_t dot = base.rfind('.');
    // The system adds ".exe" to a name without extension.
    return AsciiLower(program) == base || (dot != std::string::npos && AsciiLower(program) == base.substr(0, dot));
}

}  // namespace

// Findings accumulate in order; only a missing file or a missing section ends the work early.
// Byte-order marks are tested in the raw bytes, everything else in the decoded text.
std::vector<AutorunProblem> AutorunProblems(const std::optional<std::string>& bytes, const std::string& launcher) {
    std::vector<AutorunProblem> problems;
    auto add = [&](FindingCode code, std::string message) { problems.push_back({code, std::move(message)}); };
    const std::string doesNotStart = "the disc does not start by itself when it is inserted";
    if (!bytes) {
        add("autorun-missing", std::string("there is no ") + autorunFileName + " at the disc's root: " +
                                   doesNotStart + " (where AutoRun is on); add one with open=" + launcher);
        return problems;
    }
    bool utf16 = false;
    const std::string text = AsBytes(*bytes, utf16);
    if (bytes->compare(0, 3, "\xEF\xBB\xBF") == 0) {
        add("autorun-bom", std::string(autorunFileName) +
                               " begins with a UTF-8 byte-order mark, which Windows takes as part of its first "
                               "line (a section heading there is not seen): save it as ANSI text without one");
    } else if (utf16) {
        add("autorun-bom", std::string(autorunFileName) +
                               " is UTF-16 text with a byte-order mark: older Windows and other systems' readers "
                               "take only ANSI text; save it as ANSI");
    }
    bool lfAlone = false;
    // Looks at the decoded text, because in UTF-16 bytes a zero stands between CR and LF. The at
    // == 0 test comes first so that nothing before the text is read.
    for (size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', at + 1)) {
        if (at == 0 || text[at - 1] != '\r') lfAlone = true;
    }
    if (lfAlone) {
        add("autorun-line-ends", std::string(autorunFileName) +
                                     " has lines that end with a line feed alone: write CR LF line ends, as Windows' "
                                     "own files have, so that every reader sees the same lines");
    }

    // The [autorun] section's keys, the first of each.
    std::map<std::string, std::string> keys;
    // section remembers that the heading was seen at all; inSection follows the current heading.
    bool section = false, inSection = false;
    size_t from = 0;
    while (from < text.size()) {
        // Either character ends a line, so CR LF yields an extra empty line, which is skipped
        // below.
        size_t end = text.find_first_of("\r\n", from);
        if (end == std::string::npos) end = text.size();
        const std::string line = Trim(text.substr(from, end - from));
        from = end + 1;
        if (line.empty() || line[0] == ';') continue;
        if (line[0] == '[') {
            const size_t close = line.find(']');
            // A heading without "]" matches nothing and also ends the section before it.
            inSection = close != std::string::npos && AsciiLower(Trim(line.substr(1, close - 1))) == "autorun";
            section = section || inSection;
            continue;
        }
        const size_t equals = line.find('=');
        if (!inSection || equals == std::string::npos) continue;
        std::string value = Trim(line.substr(equals + 1));
        // Quotes go only when one pair encloses the whole value. In "a.exe" "b" the second quote
        // is not the last character, so the value stays whole for ProgramOf.
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"' &&
            value.find('"', 1) == value.size() - 1) {
            value = value.substr(1, value.size() - 2);
        }
        // emplace leaves an existing entry alone, which is what keeps the first of two equal keys.
        keys.emplace(AsciiLower(Trim(line.substr(0, equals))), value);
    }
    if (!section) {
        add("autorun-section", std::string(autorunFileName) + " has no [autorun] section: Windows reads nothing "
                                                             "from it, so " + doesNotStart);
        return problems;
    }
    const auto use = keys.find("useautoplay");
    // Trimmed again, since removing quotes can uncover spaces inside them.
    if (use != keys.end() && Trim(use->second) == "1") {
        add("autorun-useautoplay", "UseAutoPlay=1 tells Windows to ignore open= and treat the disc by its "
                                   "content: " + doesNotStart + "; leave UseAutoPlay out");
    }
    const auto open = keys.find("open");
    const auto shell = keys.find("shellexecute");
    // shellexecute counts only when the open key is absent; an empty open= still takes precedence
    // and is reported as no open line.
    const auto start = open != keys.end() ? open : shell;
    if (start == keys.end() || start->second.empty()) {
        add("autorun-open", "autorun.inf has no open= line: " + doesNotStart + "; add open=" + launcher);
    } else if (!NamesLauncherAtRoot(start->second, launcher)) {
        add("autorun-open", start->first + "=" + start->second + " does not name the launcher " + launcher +
                                " at the disc's root: inserting the disc does not start it");
    }
    struct Wanted {
        const char* key;
        FindingCode code;
        const char* effect;
    };
    // Each effect leaves its parenthesis open: the loop closes it, after adding the launcher's
    // name for icon.
    const Wanted wanted[] = {
        {"icon", "autorun-icon", "the drive shows the system's CD icon instead of the product's (icon=" },
        {"label", "autorun-label", "the drive is shown by its volume label alone (label=the product's name"},
        {"action", "autorun-action", "AutoPlay offers the disc without saying what it does (action=the text of "
                                     "its prompt"},
    };
    for (const Wanted& w : wanted) {
        // Presence is enough here: a key with an empty value is not reported.
        if (keys.count(w.key)) continue;
        std::string effect = w.effect;
        if (std::string(w.key) == "icon") effect += launcher;
        add(w.code, std::string("autorun.inf has no ") + w.key + "= line: " + effect + ")");
    }
    return problems;
}

void CheckAutorun(const DiscSetting& setting, DiscReport& report, Findings& findings) {
    bool opened = false;
    const std::string bytes = ReadAll(setting.files, autorunFileName, 1 << 16, opened);
    report.autorunPresent = opened;
    for (const AutorunProblem& problem :
         AutorunProblems(opened ? std::optional<std::string>(bytes) : std::nullopt, launcherProgramName)) {
        findings.Add(Severity::Warning, problem.code, 0, problem.message);
    }
}
