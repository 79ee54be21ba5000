#pragma once
// The launcher's parameter file "tapstart.txt": seven lines, read from the
// current directory, opened exclusively, never written.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/files/code_page.h"
#include "platform/files/files.h"

inline constexpr const char* parameterFileName = "tapstart.txt";

// A click region in splash-picture pixels; right and bottom edges are outside.
struct HotRect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;

    bool Contains(int32_t x, int32_t y) const {
        return left <= x && x < right && top <= y && y < bottom;
    }
    friend bool operator==(const HotRect& a, const HotRect& b) {
        return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
    }
};

struct LaunchParameters {
    std::string registryKey;
    std::string valueName;
    std::string installerPath;
    std::string splashFile;
    HotRect launchRect;
    HotRect exitRect;
    HotRect installRect;
};

// The file's lines, described once: what each holds and what it is called
// wherever it is shown or written (the check's report, its JSON, the disc
// description), so that a line is added in this one table and its field.
enum class LineKind { Text, Region };

struct ParameterLine {
    int number = 0;                        // its place in the file, from 1
    const char* label = nullptr;           // for people: "registry key"
    const char* jsonName = nullptr;        // the field's name: "registryKey"
    const char* descriptionKey = nullptr;  // the disc description's key that gives it
    LineKind kind = LineKind::Text;
    bool inHead = false;    // read, and needed, at start-up too (ReadParameterHead)
    bool required = false;  // Text lines: an empty one is a bad parameter file
    std::string LaunchParameters::*text = nullptr;  // Text lines: the field
    HotRect LaunchParameters::*region = nullptr;    // Region lines: parsed by ParseHotRect, may be empty
    const char* regionName = nullptr;               // Region lines: "launch"
    // Text lines: what spaces before or after the value do to it (the
    // check's warning of them).
    const char* blankEffect = nullptr;
};

inline constexpr std::array<ParameterLine, 7> parameterLines = {{
    {.number = 1, .label = "registry key", .jsonName = "registryKey", .descriptionKey = "registry_key",
     .kind = LineKind::Text, .inHead = true, .required = true, .text = &LaunchParameters::registryKey,
     .blankEffect = "it is part of the key path, which then names another key than the installer writes"},
    {.number = 2, .label = "value name", .jsonName = "valueName", .descriptionKey = "value_name",
     .kind = LineKind::Text, .inHead = true, .required = true, .text = &LaunchParameters::valueName,
     .blankEffect = "it is part of the value name, which then names another value than the installer writes"},
    {.number = 3, .label = "installer", .jsonName = "installerPath", .descriptionKey = "installer",
     .kind = LineKind::Text, .required = true, .text = &LaunchParameters::installerPath,
     .blankEffect = "it is part of the installer command"},
    {.number = 4, .label = "splash picture", .jsonName = "splashFile", .descriptionKey = "picture",
     .kind = LineKind::Text, .required = true, .text = &LaunchParameters::splashFile,
     .blankEffect = "Windows drops spaces at the end of a file name, but it is probably not meant"},
    {.number = 5, .label = "launch region", .jsonName = "launchRect", .descriptionKey = "start",
     .kind = LineKind::Region, .region = &LaunchParameters::launchRect, .regionName = "launch"},
    {.number = 6, .label = "exit region", .jsonName = "exitRect", .descriptionKey = "exit", .kind = LineKind::Region,
     .region = &LaunchParameters::exitRect, .regionName = "exit"},
    {.number = 7, .label = "install region", .jsonName = "installRect", .descriptionKey = "install",
     .kind = LineKind::Region, .region = &LaunchParameters::installRect, .regionName = "install"},
}};
inline constexpr size_t parameterLineCount = parameterLines.size();

// A count as messages and help write it ("the seven lines"); null past twelve.
constexpr const char* CountInWords(size_t count) {
    constexpr const char* words[] = {"no",  "one",   "two",   "three", "four",   "five",  "six",
                                     "seven", "eight", "nine", "ten",   "eleven", "twelve"};
    return count < sizeof words / sizeof *words ? words[count] : nullptr;
}
inline constexpr const char* parameterLineCountInWords = CountInWords(parameterLineCount);
static_assert(parameterLineCountInWords != nullptr, "the texts that say how many lines there are need the word");

constexpr size_t CountLines(LineKind kind) {
    size_t count = 0;
    for (const ParameterLine& line : parameterLines) count += line.kind == kind ? 1 : 0;
    return count;
}
inline constexpr size_t textLineCount = CountLines(LineKind::Text);
inline constexpr size_t regionCount = CountLines(LineKind::Region);

// The `index`th line of a kind, in file order: the regions come in the
// order a press tries them: launch, exit, install.
constexpr const ParameterLine& NthLine(LineKind kind, size_t index) {
    for (const ParameterLine& line : parameterLines) {
        if (line.kind == kind && index-- == 0) return line;
    }
    return parameterLines[0];  // not reached for an index below the count
}
constexpr const ParameterLine& TextLine(size_t index) { return NthLine(LineKind::Text, index); }
constexpr const ParameterLine& RegionLine(size_t index) { return NthLine(LineKind::Region, index); }

constexpr bool LinesInOrder() {
    for (size_t i = 0; i < parameterLineCount; ++i) {
        const ParameterLine& line = parameterLines[i];
        if (line.number != static_cast<int>(i) + 1) return false;
        if (!line.label || !line.jsonName || !line.descriptionKey) return false;
        if ((line.text != nullptr) != (line.kind == LineKind::Text)) return false;
        if ((line.blankEffect != nullptr) != (line.kind == LineKind::Text)) return false;
        if ((line.region != nullptr) != (line.kind == LineKind::Region)) return false;
        if ((line.regionName != nullptr) != (line.kind == LineKind::Region)) return false;
        if (line.required && line.kind != LineKind::Text) return false;
        if (line.inHead && !line.required) return false;
        if (line.inHead && (line.kind != LineKind::Text || (i > 0 && !parameterLines[i - 1].inHead))) return false;
    }
    return parameterLines[0].inHead;
}
static_assert(LinesInOrder(),
              "lines numbered in order, each with its names and its field, a text line with its blank effect, a "
              "region line with its name; the head text lines first and required");

// The number of the line that fills a text field.
constexpr int LineNumber(std::string LaunchParameters::*field) {
    for (const ParameterLine& line : parameterLines) {
        if (line.text == field) return line.number;
    }
    return 0;
}

// The disc description's key for a text field.
constexpr const char* DescriptionKey(std::string LaunchParameters::*field) {
    return parameterLines[LineNumber(field) - 1].descriptionKey;
}

// Region `index` (0 launch, 1 exit, 2 install): its field.
inline HotRect& RegionAt(LaunchParameters& params, size_t index) { return params.*RegionLine(index).region; }
inline const HotRect& RegionAt(const LaunchParameters& params, size_t index) {
    return params.*RegionLine(index).region;
}
inline std::array<HotRect, regionCount> Regions(const LaunchParameters& params) {
    std::array<HotRect, regionCount> regions;
    for (size_t i = 0; i < regionCount; ++i) regions[i] = RegionAt(params, i);
    return regions;
}

// A rectangle as its line is written: "left top right bottom", one space
// apart, which ParseHotRect reads back unchanged.
std::string FormatHotRect(const HotRect& rect);

// The file's seven lines as the readers take them, from one exclusive
// open; `opened` false when it could not be opened, `readFailed` when a
// read failed for another reason than the end of the file.
struct ParameterFileLines {
    bool opened = false;
    bool readFailed = false;
    std::array<std::string, parameterLineCount> lines;
};
ParameterFileLines ReadParameterFileLines(FileOpener& files);

// Lines 1 and 2. True when the file opened, read without a device error and
// both lines are non-empty; the lines are stored either way.
bool ReadParameterHead(FileOpener& files, std::string& registryKey, std::string& valueName);

// All seven lines; the region lines through ParseHotRect into rectangles
// that start at 0, 0, 0, 0. True when the file opened, read without a device
// error and the text lines are non-empty; everything read is stored either
// way.
bool ReadLaunchParameters(FileOpener& files, const CodePage& codePage, LaunchParameters& params);

// Sets those fields of `rect` that `line` provides ("left top right bottom",
// one space apart); the others keep their values. Never fails.
void ParseHotRect(std::string_view line, HotRect& rect, const CodePage& codePage);

// Reads lines by the parameter file's rules: a line ends at LF, a CR right
// before the LF is dropped (any other CR is kept), Ctrl-Z ends the text, a
// NUL ends the value (the rest of its line is skipped), lines past the end
// read as empty, no length limit, nothing trimmed.
class LineReader {
public:
    explicit LineReader(ReadableFile& source) : file(source) {}

    // The next line; empty once the text has ended.
    std::string ReadLine();
    // True once a read failed for another reason than the end of the file.
    bool Failed() const { return failed; }

private:
    bool NextByte(uint8_t& byte);

    ReadableFile& file;
    uint8_t buffer[4096] = {};
    uint32_t filled = 0;
    uint32_t position = 0;
    bool ended = false;
    bool failed = false;
};
