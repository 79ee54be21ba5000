#pragma once
// The launcher's parameter file "tapstart.txt": seven lines, read from the
// current directory, opened exclusively, never written.

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/code_page.h"
#include "platform/files.h"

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

// Lines 1 and 2. True when the file opened, read without a device error and
// both lines are non-empty; the lines are stored either way.
bool ReadParameterHead(FileOpener& files, std::string& registryKey, std::string& valueName);

// All seven lines; lines 5 to 7 through ParseHotRect into rectangles that
// start at 0, 0, 0, 0. True when the file opened, read without a device error
// and lines 1 to 4 are non-empty; everything read is stored either way.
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
