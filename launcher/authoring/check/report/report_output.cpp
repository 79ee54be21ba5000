/*
 * Turns the findings of a check into a report, as plain text through ReportText or as a
 * CheckOutcome record through OutcomeOf. Both read the same ReportInput and walk the
 * parameterLines table, which tells for each line its number, its label and which member of
 * LaunchParameters holds it. Disc text goes through Visible in the text report, so control and
 * high bytes show as escapes, while the record keeps the bytes as they are. Where a value has high
 * bytes, both forms add its reading in the code page, if one is given.
 */
#include "launcher/authoring/check/report/report_output.h"

#include "launcher/authoring/check/report/check_outcome.h"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <string_view>

#include "launcher/core/launcher_services.h"
#include "platform/files/text_utils.h"

namespace {

// These words stand in both the text report and the record; the empty string is only for a value
// outside the enum.
const char* SeverityName(Severity s) {
    switch (s) {
        case Severity::Note: return "note";
        case Severity::Warning: return "warning";
        case Severity::Error: return "error";
    }
    return "";
}

OutcomeRect RectOf(const HotRect& r) { return {r.left, r.top, r.right, r.bottom}; }

std::string Verdict(const DiscReport& disc) {
    if (!disc.Refused()) return "the launcher runs this disc as written";
    return "the launcher would not run this disc as written";
}

const char* RegistryStatusName(RegistryStatus s) {
    switch (s) {
        case RegistryStatus::Found: return "found";
        case RegistryStatus::KeyAbsent: return "key-absent";
        case RegistryStatus::ValueAbsent: return "value-absent";
        case RegistryStatus::TooLong: return "too-long";
        case RegistryStatus::Failed: return "failed";
    }
    return "";
}

// Present is reported as "held", the others by words close to their names.
const char* ProbeName(MarkerProbe p) {
    switch (p) {
        case MarkerProbe::Absent: return "absent";
        case MarkerProbe::Present: return "held";
        case MarkerProbe::OtherKind: return "other-kind";
        case MarkerProbe::Failed: return "failed";
    }
    return "";
}

// Stands in when the input names no code page. ReportText keeps a reference to it, so it has to
// outlive the call.
const SingleByteCodePage singleByte;

// A line's start as it stands, quoted; lines may be of any length.
std::string Shown(const std::string& bytes, const CodePage& codePage) {
    constexpr size_t shown = 200;
    if (bytes.size() <= shown) return "\"" + Visible(bytes, codePage) + "\"";
    // Steps by whole characters to the first boundary at or past 200, so a double-byte character
    // is not split: one that starts at byte 199 is kept whole and the cut falls at 201.
    size_t cut = 0;
    while (cut < shown) cut = NextCharacter(bytes, cut, codePage);
    return "\"" + Visible(bytes.substr(0, cut), codePage) + "\"... (" + std::to_string(bytes.size()) + " bytes)";
}

// Bytes below 0x80 are shown without a code page's help, so only higher ones call for a reading.
bool HasHighBytes(const std::string& bytes) {
    for (unsigned char c : bytes) {
        if (c >= 0x80) return true;
    }
    return false;
}

// The code page's reading of a value, where its bytes need one.
std::optional<std::string> Reading(const TextReading& reading, const std::string& bytes) {
    // The test for a callable comes first, as calling an empty one would fail.
    if (!reading.toUtf8 || !HasHighBytes(bytes)) return std::nullopt;
    return reading.toUtf8(bytes);
}

// Gives "0 errors", "1 error", "2 errors".
std::string Counted(size_t count, const char* what) {
    return std::to_string(count) + " " + what + (count == 1 ? "" : "s");
}

// A missing installer and a missing picture share their words, since the launcher shows the same
// message for both.
const char* OutcomeWords(TargetOutcome outcome) {
    switch (outcome) {
        case TargetOutcome::BringsOtherForward: return "it leaves it to the launcher already running";
        case TargetOutcome::EndsSilently: return "it ends silently";
        case TargetOutcome::RefusesParameters: return "it shows its bad parameter file message and ends";
        case TargetOutcome::StartsInstaller: return "it starts the installer";
        case TargetOutcome::InstallerNotFound: return "it shows its file-not-found message and ends";
        case TargetOutcome::ShowsSplash: return "it shows the splash";
        case TargetOutcome::PictureNotFound: return "it shows its file-not-found message and ends";
    }
    return "";
}

// "  4 splash picture  ": each line's number and label, the values in one
// column after the longest label.
std::string LineLabel(const ParameterLine& line) {
    // Worked out at compile time from the table, so a longer label moves the column by itself.
    constexpr size_t width = [] {
        size_t longest = 0;
        for (const ParameterLine& l : parameterLines) longest = std::max(longest, std::string_view(l.label).size());
        return longest + 1;
    }();
    std::string label = "  " + std::to_string(line.number) + " " + line.label;
    // The 4 is two spaces, one digit and a space. With a longest label of 14 characters, width is
    // 15 and lines are padded to 19, then get one more space. The max keeps a longer line, say
    // with a two-digit number, from being cut.
    label.resize(std::max(label.size(), 4 + width), ' ');
    return label + " ";
}

}  // namespace

// Makes bytes printable in plain ASCII. It goes by characters of the code page and not by bytes,
// because the second byte of a double-byte character can have the value of an ordinary character
// such as a backslash.
std::string Visible(const std::string& bytes, const CodePage& codePage) {
    std::string out;
    auto escape = [&](unsigned char c) {
        char text[8];
        std::snprintf(text, sizeof text, "\\x%02X", c);
        out += text;
    };
    for (size_t at = 0; at < bytes.size();) {
        const size_t next = NextCharacter(bytes, at, codePage);
        const unsigned char c = static_cast<unsigned char>(bytes[at]);
        // A character of several bytes is escaped whole: where 0x83 0x5C is one character it
        // becomes \x83\x5C, and its second byte is not taken for a path separator.
        if (next > at + 1) {
            for (size_t i = at; i < next; ++i) escape(static_cast<unsigned char>(bytes[i]));
        } else if (c == '\t') {
            out += "\\t";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c == '\\') {
            // A backslash is escaped only where it would look like one of the escapes made here:
            // C:\tools becomes C:\x5Ctools, while C:\games stays as it is. At the end of the text
            // the zero matches none of the three letters.
            const char after = next < bytes.size() ? bytes[next] : '\0';
            if (after == 'x' || after == 't' || after == 'r') {
                escape(c);
            } else {
                out += '\\';
            }
        } else if (c < 0x20 || c >= 0x7F) {
            escape(c);
        } else {
            out += static_cast<char>(c);
        }
        at = next;
    }
    return out;
}


// Builds the report from top to bottom: the lines as read, the findings, what the launcher would
// do, then the target and preview parts if there are any, and the result. The later parts do not
// depend on the file having been opened.
std::string ReportText(const ReportInput& input) {
    const DiscReport& disc = input.disc;
    const CodePage& codePage = input.codePage ? *input.codePage : singleByte;
    const LaunchParameters& p = disc.params;
    std::string out = "Disc folder: " + input.folder + (input.where.empty() ? "" : " (" + input.where + ")") + "\n";
    if (disc.opened) {
        out += std::string("Parameter file ") + parameterFileName + ", as the launcher reads it:\n";
        for (const ParameterLine& line : parameterLines) {
            out += LineLabel(line);
            // A text line is shown from the parsed parameters, a region from the raw line, so that
            // what was written can be set against what was read. Line numbers start at 1, the
            // array at 0.
            const std::string& bytes = line.kind == LineKind::Text ? p.*line.text : disc.lines[line.number - 1];
            if (line.kind == LineKind::Text) {
                const std::string& value = p.*line.text;
                out += value.empty() ? "(empty)" : Shown(value, codePage);
                // The member pointer tells which line this is, so the extra facts follow the
                // installer and splash lines wherever the table has them.
                if (line.text == &LaunchParameters::installerPath && disc.installer.program &&
                    disc.installer.startable) {
                    out += "  -> starts " + Visible(*disc.installer.program, codePage);
                }
                if (line.text == &LaunchParameters::splashFile && disc.picture.loaded) {
                    out += "  -> " + std::to_string(disc.picture.width) + " x " + std::to_string(disc.picture.height) +
                           ", " + std::to_string(disc.picture.bitCount) + " bits per pixel; the window shows " +
                           std::to_string(disc.picture.visibleWidth) + " x " +
                           std::to_string(disc.picture.visibleHeight);
                }
            } else {
                const std::string read = FormatHotRect(p.*line.region);
                out += bytes.empty() ? "(no region)" : read;
                // The raw line is added only when it differs from the rectangle the launcher made
                // of it.
                if (!bytes.empty() && Visible(bytes, codePage) != read) {
                    out += "  (written " + Shown(bytes, codePage) + ")";
                }
            }
            out += "\n";
            if (const std::optional<std::string> reading = Reading(input.reading, bytes)) {
                // Indented by the label and two more spaces, to stand beneath the value.
                out += std::string(LineLabel(line).size() + 2, ' ') + "read in " + input.reading.name + ": \"" + *reading + "\"\n";
            }
        }
    }
    if (!disc.findings.empty()) out += "\n";
    for (const Finding& f : disc.findings) out += FindingText(f, codePage, input.place) + "\n";
    out += "\nWhat the launcher does with it:\n";
    // The tests go in the order the launcher gets through the file: a cut file allows no forecast,
    // an unread head ends it at start-up, and unread parameters end it only after the marker test.
    if (disc.cut) {
        out += "  not foretold: the check reads no more of the parameter file than its first " +
               std::to_string(parameterFileReadBound >> 20) + " MB\n";
    } else if (!disc.headRead) {
        out += std::string("  at start-up it shows \"") + badParameterFileText + "\" and ends\n";
    } else {
        out += std::string("  while the product runs (it holds a marker named as ") + markerRule +
               "): it ends silently\n";
        if (!disc.paramsRead) {
            out += std::string("  otherwise its window shows \"") + badParameterFileText + "\" and it ends\n";
        } else {
            std::string starts = "it starts " + Visible(disc.installer.command, codePage);
            // A command in a double-byte code page shows as escapes; its reading beside them.
            if (const std::optional<std::string> read = Reading(input.reading, disc.installer.command)) {
                starts += " (read in " + input.reading.name + ": \"" + *read + "\")";
            }
            // Both are needed: a program that was found but cannot be started gives the same
            // message as none at all.
            out += "  not installed: " +
                   (disc.installer.program && disc.installer.startable
                        ? starts
                        : std::string("it shows \"") + fileNotFoundText + "\"") +
                   "\n";
            out += "  installed: " +
                   (disc.picture.Shown() ? std::string("it shows the splash picture")
                                         : std::string("it shows \"") + fileNotFoundText + "\"") +
                   "\n";
        }
    }
    if (input.target) {
        out += "\nOn this machine:\n";
        // The reasons may quote bytes from the machine or the disc, so they are escaped like the
        // findings.
        for (const std::string& why : input.target->why) out += "  " + Visible(why, codePage) + "\n";
        out += std::string("  so: ") + OutcomeWords(input.target->outcome) + "\n";
    }
    if (input.preview.asked) {
        out += input.preview.written ? "\nPreview written: " + input.preview.file + "\n"
                                     : "\nNo preview: " + input.preview.why + "\n";
    }
    std::string verdict = Verdict(disc);
    // Added only when the warnings alone refuse the disc; one already refused keeps its plain
    // verdict.
    if (StrictlyRefused(disc, input.strict)) verdict += ", but --strict refuses it for its warnings";
    out += "\nResult: " + verdict + " (" + Counted(disc.Count(Severity::Error), "error") + ", " +
           Counted(disc.Count(Severity::Warning), "warning") + ", " + Counted(disc.Count(Severity::Note), "note") +
           ")\n";
    return out;
}

std::string FindingText(const Finding& f, const CodePage& codePage,
                        const std::function<std::string(const Finding&)>& place) {
    // The text from place goes directly before the severity, so it has to bring its own separator.
    if (place) {
        // In the author's terms first, the file's line after it.
        return place(f) + SeverityName(f.severity) + ": " + Visible(f.message, codePage) +
               (f.line ? std::string(" (") + parameterFileName + " line " + std::to_string(f.line) + ")" : "");
    }
    return (f.line ? "line " + std::to_string(f.line) : std::string("disc")) + ": " + SeverityName(f.severity) +
           ": " + Visible(f.message, codePage);
}

// True only where strictness changes the verdict. A disc the launcher refuses anyway gives false,
// so a caller who wants the full answer also asks Refused, as RunCheck does.
bool StrictlyRefused(const DiscReport& disc, bool strict) {
    return strict && !disc.Refused() && disc.Count(Severity::Warning) > 0;
}

// Copies the check's results into the record both JSON writers take. Optional members are filled
// only where the check has something to say, and the writers leave the empty ones out.
CheckOutcome OutcomeOf(const ReportInput& input) {
    const DiscReport& disc = input.disc;
    const LaunchParameters& p = disc.params;
    CheckOutcome out;
    out.folder = input.folder;
    out.runs = !disc.Refused();
    out.strict = input.strict;
    out.strictRefused = StrictlyRefused(disc, input.strict);
    out.parameterFileOpened = disc.opened;
    out.startUpRead = disc.headRead;
    out.dialogRead = disc.paramsRead;
    for (const ParameterLine& line : parameterLines) {
        // The reference points into the list and holds only until the next entry is added, so it
        // is not kept beyond this round.
        OutcomeLine& o = out.lines.emplace_back(line.jsonName, OutcomeLine{}).second;
        o.line = line.number;
        if (line.kind == LineKind::Text) {
            const std::string& value = p.*line.text;
            o.text = value;
            // The hex gives the exact bytes, which text in JSON shows only as characters; the
            // reading is wrapped in Utf8 so that it is not converted a second time.
            o.hex = LowerHex(value);
            if (const std::optional<std::string> read = Reading(input.reading, value)) o.reading = Utf8{*read};
        } else {
            const HotRect& r = p.*line.region;
            // Read even when the file was not opened, so disc.lines has to have an entry for each
            // numbered line.
            o.text = disc.lines[line.number - 1];
            o.rect = RectOf(r);
            // The clickable part is worked out from the picture, so without one it stays unset.
            if (disc.picture.loaded) o.clickable = RectOf(ClickableArea(r, disc.picture));
        }
    }
    const PictureCheck& pic = disc.picture;
    out.picture.loaded = pic.loaded;
    // Sizes and format mean something only for a loaded picture; otherwise the reason is given, if
    // there is one.
    if (pic.loaded) {
        out.picture.width = pic.width;
        out.picture.height = pic.height;
        out.picture.bitCount = pic.bitCount;
        out.picture.compression = pic.compression;
        out.picture.palette = pic.palette;
        out.picture.drawn = pic.drawn;
        out.picture.visibleWidth = pic.visibleWidth;
        out.picture.visibleHeight = pic.visibleHeight;
    } else if (!pic.why.empty()) {
        out.picture.why = pic.why;
    }
    out.installer.command = disc.installer.command;
    out.installer.tried = disc.installer.tried;
    // Goes into a Nullable, so a missing program is written as null and its key is still there.
    out.installer.program.value = disc.installer.program;
    out.installer.startable = disc.installer.startable;
    if (const std::optional<ElevationVerdict>& e = disc.installer.elevation) {
        // How Windows starts it, by version: Wine runs everything elevated.
        OutcomeElevation& o = out.installer.elevation.emplace();
        o.rule = e->rule;
        o.onXp = RightsName(e->xp);
        o.onVista = RightsName(e->vista);
        o.onWindows7To11 = RightsName(e->windows7);
        o.elevatedOnVistaTo11 = e->ElevatedOnVistaTo11();
        o.because = e->why;
        // A remedy is passed on only when there is one and Vista to 11 would not already start the
        // program elevated.
        if (!e->remedy.empty() && !e->ElevatedOnVistaTo11()) o.remedy = e->remedy;
    }
    out.launcherPresent = disc.launcherPresent;
    out.autorunPresent = disc.autorunPresent;
    for (const Finding& f : disc.findings) out.findings.push_back({SeverityName(f.severity), f.code, f.line, f.message});
    if (input.target) {
        const TargetDecision& t = *input.target;
        OutcomeTarget& o = out.target.emplace();
        o.outcome = OutcomeName(t.outcome);
        o.launcherMarker = ProbeName(t.launcherProbe);
        o.launcherWindow = t.launcherWindow;
        o.registry = RegistryStatusName(t.registry);
        // The members below rest on the registry value, so with another status they stay unset and
        // the report leaves them out.
        if (t.registry == RegistryStatus::Found) {
            o.installedPath = t.installedPath;
            // The cast gives the integer type the JSON writers have an overload for.
            o.valueBytes = static_cast<long long>(t.valueBytes);
            // Given beside the value's own size, so a reader can compare the two.
            o.valueLimit = static_cast<long long>(registryValueBufferSize);
            o.productMarker = t.productMarker;
            o.productMarkerState = ProbeName(t.productProbe);
            o.installedProgramExists = t.installedProgramExists;
            o.installedProgram = t.installedProgram;
            o.installedProgramStarts = t.installedProgramStarts;
            o.pictureFitsScreen = t.pictureFitsScreen;
        }
        o.why = t.why;
    }
    // The member exists whenever a preview was asked for, even if it failed; the reason comes only
    // with a failure.
    if (input.preview.asked) {
        OutcomePreview& o = out.preview.emplace();
        o.file = input.preview.file;
        o.written = input.preview.written;
        if (!input.preview.written) o.why = input.preview.why;
    }
    return out;
}
