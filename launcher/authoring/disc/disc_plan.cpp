#include "launcher/authoring/disc/disc_plan.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <map>

#include "launcher/authoring/check/program_file.h"
#include "launcher/authoring/paths/windows_names.h"
#include "platform/files/text_utils.h"

namespace {

// Code points of UTF-8 text; none when it is not UTF-8.
std::optional<std::vector<uint32_t>> CodePoints(const std::string& text) {
    std::vector<uint32_t> points;
    for (size_t at = 0; at < text.size();) {
        const auto lead = static_cast<uint8_t>(text[at]);
        // The lead byte tells how many bytes follow. A continuation byte (0x80 to 0xBF) or a byte
        // from 0xF8 up cannot start a character and gives -1.
        int extra = lead < 0x80 ? 0 : (lead & 0xE0) == 0xC0 ? 1 : (lead & 0xF0) == 0xE0 ? 2 : (lead & 0xF8) == 0xF0 ? 3 : -1;
        // A sequence cut off by the end of the text is refused here, so the loop below never reads
        // past it.
        if (extra < 0 || at + extra >= text.size()) return std::nullopt;
        // The shift leaves just the payload bits of the lead byte: 5, 4 or 3 for one, two or three
        // following bytes. For E2 82 AC, extra is 2, the lead gives 0x2, and the next two bytes
        // make it 0x82 and then 0x20AC.
        uint32_t point = extra == 0 ? lead : lead & (0x3F >> extra);
        for (int i = 1; i <= extra; ++i) {
            const auto next = static_cast<uint8_t>(text[at + i]);
            if ((next & 0xC0) != 0x80) return std::nullopt;
            point = point << 6 | (next & 0x3F);
        }
        // Overlong forms and surrogates are not UTF-8.
        static const uint32_t least[4] = {0, 0x80, 0x800, 0x10000};
        // Indexed by the number of following bytes: C0 80 decodes to 0, which is below the least
        // value 0x80 for two bytes, so it is refused.
        if (point < least[extra] || point > 0x10FFFF || (point >= 0xD800 && point <= 0xDFFF)) return std::nullopt;
        points.push_back(point);
        at += extra + 1;
    }
    return points;
}

std::string Line(const std::string& text) { return text + "\r\n"; }

// A text that goes into one line of a disc file: bytes that end or cut a
// line there would change what the launcher or Windows reads.
bool BreaksLine(const std::string& text) {
    // The length 4 is needed: without it the string would end at its NUL, and a NUL in the text
    // would go unnoticed.
    return text.find_first_of(std::string("\r\n\x1A\0", 4)) != std::string::npos;
}

// The first character of the text that the code page does not have, as
// "X" (U+XXXX); "a character" when each has its place but not the whole.
std::string Unwritable(const std::string& utf8, const TextWriting& writing) {
    // Byte position in utf8, kept in step with the decoded points. The length can be worked out
    // from the point alone because CodePoints accepts no overlong forms.
    size_t at = 0;
    for (const uint32_t point : CodePoints(utf8).value_or(std::vector<uint32_t>{})) {
        const size_t length = point < 0x80 ? 1 : point < 0x800 ? 2 : point < 0x10000 ? 3 : 4;
        const std::string character = utf8.substr(at, length);
        at += length;
        // Each character is converted by itself. When all of them pass although the whole text
        // failed, the loop runs out and the general wording is returned.
        if (writing.fromUtf8(character)) continue;
        char code[16];
        std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(point));
        return "\"" + character + "\" (" + code + ")";
    }
    return "a character";
}

// The value in the disc's code page, or a problem for `key`.
std::optional<std::string> LineValue(const std::string& key, const std::string& value, const char* what,
                                     bool required, const TextWriting& writing, std::vector<DescriptionProblem>& problems) {
    // An optional value left empty comes back as an empty string, not as none. None thus means
    // that a problem was recorded, and PlanDisc relies on this when it dereferences the results.
    if (value.empty()) {
        if (required) problems.push_back({key, std::string("no ") + what + " given"});
        return required ? std::nullopt : std::optional<std::string>("");
    }
    // Checked on the UTF-8 bytes before conversion; these four are ASCII and cannot occur inside a
    // longer UTF-8 sequence.
    if (BreaksLine(value)) {
        problems.push_back({key, std::string("the ") + what + " holds a line break, Ctrl-Z or NUL, which would cut its line"});
        return std::nullopt;
    }
    auto ansi = writing.fromUtf8(value);
    if (!ansi) {
        // The conversion fails alike for broken UTF-8 and for a character the code page lacks, so
        // the text is decoded here to tell the author which it was.
        if (!CodePoints(value)) {
            problems.push_back({key, std::string("the ") + what + " is not UTF-8 text"});
        } else {
            problems.push_back({key, std::string("the ") + what + " holds " + Unwritable(value, writing) +
                                         ", which the disc's code page (" + writing.name +
                                         ") does not have (the key code_page chooses another)"});
        }
    }
    return ansi;
}

// Lines are known by their position, so an empty line between filled ones must stay; only the tail
// can go. The texts must already be in the disc's code page and free of line breaks, as LineValue
// leaves them.
std::string ParameterFile(const LaunchParameters& texts,
                          const std::array<std::optional<HotRect>, regionCount>& regions) {
    // In the file's order; a missing region is an empty line, which the
    // launcher reads as no region, and empty lines at the end are left out.
    std::vector<std::string> lines;
    // Counts the region lines met so far. The regions array must therefore be in the same order as
    // the region lines of parameterLines, and as long as their number.
    size_t region = 0;
    for (const ParameterLine& line : parameterLines) {
        if (line.kind == LineKind::Text) {
            lines.push_back(texts.*line.text);
        } else {
            const std::optional<HotRect>& given = regions[region++];
            lines.push_back(given ? FormatHotRect(*given) : "");
        }
    }
    while (!lines.empty() && lines.back().empty()) lines.pop_back();
    std::string file;
    for (const std::string& line : lines) file += Line(line);
    return file;
}

// The label and action are written as given, so a line break in either would start a new entry.
// PlanDisc calls this only after LabelProblems and LineValue have ruled that out.
std::string AutorunFile(const std::string& label, const std::string& action) {
    // No UseAutoPlay: with it Windows ignores open= and judges the disc by
    // its content.
    return Line("[autorun]") + Line(std::string("open=") + launcherProgramName) +
           Line(std::string("icon=") + launcherProgramName) + Line("label=" + label) + Line("action=" + action);
}

// The underline is as long as the product's name in bytes, at most 76. The program names are
// spelled out in the text, so a change to the constants used elsewhere for them does not reach it.
std::string ReadmeFile(const std::string& product, bool inspector) {
    std::string text = Line(product) + Line(std::string(product.size() > 76 ? 76 : product.size(), '=')) + Line("") +
                       Line("Insert the disc to install or start the product.") + Line("") +
                       Line("If nothing happens when you insert the disc: Windows 7 and later do not") +
                       Line("start a disc by themselves; they offer AutoPlay, or do nothing when") +
                       Line("AutoRun is switched off. Open the disc in Explorer (Computer, then the") +
                       Line("CD drive) and double-click Tapstart.exe in its top folder.") + Line("") +
                       Line("The first time, Tapstart starts the installer; afterwards it shows a") +
                       Line("picture from which you start the product or set it up again.");
    if (inspector) {
        text += Line("") + Line("Kestrix.exe, in the same folder, shows what technical support needs to") +
                Line("know about this computer.");
    }
    return text;
}

// Path parts of a name written with either slash.
std::vector<std::string> Parts(const std::string& path) {
    std::vector<std::string> parts;
    std::string part;
    // The slash added at the end flushes the last part through the same branch as the others.
    // Empty parts are dropped, so "bin//x\setup.exe" gives bin, x and setup.exe.
    for (char c : path + "/") {
        if (c == '/' || c == '\\') {
            if (!part.empty()) parts.push_back(part);
            part.clear();
        } else {
            part += c;
        }
    }
    return parts;
}

// Unlike Parts, this keeps empty parts: "a/" gives "a" and "", and an empty path gives one empty
// part. The loop runs while from equals the size for just that reason.
std::vector<std::string> SlashParts(const std::string& path) {
    std::vector<std::string> parts;
    for (size_t from = 0; from <= path.size();) {
        // Without a further slash, find gives npos; min turns it into the end of the text, and the
        // next from lies beyond the size and ends the loop.
        const size_t slash = std::min(path.find('/', from), path.size());
        parts.push_back(path.substr(from, slash - from));
        from = slash + 1;
    }
    return parts;
}

// True for an empty text, so callers that need at least one character test for that themselves.
bool IsDCharacters(const std::string& text) {
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_'; });
}

// The description's keys for the parameter file's text lines.
constexpr const char* registryKeyKey = DescriptionKey(&LaunchParameters::registryKey);
constexpr const char* valueNameKey = DescriptionKey(&LaunchParameters::valueName);
constexpr const char* installerKey = DescriptionKey(&LaunchParameters::installerPath);
constexpr const char* pictureKey = DescriptionKey(&LaunchParameters::splashFile);

// Joliet holds a name of at most 64 characters and a path of at most 240
// bytes (120 characters); ISO 9660 eight levels of folders, the root one.
constexpr size_t jolietNameMax = 64;
// NameProblems compares code points with these limits, not bytes. That fits 16-bit names because a
// point beyond 0xFFFF, which would need two units, is reported as a problem of its own.
constexpr size_t jolietPathMax = 120;
constexpr size_t depthMax = 7;

}  // namespace

std::string BaseName(const std::string& path) {
    const auto parts = Parts(path);
    return parts.empty() ? std::string() : parts.back();
}

// Cuts at the last dot, so "setup.tar.gz" gives "setup.tar". A dot in first place is no extension:
// ".profile" stays whole.
std::string StemName(const std::string& path) {
    const std::string base = BaseName(path);
    const size_t dot = base.rfind('.');
    return dot == std::string::npos || dot == 0 ? base : base.substr(0, dot);
}

std::vector<std::string> LabelProblems(const std::string& label) {
    if (!label.empty() && label.size() <= 16 && IsDCharacters(label)) return {};
    if (label.empty()) return {"no volume label given: 1 to 16 of the characters A-Z, 0-9 and _"};
    std::string why = "the volume label \"" + label + "\" must be 1 to 16 of the characters A-Z, 0-9 and _";
    if (label.size() <= 16 && !label.empty() && IsDCharacters(AsciiUpper(label))) {
        why += " (upper case: ISO 9660 labels have no small letters)";
    } else if (label.size() > 16) {
        why += " (a Joliet label holds 16 characters)";
    }
    return {why};
}

bool IsShortName(const std::string& name, bool folder) {
    const std::string upper = AsciiUpper(name);
    if (folder) return !upper.empty() && upper.size() <= 8 && IsDCharacters(upper);
    const size_t dot = upper.find('.');
    const std::string stem = upper.substr(0, dot);
    const std::string extension = dot == std::string::npos ? "" : upper.substr(dot + 1);
    return !stem.empty() && stem.size() <= 8 && extension.size() <= 3 && IsDCharacters(stem) &&
           IsDCharacters(extension);
}

std::vector<std::string> NameProblems(const std::vector<DiscName>& names) {
    std::vector<std::string> problems;
    // Name key of each path to the path first seen with it.
    std::map<std::string, std::string> seen;
    for (const DiscName& entry : names) {
        // '/' apart only: a '\\' in a listed name is part of the name, and
        // one Windows would take for a separator.
        const auto parts = SlashParts(entry.path);
        const std::string name = parts.empty() ? entry.path : parts.back();
        const auto points = CodePoints(name);
        const std::string where = entry.path + ": ";
        if (!points) {
            problems.push_back(where + "the name is not UTF-8 text, so it has no Joliet form");
            // The checks below need the decoded points, so an undecodable name gets this one
            // message and does not enter the search for duplicates.
            continue;
        }
        if (points->size() > jolietNameMax) {
            problems.push_back(where + "the name has " + std::to_string(points->size()) +
                               " characters; a Joliet name holds at most 64");
        }
        bool forbidden = false, beyond = false;
        for (const uint32_t p : *points) {
            // Joliet refuses ';' besides what Windows refuses.
            forbidden = forbidden || IsReservedInNames(p) || p == ';' || p == 0x7F;
            beyond = beyond || p > 0xFFFF;
        }
        if (forbidden) {
            problems.push_back(where + "the name holds a character that Joliet or Windows does not allow in names "
                                       "(* / : ; ? \\ < > \" | or a control character)");
        }
        if (beyond) problems.push_back(where + "the name holds a character beyond the 16-bit range that Joliet names hold");
        if (EndsInDotOrSpace(name)) {
            problems.push_back(where + "the name ends with a dot or a space, which Windows drops: it cannot open it");
        }
        if (IsDeviceName(name)) problems.push_back(where + "the name is a device name, which Windows opens instead of a file");
        // Said once, of the first folder too deep; what lies in it follows.
        if (entry.folder && parts.size() == depthMax + 1) {
            problems.push_back(where + "more than " + std::to_string(depthMax) + " folders deep, beyond what ISO 9660 holds");
        }
        // The name was decoded above, but a folder earlier in the path may still not be UTF-8;
        // then the length is not judged here.
        const auto pathPoints = CodePoints(entry.path);
        if (pathPoints && pathPoints->size() > jolietPathMax) {
            problems.push_back(where + "the path has " + std::to_string(pathPoints->size()) +
                               " characters; a Joliet path holds at most 120");
        }
        // The key is made of the whole path, so equal names in different folders do not clash.
        // emplace keeps the first entry, and later duplicates are all reported against that one.
        const std::string key = WindowsNameKey(entry.path);
        const auto [other, fresh] = seen.emplace(key, entry.path);
        if (!fresh) {
            problems.push_back(where + "the same name, to Windows, as " + other->second +
                               " (names on a disc do not differ by case)");
        }
    }
    return problems;
}

std::string FormatProblem(const DiscDescription& description, const DescriptionProblem& problem) {
    std::string text = description.file;
    const auto spot = description.spots.find(problem.key);
    if (spot != description.spots.end() && spot->second.line > 0) {
        text += ":" + std::to_string(spot->second.line) + ":" + std::to_string(spot->second.column);
    }
    text += ": ";
    if (!problem.key.empty()) text += problem.key + ": ";
    return text + problem.message;
}

// The line counts from 1, as in the parameter file; a line outside the table falls through to the
// code. An empty result ties the finding to the description file as a whole.
std::string FindingKey(const DiscDescription& d, int line, const std::string& code) {
    // A key counts as given when the reader recorded its place, not when its value is filled.
    const auto given = [&](const char* key) { return d.spots.count(key) != 0; };
    if (line >= 1 && line <= static_cast<int>(parameterLineCount)) {
        const char* key = parameterLines[line - 1].descriptionKey;
        // Line 3 names the program in an installer folder by the program key.
        if (line == LineNumber(&LaunchParameters::installerPath) && !d.program.empty() && given("program")) {
            return "program";
        }
        return key;
    }
    // Without an action of its own, the AutoPlay prompt is made from the product's name, so that
    // is the key to point to.
    if (code.rfind("autorun", 0) == 0) return given("action") ? "action" : "product";
    return {};
}

// Does not look at the disk: the caller says whether the installer is a folder. Problems are
// gathered rather than stopping at the first, so the author sees them together. The copies are
// listed even when there are problems; the three texts then stay unset.
DiscPlan PlanDisc(const DiscDescription& d, bool installerIsFolder, const BuiltPrograms& programs,
                  const TextWriting& writing) {
    DiscPlan plan;
    auto& problems = plan.problems;
    for (const std::string& why : LabelProblems(d.label)) problems.push_back({"label", why});

    const auto product = LineValue("product", d.product, "product's name", true, writing, problems);
    const auto action = LineValue("action", d.action, "AutoPlay text", false, writing, problems);
    const auto key = LineValue(registryKeyKey, d.registryKey, "registry key", true, writing, problems);
    const auto value = LineValue(valueNameKey, d.valueName, "value name", true, writing, problems);
    const auto arguments = LineValue("arguments", d.arguments, "installer's arguments", false, writing, problems);

    // Line 3: the installer as it lies on the disc, relative to the launcher.
    std::string installerLine;
    const std::string installerName = BaseName(d.installer);
    if (d.installer.empty()) {
        problems.push_back({installerKey, "no installer given"});
    } else if (installerIsFolder) {
        const auto parts = Parts(d.program);
        // The path must stay below the installer folder: no slash in front, no "." or ".." part,
        // and no colon, which would allow a drive such as "C:setup.exe". The test for empty parts
        // comes first, so d.program[0] is read only when there is text.
        const bool inside = !parts.empty() && d.program[0] != '/' && d.program[0] != '\\' &&
                            std::none_of(parts.begin(), parts.end(), [](const std::string& p) {
                                return p == ".." || p == "." || p.find(':') != std::string::npos;
                            });
        if (d.program.empty()) {
            problems.push_back({"program", "the installer is a folder: name the program in it (program = \"setup.exe\")"});
        } else if (!inside) {
            problems.push_back({"program", "\"" + d.program + "\" must name a file inside the installer folder"});
        } else {
            // The folder is copied under its own name, so that name leads the path: installer
            // "build/Setup" with program "bin/setup.exe" gives "Setup\bin\setup.exe".
            installerLine = installerName;
            for (const std::string& part : parts) installerLine += "\\" + part;
        }
    } else if (!d.program.empty()) {
        problems.push_back({"program", "only for an installer folder: the installer file is the program"});
    } else {
        installerLine = installerName;
    }
    // Tested before the line is rewritten, because afterwards it begins with the starter's name.
    // The result also decides below whether the starter is copied to the disc.
    const bool package = !installerLine.empty() && IsInstallerPackage(installerLine);
    if (package) {
        // The package becomes an argument of the starter, so a name with a space needs quotes to
        // stay one argument: My App.msi is passed as "My App.msi".
        const bool spaced = installerLine.find(' ') != std::string::npos;
        installerLine = std::string(packageStarterName) + " " + (spaced ? '"' + installerLine + '"' : installerLine);
    }
    std::optional<std::string> installer;
    if (!installerLine.empty()) {
        installer = LineValue(installerKey, installerLine, "installer's name", true, writing, problems);
        // The arguments were converted under their own key, so a fault in them is reported there
        // and not against the installer.
        if (installer && arguments && !arguments->empty()) *installer += " " + *arguments;
    }

    const std::string stem = StemName(d.picture);
    if (d.picture.empty()) problems.push_back({pictureKey, "no splash picture given"});
    // The disc's picture keeps the stem of the source but always ends in .bmp: "art/cover.png"
    // becomes "cover.bmp". The fallback stem keeps the name usable when no picture is given, which
    // is already reported.
    plan.pictureName = (stem.empty() ? "splash" : stem) + ".bmp";
    const auto picture = LineValue(pictureKey, plan.pictureName, "picture's name", true, writing, problems);

    // The results are dereferenced without a test of each one, so this condition must stay ahead
    // of them. A new value read through LineValue is covered by it too.
    if (problems.empty()) {
        LaunchParameters texts;
        texts.registryKey = *key;
        texts.valueName = *value;
        texts.installerPath = *installer;
        texts.splashFile = *picture;
        plan.parameterFile = ParameterFile(texts, d.regions);
        // An empty action is valid and means the default prompt, for example "Install or start
        // Atlas" for the product Atlas.
        plan.autorun = AutorunFile(*product, action->empty() ? "Install or start " + *product : *action);
        plan.readme = ReadmeFile(*product, d.inspector);
    }

    // Each entry pairs a source on the build machine with its name in the disc's root.
    plan.copies.push_back({programs.launcher, launcherProgramName});
    if (d.inspector) {
        plan.copies.push_back({programs.inspector, inspectorProgramName});
        plan.copies.push_back({programs.cpuLibrary, cpuLibraryName});
    }
    // An installer folder is a single entry here, under the same name that the parameter file's
    // installer line begins with; the two must agree for the launcher to find it.
    if (!d.installer.empty()) plan.copies.push_back({d.installer, installerName});
    if (package) plan.copies.push_back({programs.packageStarter, packageStarterName});
    for (const std::string& extra : d.extras) plan.copies.push_back({extra, BaseName(extra)});
    return plan;
}
