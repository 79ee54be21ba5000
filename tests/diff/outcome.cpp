/*
 * Reduces three accounts of one disc, the JSON of two checks and the tab-separated record of a
 * launcher run, to Outcome values worded alike, so that they can be compared as plain text. The
 * From functions each build an Outcome: first what the start leads to, then, if that is the
 * splash, the window and what follows the action. FileNamed brings the paths they report to one
 * spelling by looking up the names on the host's folders, so those folders must still be in place
 * when it runs. Compare then measures the Linux check and the launcher against the target check,
 * and Describe prints all three.
 */
#include "diff/outcome.h"

#include <dirent.h>
#include <strings.h>

#include <nlohmann/json.hpp>
#include <sstream>

#include "platform/files/text_utils.h"

namespace diffdiscs {

namespace {

using nlohmann::json;

bool SameText(const std::string& a, const std::string& b) { return strcasecmp(a.c_str(), b.c_str()) == 0; }

// The entry of `folder` named `name` without regard to case; empty when none.
std::string EntryNamed(const std::string& folder, const std::string& name) {
    // A folder that can't be opened counts as one without the entry, so FileNamed goes on with the
    // name as it was asked for.
    DIR* dir = opendir(folder.c_str());
    if (!dir) return {};
    std::string found;
    while (dirent* entry = readdir(dir)) {
        if (SameText(entry->d_name, name)) {
            found = entry->d_name;
            // An exact match ends the search. Otherwise the last match in directory order stays,
            // so with "RUN.EXE" and "run.exe" both present, asking for "Run.exe" gives whichever
            // is read later.
            if (found == name) break;
        }
    }
    closedir(dir);
    return found;
}

// The two longer messages are known by how they begin, the first by its whole text. Text that
// matches none is carried along in full, so it shows up in a difference instead of passing for a
// known message.
std::string Message(const std::string& text) {
    if (text == "Bad or missing parameter file") return messageParameters;
    if (text.rfind("File not found.", 0) == 0) return messageNotFound;
    if (text.rfind("The error can be one of two things", 0) == 0) return messageTwoThings;
    return "message other: " + text;
}

// The separator is dropped too: "D:\sub\a.exe" gives "D:\sub" and "D:\a.exe" gives "D:". A path
// without a backslash gives an empty string.
std::string FolderOf(const std::string& path) {
    const size_t slash = path.find_last_of('\\');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

std::string Trimmed(std::string folder) {
    while (!folder.empty() && folder.back() == '\\') folder.pop_back();
    return folder;
}

// Follows the names down through nested objects and gives null as soon as one is absent or its
// parent is no object. The contains test must come before the indexing, as a const json may not be
// indexed by a missing key. The pointer leads into the caller's json and is good only while that
// lives unchanged.
const json* Field(const json& object, std::initializer_list<const char*> names) {
    const json* at = &object;
    for (const char* name : names) {
        if (!at->is_object() || !at->contains(name)) return nullptr;
        at = &(*at)[name];
    }
    return at;
}

// Absent, null and non-boolean values all read as false.
bool Flag(const json& object, std::initializer_list<const char*> names) {
    const json* f = Field(object, names);
    return f && f->is_boolean() && f->get<bool>();
}

std::string Text(const json& object, std::initializer_list<const char*> names) {
    const json* f = Field(object, names);
    return f && f->is_string() ? f->get<std::string>() : std::string();
}

// Absent and non-numeric values read as 0, so a report without a picture gives the window text "0
// x 0 blank".
long Number(const json& object, std::initializer_list<const char*> names) {
    const json* f = Field(object, names);
    return f && f->is_number() ? f->get<long>() : 0;
}

// The JSON of a check, or why there is none.
bool Parse(const std::string& text, json& out, std::string& why) {
    // Text printed before the first brace is skipped, but everything after it must be a single
    // JSON value: trailing output makes the parse fail.
    const size_t open = text.find('{');
    if (open == std::string::npos) {
        why = "no JSON: " + text.substr(0, 300);
        return false;
    }
    // With the last argument false, bad input gives a discarded value instead of an exception.
    out = json::parse(text.substr(open), nullptr, false);
    if (out.is_discarded()) {
        why = "unreadable JSON: " + text.substr(0, 300);
        return false;
    }
    return true;
}

// What the splash window shows, as a check foretells it.
std::string Window(const json& report) {
    // Compare sets this text directly against the launcher's "window" value, so spacing and
    // wording, as in "640 x 480 drawn", must stay the same on both sides.
    return std::to_string(Number(report, {"picture", "visibleWidth"})) + " x " +
           std::to_string(Number(report, {"picture", "visibleHeight"})) +
           (Flag(report, {"picture", "drawn"}) ? " drawn" : " blank");
}

// The region a click at (x, y) hits, in the order the launcher tries them.
std::string RegionHit(const json& report, int x, int y) {
    // Where regions overlap the first in this list wins, so the order matters. Left and top belong
    // to a region, right and bottom do not: with left 10 and right 20, x hits from 10 to 19.
    for (const char* region : {"launchRect", "exitRect", "installRect"}) {
        const json* r = Field(report, {"lines", region, "clickable"});
        if (!r) continue;
        const long left = Number(*r, {"left"}), top = Number(*r, {"top"}), right = Number(*r, {"right"}),
                   bottom = Number(*r, {"bottom"});
        if (left <= x && x < right && top <= y && y < bottom) return region;
    }
    return "";
}

// Empty both when no installer is named and when the one named can't be started. Callers choose
// the message for that case, since it differs between the start and the splash.
std::string InstallerStart(const json& report, const Places& places) {
    const json* program = Field(report, {"installer", "program"});
    if (program && program->is_string() && Flag(report, {"installer", "startable"})) {
        return "installer " + FileNamed(program->get<std::string>(), places);
    }
    return "";
}

// What a check foretells of the action on the splash; `enter` what Enter
// (and the launch region) does.
std::string After(const json& report, const DiscCase& c, const std::string& enter, const Places& places) {
    // A click on the install region without a startable installer leads to a message, and a click
    // outside all regions leaves the splash "open".
    const std::string installer = InstallerStart(report, places);
    const std::string install = installer.empty() ? messageTwoThings : installer;
    switch (c.action) {
        case Action::Enter: return enter;
        case Action::Escape: return "closed";
        case Action::Click: break;
    }
    const std::string hit = RegionHit(report, c.x, c.y);
    if (hit == "launchRect") return enter;
    if (hit == "exitRect") return "closed";
    if (hit == "installRect") return install;
    return "open";
}

}  // namespace

// Gives a Windows path the spelling of the entries really on the disc or drive: "d:/SETUP/Run.exe"
// becomes "D:\setup\run.exe" if those are the names found. Without this, two reports of the same
// file could differ by case or slashes alone.
std::string FileNamed(const std::string& windowsPath, const Places& places) {
    std::string path = windowsPath;
    for (char& ch : path) {
        if (ch == '/') ch = '\\';
    }
    std::string folder, shown;
    const std::string productRoot = ProductRoot(places.number);
    if (path.size() >= 3 && SameText(path.substr(0, 3), "D:\\")) {
        folder = places.disc;
        shown = "D:";
        path = path.substr(3);
    } else if (path.size() >= productRoot.size() && SameText(path.substr(0, productRoot.size()), productRoot)) {
        folder = places.drive;
        // The root's last character is left off because the loop below puts a backslash before
        // each part.
        shown = productRoot.substr(0, productRoot.size() - 1);
        path = path.substr(productRoot.size());
    } else {
        // A path below neither root is not looked up and only has its slashes turned.
        return path;
    }
    std::string part;
    std::stringstream parts(path);
    bool found = true;
    while (std::getline(parts, part, '\\')) {
        if (part.empty()) continue;
        // After the first part that isn't found, the rest keep the spelling asked for and are no
        // longer looked up. Empty parts are skipped above, so doubled separators collapse and
        // "D:\" alone gives "D:".
        const std::string entry = found ? EntryNamed(folder, part) : std::string();
        found = !entry.empty();
        shown += "\\" + (found ? entry : part);
        folder += "/" + (found ? entry : part);
    }
    return shown;
}

// One line for the registry and one for the action. Key, name and data pass through LowerHex, as
// the data may hold NULs, while the type and the click's coordinates are written in decimal.
std::string CaseText(const DiscCase& c) {
    std::string out = c.registry.set ? "registry " + LowerHex(c.registry.key) + " " + LowerHex(c.registry.name) + " " +
                                           std::to_string(c.registry.type) + " " + LowerHex(c.registry.data) + "\n"
                                     : "registry none\n";
    switch (c.action) {
        case Action::Enter: out += "action enter\n"; break;
        case Action::Escape: out += "action escape\n"; break;
        case Action::Click: out += "action click " + std::to_string(c.x) + " " + std::to_string(c.y) + "\n"; break;
    }
    return out;
}

// Text without readable JSON gives false, the same as a value that was not found.
bool TargetFoundValue(const std::string& text) {
    json report;
    std::string why;
    return Parse(text, report, why) && Text(report, {"target", "registry"}) == "found";
}

// A findings entry that is no object, or has no code, reads as an empty code and so matches no
// named finding.
bool HasFinding(const json& report, const std::string& code) {
    if (const json* findings = Field(report, {"findings"}); findings && findings->is_array()) {
        for (const json& f : *findings) {
            if (Text(f, {"code"}) == code) return true;
        }
    }
    return false;
}

// The tests run in the order of the launcher's stages: parameter file, installed product, picture,
// splash. Each early return leaves window and after empty, since nothing later is reached.
Outcome FromLinuxCheck(const std::string& text, const DiscCase& c, bool installed, const Places& places) {
    Outcome o;
    json report;
    if (!Parse(text, report, o.missing)) return o;
    // A 64-bit installer starts on 64-bit Windows only, as the Linux build
    // warns; on 32-bit Windows the launcher cannot start it.
    const bool only64 = HasFinding(report, "installer-64-bit") && !InstallerStart(report, places).empty();
    if (!Flag(report, {"startUpRead"}) || !Flag(report, {"dialogRead"})) {
        o.start = messageParameters;
        return o;
    }
    if (!installed) {
        const std::string installer = InstallerStart(report, places);
        o.start = installer.empty() ? messageNotFound : installer;
        // The second accepted answer covers a launcher running on 32-bit Windows, where a 64-bit
        // installer can't start.
        if (only64) o.startOr = messageNotFound;
        return o;
    }
    // A picture that loads but has no visible width or height counts as not found, like one that
    // doesn't load.
    const bool shown = Flag(report, {"picture", "loaded"}) && Number(report, {"picture", "visibleWidth"}) > 0 &&
                       Number(report, {"picture", "visibleHeight"}) > 0;
    if (!shown) {
        o.start = messageNotFound;
        return o;
    }
    o.start = "splash";
    o.window = Window(report);
    // Whether the product starts is the target's to say.
    o.after = After(report, c, unforetold, places);
    // Only an action that starts the installer gets the alternative; Escape or a click elsewhere
    // ends the same on either Windows.
    if (only64 && o.after.rfind("installer ", 0) == 0) o.afterOr = messageTwoThings;
    return o;
}

// The target check names its outcome itself, so this maps that word to a start phrase and goes on
// only for the splash. An unknown word is reported as missing, not guessed at.
Outcome FromTargetCheck(const std::string& text, const DiscCase& c, const Places& places) {
    Outcome o;
    json report;
    if (!Parse(text, report, o.missing)) return o;
    const std::string outcome = Text(report, {"target", "outcome"});
    if (outcome == "refuses-parameter-file") {
        o.start = messageParameters;
    } else if (outcome == "starts-installer") {
        o.start = InstallerStart(report, places);
        // Keeps the start from being empty when the check says an installer starts but its report
        // names none that can.
        if (o.start.empty()) o.start = "installer (none named)";
    } else if (outcome == "installer-not-found" || outcome == "picture-not-found") {
        o.start = messageNotFound;
    } else if (outcome == "ends-silently" || outcome == "brings-other-launcher-forward") {
        o.start = "silent";
    } else if (outcome == "shows-splash") {
        o.start = "splash";
    } else {
        o.missing = "no target outcome: " + text.substr(0, 300);
        return o;
    }
    if (o.start != "splash") return o;
    o.window = Window(report);
    std::string enter;
    if (Flag(report, {"target", "installedProgramStarts"})) {
        const std::string program = FileNamed(Text(report, {"target", "installedProgram"}), places);
        enter = "product " + program;
        bool ownFolder = true;
        if (const json* why = Field(report, {"target", "why"}); why && why->is_array()) {
            for (const json& line : *why) {
                if (line.is_string() && line.get<std::string>().find("launcher's current folder") != std::string::npos) {
                    ownFolder = false;
                }
            }
        }
        // The product is expected to run in its own folder unless a "why" line mentions the
        // launcher's current folder, which is then the disc's root.
        o.productFolder = ownFolder ? FolderOf(program) : "D:";
    } else {
        const std::string installer = InstallerStart(report, places);
        enter = installer.empty() ? messageTwoThings : installer;
    }
    o.after = After(report, c, enter, places);
    // The folder was worked out for Enter. If the action led elsewhere, it is emptied so that
    // Compare doesn't look at it.
    if (o.after.rfind("product ", 0) != 0) o.productFolder.clear();
    return o;
}

// Reads lines of a field name, a tab and a value. Lines without a tab and unknown fields are
// passed over, and a repeated field keeps its last value.
Outcome FromLauncher(const std::string& record, const Places& places) {
    Outcome o;
    std::string start, startProgram, startMessage, after, afterProgram, afterMessage, afterDir;
    std::stringstream lines(record);
    std::string line;
    while (std::getline(lines, line)) {
        const size_t tab = line.find('\t');
        if (tab == std::string::npos) continue;
        const std::string field = line.substr(0, tab), value = line.substr(tab + 1);
        if (field == "start") start = value;
        if (field == "start-program") startProgram = FileNamed(value, places);
        if (field == "start-message") startMessage = value;
        if (field == "window") o.window = value;
        if (field == "after") after = value;
        if (field == "after-program") afterProgram = FileNamed(value, places);
        if (field == "after-message") afterMessage = value;
        if (field == "after-dir") afterDir = value;
        if (field == "failed") o.missing = value;
    }
    if (start.empty() && o.missing.empty()) o.missing = "no launcher record";
    // Programs and messages get their detail added; other kinds, such as "splash", pass unchanged
    // and so must already be worded as the checks word them.
    auto compose = [](const std::string& kind, const std::string& program, const std::string& message) {
        if (kind == "installer" || kind == "product") return kind + " " + program;
        if (kind == "message") return Message(message);
        return kind;
    };
    o.start = compose(start, startProgram, startMessage);
    if (start == "splash") {
        o.after = compose(after, afterProgram, afterMessage);
        if (after == "product") o.productFolder = Trimmed(FileNamed(afterDir, places));
    } else {
        o.window.clear();
    }
    return o;
}

namespace {

// Only the last part of the path counts: "C:\a.b\run" has no extension, though its folder's name
// has a dot.
bool HasExtension(const std::string& path) {
    const size_t slash = path.find_last_of('\\');
    return path.find('.', slash == std::string::npos ? 0 : slash + 1) != std::string::npos;
}

// "installer PATH" or "product PATH": the path; empty for anything else.
std::string ProgramOf(const std::string& outcome) {
    for (const char* kind : {"installer ", "product "}) {
        if (outcome.rfind(kind, 0) == 0) return outcome.substr(std::string(kind).size());
    }
    return "";
}

// Wine's CreateProcess starts a file that has no extension when the name
// without ".exe" exists; Windows adds ".exe" to such a name and finds none.
// The checks follow Windows.
bool WineStartsWithoutExtension(const std::string& expected, const std::string& seen) {
    // Holds only if the launcher started a program without a dot in its name and the expected
    // outcome names a different one or none.
    const std::string program = ProgramOf(seen);
    return !program.empty() && !HasExtension(program) && ProgramOf(expected) != program;
}

}  // namespace

// The target check is the measure for both others. A differing start ends the comparison, as
// window and action mean little after it; a differing window does not, so the action is still
// reported.
Verdict Compare(const DiscCase& c, const Outcome& linux, const Outcome& target, const Outcome& launcher,
                const Places& places) {
    (void)c;
    (void)places;
    Verdict v;
    auto differ = [&](const char* field, const std::string& l, const std::string& t, const std::string& w,
                      const std::string& lOr) {
        // Linux agrees if it leaves the matter open, says the same as the target, or has a second
        // answer that the target gives.
        const bool linuxAgrees = l == unforetold || l == t || (!lOr.empty() && lOr == t);
        bool launcherAgrees = w == t;
        // The allowance is recorded even though the field then counts as agreeing, so the verdict
        // still shows that Wine departed from the checks.
        if (!launcherAgrees && WineStartsWithoutExtension(t, w)) {
            v.allowances.push_back(std::string(field) + ": Wine started " + ProgramOf(w) +
                                   ", a file without extension, where Windows adds \".exe\" and finds none (" +
                                   (t.empty() ? "nothing" : t) + ")");
            launcherAgrees = true;
        }
        if (linuxAgrees && launcherAgrees) return true;
        v.agree = false;
        v.differences.push_back(std::string(field) + ": linux " + (l.empty() ? "-" : l) + " | target " +
                                (t.empty() ? "-" : t) + " | launcher " + (w.empty() ? "-" : w));
        return false;
    };
    // All three are looked at before returning, so every account that is missing gets its own
    // entry.
    for (const Outcome* o : {&linux, &target, &launcher}) {
        if (!o->missing.empty()) {
            v.agree = false;
            v.differences.push_back("not run: " + o->missing);
        }
    }
    if (!v.agree) return v;
    if (!differ("start", linux.start, target.start, launcher.start, linux.startOr)) return v;
    if (target.start != "splash") return v;
    differ("window", linux.window, target.window, launcher.window, "");
    // The folder is compared only when both started the very same product. After a Wine allowance
    // the programs differ, and their folders would say nothing.
    if (differ("after", linux.after, target.after, launcher.after, linux.afterOr) && !target.productFolder.empty() &&
        launcher.after == target.after) {
        if (!SameText(Trimmed(target.productFolder), Trimmed(launcher.productFolder))) {
            v.agree = false;
            v.differences.push_back("product folder: target " + target.productFolder + " | launcher " +
                                    launcher.productFolder);
        }
    }
    return v;
}

// An account that is missing shows its reason in place of the start; empty fields are left out.
// The three labels are padded to twelve characters so the columns line up.
std::string Describe(const Outcome& linux, const Outcome& target, const Outcome& launcher) {
    std::string out;
    auto one = [&](const char* who, const Outcome& o) {
        out += std::string("  ") + who + ": " + (o.missing.empty() ? o.start : "not run (" + o.missing + ")");
        if (!o.window.empty()) out += "; window " + o.window;
        if (!o.after.empty()) out += "; then " + o.after;
        if (!o.productFolder.empty()) out += " in " + o.productFolder;
        out += "\n";
    };
    one("linux check ", linux);
    one("tapcheck.exe", target);
    one("launcher    ", launcher);
    return out;
}

}  // namespace diffdiscs
