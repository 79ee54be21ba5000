#include "launcher/authoring/check/disc_check.h"

#include <algorithm>
#include <cstring>

#include "launcher/authoring/check/autorun_check.h"
#include "launcher/authoring/check/program_file.h"
#include "launcher/authoring/check/registry_names.h"
#include "launcher/authoring/commands/command_line.h"
#include "launcher/authoring/paths/windows_names.h"
#include "launcher/core/launcher_services.h"
#include "launcher/core/splash_image.h"
#include "launcher/core/splash_window_size.h"
#include "launcher/core/startup.h"

namespace {

constexpr uint8_t ctrlZ = 0x1A;
constexpr int keyLine = LineNumber(&LaunchParameters::registryKey);
constexpr int valueLine = LineNumber(&LaunchParameters::valueName);
constexpr int installerLine = LineNumber(&LaunchParameters::installerPath);
constexpr int pictureLine = LineNumber(&LaunchParameters::splashFile);

class Findings {
public:
    explicit Findings(std::vector<Finding>& into) : list(into) {}
    void Add(Severity severity, const char* code, int line, std::string message) {
        list.push_back({severity, code, line, std::move(message)});
    }

private:
    std::vector<Finding>& list;
};

// Lines may be of any length; a message quotes only their start.
std::string Quoted(const std::string& text) {
    constexpr size_t shown = 120;
    if (text.size() <= shown) return "\"" + text + "\"";
    return "\"" + text.substr(0, shown) + "\"... (" + std::to_string(text.size()) + " bytes)";
}

const std::string badFile = std::string("\"") + badParameterFileText + "\"";
const std::string notFound = std::string("\"") + fileNotFoundText + "\"";

// The launcher's process as the installer command sees it: its program file
// in the launcher's folder, files as the setting finds them. It starts
// nothing and changes nothing.
class LookOnlyProcess : public ProcessControl {
public:
    explicit LookOnlyProcess(const DiscSetting& setting) : where(setting) {}
    LengthAnswer ModulePath() override {
        const std::string path = where.launcherFolder + launcherProgramName;
        return {static_cast<uint32_t>(path.size()), path};
    }
    LengthAnswer CurrentDirectory() override { return {}; }
    bool ChangeDirectory(const std::string&) override { return false; }
    bool IsFile(const std::string& path) override { return where.isFile(path); }
    unsigned StartProgram(const std::string&) override { return 0; }
    void ExitProcess(unsigned) override {}

private:
    const DiscSetting& where;
};

// The file's bytes, for what the line reader hides: where a Ctrl-Z or a NUL
// stood, a carriage return without a line feed, what lies past the last line.
struct RawFile {
    bool read = false;
    std::string bytes;
};

RawFile ReadRaw(FileOpener& files) {
    RawFile raw;
    OpenResult opened = files.OpenExclusive(parameterFileName);
    if (opened.status != FileStatus::Ok) return raw;
    uint8_t buffer[4096];
    for (;;) {
        const ReadResult got = opened.file->Read(buffer, sizeof buffer);
        raw.bytes.append(reinterpret_cast<const char*>(buffer), got.count);
        if (got.status != FileStatus::Ok) return raw;
        if (got.count == 0) break;
    }
    raw.read = true;
    return raw;
}

// Physical lines (up to each LF) of the text before any Ctrl-Z.
std::vector<std::string> SplitLines(const std::string& text) {
    std::vector<std::string> lines;
    size_t from = 0;
    while (from <= text.size()) {
        const size_t lf = text.find('\n', from);
        if (lf == std::string::npos) {
            if (from < text.size()) lines.push_back(text.substr(from));
            break;
        }
        lines.push_back(text.substr(from, lf - from));
        from = lf + 1;
    }
    return lines;
}

void CheckBytes(const RawFile& raw, Findings& findings) {
    const std::string& bytes = raw.bytes;
    if (bytes.compare(0, 3, "\xEF\xBB\xBF") == 0) {
        findings.Add(Severity::Warning, "byte-order-mark", 1,
                     "the file begins with a UTF-8 byte-order mark: its three bytes become the start of line 1; "
                     "save the file as ANSI text without one");
    } else if (bytes.compare(0, 2, "\xFF\xFE") == 0 || bytes.compare(0, 2, "\xFE\xFF") == 0) {
        findings.Add(Severity::Warning, "byte-order-mark", 1,
                     "the file is UTF-16 text (it begins with a byte-order mark): the launcher reads 8-bit ANSI "
                     "text, so every value is cut at the first NUL byte; save the file as ANSI text");
    }

    const size_t stop = bytes.find(static_cast<char>(ctrlZ));
    const std::string body = bytes.substr(0, stop);
    const std::vector<std::string> lines = SplitLines(body);
    if (stop != std::string::npos) {
        const int line = static_cast<int>(std::count(bytes.begin(), bytes.begin() + stop, '\n')) + 1;
        if (line <= static_cast<int>(parameterLineCount)) {
            findings.Add(Severity::Warning, "ctrl-z", line,
                         "a Ctrl-Z byte (0x1A) ends the text here: line " + std::to_string(line) +
                             " stops before it and every later line reads as empty");
        }
    }
    for (size_t i = 0; i < lines.size() && i < parameterLineCount; ++i) {
        const int line = static_cast<int>(i) + 1;
        const std::string& text = lines[i];
        if (text.find('\0') != std::string::npos) {
            findings.Add(Severity::Warning, "nul-byte", line,
                         "a NUL byte ends the value; the rest of the line is ignored");
        }
    }
    // A CR is dropped only right before an LF; any other CR stays in a value
    // (a file with CR-only line ends is one long line).
    for (size_t i = 0; i < lines.size() && i < parameterLineCount; ++i) {
        const std::string& text = lines[i];
        const bool endedByLf = i + 1 < lines.size() || (!body.empty() && body.back() == '\n');
        const size_t keep = text.size() - (endedByLf && !text.empty() && text.back() == '\r' ? 1 : 0);
        if (text.find('\r') < keep) {
            findings.Add(Severity::Warning, "stray-cr", static_cast<int>(i) + 1,
                         "a carriage return that no line feed follows belongs to the value (old Macintosh line "
                         "ends make the whole file one line): end lines with LF or CR LF");
        }
    }
    bool extra = false;
    for (size_t i = parameterLineCount; i < lines.size(); ++i) {
        if (lines[i].find_first_not_of(" \t\r") != std::string::npos) extra = true;
    }
    if (extra) {
        findings.Add(Severity::Warning, "extra-lines", 0,
                     "the file has text after line " + std::to_string(parameterLineCount) +
                         ": the launcher never reads it (there are no comments)");
    }
}

void CheckSpaces(const LaunchParameters& p, Findings& findings) {
    // What white space does to each text line's value.
    static const char* const effects[textLineCount] = {
        "it is part of the key path, which then names another key than the installer writes",
        "it is part of the value name, which then names another value than the installer writes",
        "it is part of the installer command",
        "Windows drops spaces at the end of a file name, but it is probably not meant",
    };
    for (size_t i = 0; i < textLineCount; ++i) {
        const ParameterLine& line = parameterLines[i];
        const std::string& v = p.*line.text;
        if (v.empty() || v.find_first_not_of(' ') == std::string::npos) {
            if (!v.empty()) {
                findings.Add(Severity::Warning, "blank-line", line.number,
                             std::string("the line holds only spaces: it counts as present, and ") + effects[i]);
            }
            continue;
        }
        if (v.back() == ' ' || v.back() == '\t') {
            findings.Add(Severity::Warning, "trailing-space", line.number,
                         std::string("the line ends with white space: ") + effects[i]);
        }
        if (v.front() == ' ' || v.front() == '\t') {
            findings.Add(Severity::Warning, "leading-space", line.number,
                         std::string("the line begins with white space: ") + effects[i]);
        }
    }
}

// True for "L T R B": four decimal numbers with optional signs, one space
// apart, nothing else, each within the signed 32-bit range.
bool IsCanonicalRect(const std::string& line, std::string& hint) {
    int numbers = 0;
    size_t at = 0;
    bool outOfRange = false;
    while (at < line.size()) {
        size_t start = at;
        if (line[at] == '+' || line[at] == '-') ++at;
        const size_t digits = at;
        while (at < line.size() && line[at] >= '0' && line[at] <= '9') ++at;
        if (at == digits) break;
        const std::string number = line.substr(digits, at - digits);
        const std::string trimmed = number.substr(std::min(number.find_first_not_of('0'), number.size() - 1));
        const bool negative = line[start] == '-';
        if (trimmed.size() > 10 || (trimmed.size() == 10 && trimmed > (negative ? "2147483648" : "2147483647"))) {
            outOfRange = true;
        }
        ++numbers;
        if (at == line.size()) break;
        if (line[at] != ' ') break;
        ++at;
        if (at == line.size()) {
            at = std::string::npos;  // a space at the end
            break;
        }
    }
    const bool wellFormed = at == line.size() && numbers == 4;
    if (wellFormed && !outOfRange) return true;
    if (line.find('\t') != std::string::npos) {
        hint = "it uses tabs; only single spaces separate the numbers";
    } else if (line.find("  ") != std::string::npos) {
        hint = "it has two spaces in a row";
    } else if (!line.empty() && line.front() == ' ') {
        hint = "it begins with a space";
    } else if (!line.empty() && line.back() == ' ') {
        hint = "it ends with a space";
    } else if (outOfRange && wellFormed) {
        hint = "a number lies beyond the signed 32-bit range and counts as the nearest limit";
    } else if (at == line.size() || at == std::string::npos) {
        hint = "it has " + std::to_string(numbers) + (numbers == 1 ? " number" : " numbers") + " instead of four";
    } else {
        hint = "it holds other characters than four numbers one space apart";
    }
    return false;
}

HotRect Intersect(const HotRect& a, const HotRect& b) {
    return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
            std::min(a.bottom, b.bottom)};
}

void CheckRegions(const DiscReport& report, Findings& findings) {
    const PictureCheck& pic = report.picture;
    const HotRect picture{0, 0, pic.width, pic.height};
    for (size_t i = 0; i < regionCount; ++i) {
        const int line = RegionLine(i).number;
        const std::string& text = report.lines[line - 1];
        const HotRect& r = RegionAt(report.params, i);
        const std::string name = RegionLine(i).regionName;
        if (text.empty()) {
            findings.Add(Severity::Note, "no-region", line, "no " + name + " region: no click does this");
            continue;
        }
        std::string hint;
        if (!IsCanonicalRect(text, hint)) {
            findings.Add(Severity::Warning, "rect-format", line,
                         Quoted(text) + " is not four numbers one space apart (" + hint +
                             "); the launcher reads it as " + FormatHotRect(r));
        }
        if (IsEmpty(r)) {
            findings.Add(Severity::Warning, "rect-empty", line,
                         "the " + name + " region " + FormatHotRect(r) +
                             " contains no point (right must exceed left, bottom must exceed top): no click hits it");
            continue;
        }
        // A window that is never shown has nothing to click.
        if (!pic.Shown()) continue;
        const HotRect clickable = ClickableArea(r, pic);
        if (IsEmpty(clickable)) {
            findings.Add(Severity::Warning, "rect-outside", line,
                         "the " + name + " region " + FormatHotRect(r) + " lies outside what the window shows (" +
                             std::to_string(pic.visibleWidth) + " x " + std::to_string(pic.visibleHeight) +
                             " of the picture): no click hits it");
        } else if (!(Intersect(r, picture) == r)) {
            findings.Add(Severity::Warning, "rect-outside", line,
                         "the " + name + " region " + FormatHotRect(r) + " reaches beyond the picture (" +
                             std::to_string(pic.width) + " x " + std::to_string(pic.height) +
                             "); only " + FormatHotRect(clickable) + " can be clicked");
        } else if (!(clickable == r)) {
            findings.Add(Severity::Warning, "rect-border", line,
                         "the " + name + " region " + FormatHotRect(r) +
                             " reaches under the window's border, which hides the picture's last " +
                             std::to_string(2 * windowBorder) + " columns and rows; only " + FormatHotRect(clickable) +
                             " can be clicked");
        }
    }
    for (size_t a = 0; a < regionCount; ++a) {
        for (size_t b = a + 1; b < regionCount; ++b) {
            HotRect both = Intersect(RegionAt(report.params, a), RegionAt(report.params, b));
            if (pic.Shown()) both = ClickableArea(both, pic);
            if (IsEmpty(both)) continue;
            const char* first = RegionLine(a).regionName;
            findings.Add(Severity::Warning, "rect-overlap", RegionLine(b).number,
                         std::string("the ") + first + " and " + RegionLine(b).regionName + " regions overlap in " +
                             FormatHotRect(both) + ": a click there acts as " + first +
                             " (the regions are tried in the order launch, exit, install)");
        }
    }
}

uint32_t Get32(const std::string& b, size_t at) {
    if (b.size() < at + 4) return 0;
    return uint32_t{static_cast<uint8_t>(b[at])} | (uint32_t{static_cast<uint8_t>(b[at + 1])} << 8) |
           (uint32_t{static_cast<uint8_t>(b[at + 2])} << 16) | (uint32_t{static_cast<uint8_t>(b[at + 3])} << 24);
}

std::string ReadAll(FileOpener& files, const std::string& name, size_t limit, bool& opened) {
    std::string bytes;
    OpenResult file = files.OpenExclusive(name);
    opened = file.status == FileStatus::Ok;
    if (!opened) return bytes;
    uint8_t buffer[4096];
    while (bytes.size() < limit) {
        const ReadResult got = file.file->Read(buffer, sizeof buffer);
        bytes.append(reinterpret_cast<const char*>(buffer), got.count);
        if (got.status != FileStatus::Ok || got.count == 0) break;
    }
    return bytes;
}

// The likely reason a picture did not load, from its first bytes.
std::string WhyNotLoaded(FileOpener& files, const std::string& name) {
    bool opened = false;
    const std::string b = ReadAll(files, name, 64, opened);
    if (!opened) return "the file is not found (or another program holds it open)";
    if (b.size() < 14 || b.compare(0, 2, "BM") != 0) return "it is not a BMP file (it does not begin with \"BM\")";
    if (b.size() < 54) return "the file is too short for a BMP header";
    const uint32_t headerSize = Get32(b, 14);
    if (headerSize != 40 && headerSize != 12) {
        return "its header is " + std::to_string(headerSize) +
               " bytes long (a later version); tapdisc picture IN OUT writes it in the launcher's format, 8 bits "
               "per pixel with the plain 40-byte header";
    }
    return "the file is shorter than its header, colour table or pixel data claim";
}

// Why the window has no client area, side by side.
std::string WhyWindowIsEmpty(const PictureCheck& pic, const SplashWindowSize& window) {
    std::vector<std::string> reasons, covered;
    const auto side = [&](const char* name, int32_t picture, int32_t client) {
        if (client > 0) return;
        // A side cut to the largest window still leaves a client area.
        if (picture <= 0) {
            reasons.push_back(std::string("its ") + name + " is " + std::to_string(picture) +
                              ", and a window needs a positive one");
        } else {
            covered.push_back(std::string(name) + " of " + std::to_string(picture));
        }
    };
    side("width", pic.width, window.clientWidth);
    side("height", pic.height, window.clientHeight);
    if (!covered.empty()) {
        reasons.push_back("the window's border, " + std::to_string(windowBorder) +
                          " pixel on each side, covers all of its " + covered.front() +
                          (covered.size() > 1 ? " and its " + covered.back() : std::string()));
    }
    std::string why;
    for (const std::string& reason : reasons) why += (why.empty() ? "" : "; ") + reason;
    return why;
}

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// The names between separators, searched where characters begin.
std::vector<std::string> PathParts(const std::string& path, const CodePage& codePage) {
    std::vector<std::string> parts(1);
    for (size_t at = 0; at < path.size();) {
        const size_t next = NextCharacter(path, at, codePage);
        if (next == at + 1 && IsSeparator(path[at])) {
            parts.emplace_back();
        } else {
            parts.back().append(path, at, next - at);
        }
        at = next;
    }
    return parts;
}

// Why a name on the disc is not one of the disc's own files: a network
// path, a device, or a drive. Empty when it is relative.
std::string ForeignPath(const std::string& name, const CodePage& codePage) {
    if (name.size() >= 2 && IsSeparator(name[0]) && IsSeparator(name[1])) {
        if (name.size() >= 4 && (name[2] == '.' || name[2] == '?') && IsSeparator(name[3])) return "a device path";
        return "a network path (opening it makes Windows connect to that host)";
    }
    for (const std::string& part : PathParts(name, codePage)) {
        if (IsDeviceName(part)) return "a device (" + part + ")";
    }
    if (name.size() >= 2 && name[1] == ':') return "a drive (the CD's drive letter differs between machines)";
    return "";
}

// Bit counts the system's picture drawing takes (0 only for JPEG and PNG
// contents, which the launcher's pictures are not).
bool SystemDrawsBitCount(uint16_t bits) {
    return bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32;
}

void CheckPicture(const DiscSetting& setting, DiscReport& report, Findings& findings) {
    const std::string& name = report.params.splashFile;
    if (name.empty()) return;
    std::string foreign = ForeignPath(name, setting.codePage);
    if (foreign.empty() && IsSeparator(name[0])) {
        foreign = "a path from the drive's root (the current drive's, whichever it is)";
    }
    if (!foreign.empty()) {
        findings.Add(Severity::Warning, "picture-path", pictureLine,
                     "the picture is named with " + foreign + ": a disc names its own files; name it relative to "
                     "the CD's root folder");
    }
    PictureCheck& pic = report.picture;
    const std::string full = FullPath(setting.launcherFolder, name, setting.codePage);
    if (full.size() > maxFullPath) {
        pic.why = "its full path is too long";
        findings.Add(Severity::Error, "path-too-long", pictureLine,
                     "the picture's full path " + Quoted(full) + " has " + std::to_string(full.size()) +
                         " characters, more than the " + std::to_string(maxFullPath) +
                         " the system opens: once the product is installed the launcher shows " + notFound +
                         " and ends");
        return;
    }
    SplashImage image;
    pic.loaded = image.Load(setting.files, name);
    if (!pic.loaded) {
        pic.why = WhyNotLoaded(setting.files, name);
        findings.Add(Severity::Error, "picture-unloadable", pictureLine,
                     "the picture " + Quoted(name) + " does not load: " + pic.why +
                         "; once the product is installed the launcher shows " + notFound + " and ends");
        return;
    }
    const ByteView header = image.Header();
    const std::string info(reinterpret_cast<const char*>(header.data), 40);
    pic.width = image.Width();
    pic.height = image.Height();
    pic.bitCount = static_cast<uint16_t>(Get32(info, 14) & 0xFFFF);
    pic.compression = Get32(info, 16);
    pic.topDown = static_cast<int32_t>(Get32(info, 8)) < 0;
    const SplashWindowSize window = SplashWindowFor(pic.width, pic.height, typicalWindowLimits);
    pic.visibleWidth = window.clientWidth;
    pic.visibleHeight = window.clientHeight;
    pic.palette = pic.bitCount <= 8;
    const DrawPlan plan = PlanDraw(header, image.Masks(), image.Pixels().size);
    pic.drawn = plan.drawable;

    if (!pic.palette) {
        findings.Add(Severity::Warning, "picture-no-palette", pictureLine,
                     "the picture has " + std::to_string(pic.bitCount) +
                         " bits per pixel: the palette step ignores it, so on a 256-colour display it is shown in "
                         "the system's colours; make it an 8-bit picture with tapdisc picture IN OUT to keep its "
                         "own");
    }
    if ((pic.compression == 3 || pic.compression == 6) && !image.Masks()) {
        findings.Add(Severity::Warning, "picture-masks", pictureLine,
                     "the picture announces colour masks that the launcher does not take (four masks, no room for "
                     "them before the pixels, or a bit count without masks): it is drawn with the standard layout "
                     "(5-5-5 at 16 bits, blue-green-red at 32), so other masks show wrong colours");
    }
    const uint32_t clrUsed = Get32(info, 32);
    if (pic.bitCount <= 8 && clrUsed != 0 && clrUsed < (uint32_t{1} << pic.bitCount)) {
        findings.Add(Severity::Warning, "picture-colour-table", pictureLine,
                     "the picture stores " + std::to_string(clrUsed) + " colours, but the launcher always reads " +
                         std::to_string(uint32_t{1} << pic.bitCount) +
                         " colour entries: the palette takes whatever bytes follow the table; save the full table");
    }
    const bool systemDraws = SystemDrawsBitCount(pic.bitCount);
    if (!systemDraws) pic.drawn = false;
    // A window that shows nothing gets its one error, not also the findings
    // of what it would draw.
    if (!window.ShowsPicture()) {
        findings.Add(Severity::Error, "picture-window-empty", pictureLine,
                     "the window of this " + std::to_string(pic.width) + " x " + std::to_string(pic.height) +
                         " picture would show none of it (" + WhyWindowIsEmpty(pic, window) +
                         "): once the product is installed the launcher shows " + notFound +
                         " and ends; the picture needs at least " + std::to_string(2 * windowBorder + 1) + " x " +
                         std::to_string(2 * windowBorder + 1) + " pixels");
    } else if (!systemDraws) {
        findings.Add(Severity::Warning, "picture-not-drawn", pictureLine,
                     "the system draws no pictures of " + std::to_string(pic.bitCount) +
                         " bits per pixel: the window stays blank (its regions still act); make it an 8-bit picture "
                         "with tapdisc picture IN OUT");
    } else if (!pic.drawn) {
        findings.Add(Severity::Warning, "picture-not-drawn", pictureLine,
                     "the launcher draws nothing of this picture (no width or height, or no pixel data): the window "
                     "stays blank");
    } else if (plan.pixelBytes > image.Pixels().size) {
        findings.Add(Severity::Warning, "picture-short", pictureLine,
                     "the pixel data is shorter than the picture's rows need: the missing rows show black");
    }
    if (pic.width > smallScreenWidth || pic.height > smallScreenHeight) {
        findings.Add(Severity::Note, "picture-size", pictureLine,
                     "the window is " + std::to_string(pic.width) + " x " + std::to_string(pic.height) +
                         ": on a " + std::to_string(smallScreenWidth) + " x " + std::to_string(smallScreenHeight) +
                         " screen its right or bottom part is off the screen");
    }
    if (pic.topDown) {
        findings.Add(Severity::Note, "picture-top-down", pictureLine, "the picture is stored top-down; it is shown upright");
    }
}

// The installer line is added to the launcher's folder: a path that leaves it, or that
// is written as if it stood alone, names no file of the disc.
void CheckInstallerLine(const std::string& line, const CodePage& codePage, Findings& findings) {
    const size_t space = FindCharacter(line, ' ', 0, codePage);
    const std::string program = line.substr(0, space);
    std::string foreign = ForeignPath(program, codePage);
    if (foreign.empty() && !program.empty() && IsSeparator(program[0])) foreign = "a path from the drive's root";
    if (!foreign.empty()) {
        findings.Add(Severity::Warning, "installer-path", installerLine,
                     "the installer is named with " + foreign + ", but line " + std::to_string(installerLine) +
                         " is added to the launcher's folder as it stands: a disc names its own "
                         "files, relative to the launcher");
        return;
    }
    int depth = 0;
    for (const std::string& part : PathParts(program, codePage)) {
        if (part == "..") --depth;
        else if (!part.empty() && part != ".") ++depth;
        if (depth < 0) {
            findings.Add(Severity::Warning, "installer-path", installerLine,
                         "the installer's path leaves the launcher's folder with \"..\": a disc names its own "
                         "files, below the launcher's folder");
            return;
        }
    }
}

// The package starter opens the package its arguments name first, beside it,
// with the system's Windows Installer.
void CheckPackage(const DiscSetting& setting, const ProgramSearch& search, Findings& findings) {
    // Its first argument, quoted or up to a blank, as the starter reads it.
    const std::string& arguments = search.arguments;
    std::string name, rest;
    if (!arguments.empty() && arguments[0] == '"') {
        const size_t close = arguments.find('"', 1);
        name = arguments.substr(1, close == std::string::npos ? std::string::npos : close - 1);
        if (close != std::string::npos) rest = arguments.substr(close + 1);
    } else {
        const size_t blank = arguments.find_first_of(" \t");
        name = arguments.substr(0, blank);
        if (blank != std::string::npos) rest = arguments.substr(blank);
    }
    rest.erase(0, rest.find_first_not_of(" \t") == std::string::npos ? rest.size() : rest.find_first_not_of(" \t"));
    const std::string folder = search.found.substr(0, search.found.find_last_of('\\') + 1);
    if (name.empty() || !setting.isFile(folder + name)) {
        findings.Add(Severity::Error, "installer-package", installerLine,
                     name.empty() ? std::string("line 3 starts ") + packageStarterName +
                                        " but names no installer package after it: it shows \"No installer "
                                        "package is named\" instead of installing"
                                  : "the installer package " + Quoted(folder + name) + " that " +
                                        packageStarterName + " is to open is not there: it shows \"The installer "
                                        "package ... is not there\" instead of installing");
        return;
    }
    findings.Add(Severity::Note, "installer-package", installerLine,
                 std::string("the launcher starts ") + packageStarterName + ", which opens the installer package " +
                     Quoted(folder + name) + " with the system's Windows Installer (msiexec.exe from the system " +
                     "folder)" + (rest.empty() ? "" : ", passing it " + Quoted(rest)) +
                     ", and ends; on Windows Vista and later a package that installs for the whole machine shows " +
                     "Windows' consent prompt before it installs");
}

void CheckInstaller(const DiscSetting& setting, DiscReport& report, Findings& findings) {
    const std::string& line = report.params.installerPath;
    if (line.empty()) return;
    CheckInstallerLine(line, setting.codePage, findings);
    InstallerCheck& check = report.installer;
    LookOnlyProcess process(setting);
    check.command = BuildInstallerCommand(process, line, setting.codePage).value_or("");
    if (check.command.empty()) {
        findings.Add(Severity::Error, "installer-missing", installerLine,
                     "the launcher's folder is too long for the launcher to name its own program");
        return;
    }
    // The system starts no program whose full path is too long, wherever
    // the check runs.
    const auto tooLong = [&](const std::string& name) {
        return FullPath(setting.launcherFolder, name, setting.codePage).size() > maxFullPath;
    };
    const ProgramSearch search = FindProgram(check.command, setting.codePage, [&](const std::string& name) {
        return !tooLong(name) && setting.isFile(name);
    });
    check.tried = search.tried;
    if (search.found.empty()) {
        std::string tried;
        for (const std::string& name : search.tried) tried += (tried.empty() ? "" : ", ") + name;
        for (const std::string& name : search.tried) {
            if (!tooLong(name)) continue;
            const std::string full = FullPath(setting.launcherFolder, name, setting.codePage);
            findings.Add(Severity::Error, "path-too-long", installerLine,
                         "the installer's full path " + Quoted(full) + " has " + std::to_string(full.size()) +
                             " characters, more than the " + std::to_string(maxFullPath) +
                             " the system starts: when the product is not installed the launcher shows " + notFound);
            return;
        }
        findings.Add(Severity::Error, "installer-missing", installerLine,
                     "no installer program is found beside the launcher (tried " + tried +
                         "): line " + std::to_string(installerLine) + " is added to the launcher's folder as it stands; when the product is not "
                         "installed the launcher shows " + notFound);
        return;
    }
    check.program = search.found;
    check.startable = true;
    OpenResult opened = setting.files.OpenExclusive(search.found);
    if (opened.status != FileStatus::Ok) return;  // there, but held open: nothing more to tell
    const ProgramFile program = ReadProgramFile(*opened.file, search.found);
    if (program.kind == ProgramKind::NotProgram) {
        check.startable = false;
        const std::string base = search.found.substr(search.found.find_last_of('\\') + 1);
        const std::string fix =
            IsInstallerPackage(base)
                ? "; an installer package is opened by our package starter: put " + std::string(packageStarterName) +
                      " beside it and write line 3 as " + packageStarterName + " " + base +
                      " (tapdisc build does both for installer = \"" + base + "\")"
                : "";
        findings.Add(Severity::Error, "installer-kind", installerLine,
                     "the installer " + Quoted(search.found) + " is not a Windows program (" + program.why +
                         "), so the launcher's start call fails: when the product is not installed it shows " +
                         notFound + fix);
        return;
    }
    if (IsFileNamed(search.found, packageStarterName)) {
        CheckPackage(setting, search, findings);
        return;
    }
    const std::string elevation = ElevationReason(program, search.found);
    if (!elevation.empty()) {
        findings.Add(Severity::Warning, "installer-elevation", installerLine,
                     "the installer " + Quoted(search.found) + ": " + elevation +
                         "; on Windows Vista and later it must then be elevated before it runs, which the "
                         "launcher's start call cannot do, so the launcher shows " + notFound +
                         " there; give it an embedded manifest asking for asInvoker "
                         "(<requestedExecutionLevel level=\"asInvoker\"/>)");
    }
}

void CheckAutorun(const DiscSetting& setting, DiscReport& report, Findings& findings) {
    bool opened = false;
    const std::string bytes = ReadAll(setting.files, autorunFileName, 1 << 16, opened);
    report.autorunPresent = opened;
    for (const AutorunProblem& problem :
         AutorunProblems(opened ? std::optional<std::string>(bytes) : std::nullopt, launcherProgramName)) {
        findings.Add(Severity::Warning, problem.code.c_str(), 0, problem.message);
    }
}

}  // namespace

bool IsEmpty(const HotRect& r) { return r.right <= r.left || r.bottom <= r.top; }

std::string FullPath(const std::string& current, const std::string& name, const CodePage& codePage) {
    std::string joined;
    if (name.size() >= 2 && IsSeparator(name[0]) && IsSeparator(name[1])) {
        joined = name;
    } else if (name.size() >= 2 && name[1] == ':') {
        // "X:name" is relative to that drive's current folder: its root here.
        joined = name.substr(0, 2) + "\\" + name.substr(2);
    } else if (!name.empty() && IsSeparator(name[0])) {
        joined = current.substr(0, 2) + name;
    } else {
        joined = current + name;
    }
    const bool network = joined.size() >= 2 && IsSeparator(joined[0]) && IsSeparator(joined[1]);
    std::vector<std::string> kept;
    for (const std::string& part : PathParts(joined, codePage)) {
        if (part.empty() || part == ".") continue;
        if (part == "..") {
            if (kept.size() > 1) kept.pop_back();
            continue;
        }
        kept.push_back(part);
    }
    std::string full = network ? "\\\\" : "";
    for (size_t i = 0; i < kept.size(); ++i) full += (i ? "\\" : "") + kept[i];
    if (kept.size() == 1 && !network) full += "\\";
    return full;
}

HotRect ClickableArea(const HotRect& region, const PictureCheck& picture) {
    return Intersect(region, HotRect{0, 0, picture.visibleWidth, picture.visibleHeight});
}

bool DiscReport::Refused() const { return Count(Severity::Error) > 0; }

size_t DiscReport::Count(Severity severity) const {
    return static_cast<size_t>(std::count_if(findings.begin(), findings.end(),
                                             [&](const Finding& f) { return f.severity == severity; }));
}

DiscReport CheckDisc(const DiscSetting& setting) {
    DiscReport report;
    Findings findings(report.findings);
    report.launcherPresent = setting.isFile(setting.launcherFolder + launcherProgramName);
    if (!report.launcherPresent) {
        findings.Add(Severity::Warning, "launcher-missing", 0,
                     std::string("there is no ") + launcherProgramName +
                         " in this folder: nothing on the disc reads it; the check takes it that the launcher "
                         "runs from here");
    }
    CheckAutorun(setting, report, findings);

    std::string key, value;
    report.headRead = ReadParameterHead(setting.files, key, value);
    report.paramsRead = ReadLaunchParameters(setting.files, setting.codePage, report.params);
    ParameterFileLines text = ReadParameterFileLines(setting.files);
    report.opened = text.opened;
    report.lines = std::move(text.lines);
    if (!report.opened) {
        findings.Add(Severity::Error, "parameter-file", 0,
                     std::string("\"") + parameterFileName +
                         "\" cannot be opened (missing, or held open by another program): the launcher shows " +
                         badFile);
        return report;
    }

    const RawFile raw = ReadRaw(setting.files);
    if (!raw.read) {
        findings.Add(Severity::Error, "parameter-file", 0,
                     "reading the parameter file failed: the launcher shows " + badFile);
    }
    CheckBytes(raw, findings);

    for (const ParameterLine& line : parameterLines) {
        if (line.kind != LineKind::Text || !(report.params.*line.text).empty()) continue;
        const char* when = line.inHead ? "at start-up" : "when its window opens";
        findings.Add(Severity::Error, "empty-line", line.number,
                     std::string("line ") + std::to_string(line.number) + " (" + line.label +
                         ") is empty: the launcher shows " + badFile + " " + when + " and ends");
    }
    CheckSpaces(report.params, findings);
    for (const std::string& problem : KeyPathProblems(report.params.registryKey, setting.codePage)) {
        findings.Add(Severity::Warning, "registry-key", keyLine, problem);
    }
    for (const std::string& problem : ValueNameProblems(report.params.valueName)) {
        findings.Add(Severity::Warning, "registry-value-name", valueLine, problem);
    }
    CheckInstaller(setting, report, findings);
    CheckPicture(setting, report, findings);
    CheckRegions(report, findings);

    std::stable_sort(report.findings.begin(), report.findings.end(),
                     [](const Finding& a, const Finding& b) { return a.line < b.line; });
    return report;
}
