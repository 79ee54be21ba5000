/*
 * Reads the parameter file into strings and rectangles. Each reader opens the file exclusively and
 * pulls its lines through a LineReader, which only moves forward, so lines must be taken in file
 * order. ReadParameterHead stops after the first two; ReadLaunchParameters takes them all from
 * ReadParameterFileLines and lets the parameterLines table decide which field each fills, handing
 * region lines to ParseHotRect.
 */
#include "launcher/core/launch_parameters.h"

#include <cstddef>

namespace {

constexpr uint8_t ctrlZ = 0x1A;

bool IsWhiteSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// The integer the text from `from` up to `to` begins with. Our own code rather
// than strtol/atoi: their overflow answers differ between C runtimes. Numbers
// outside the signed 32-bit range saturate to INT32_MIN or INT32_MAX.
int32_t Number(std::string_view text, size_t from, size_t to) {
    size_t at = from;
    while (at < to && IsWhiteSpace(text[at])) ++at;
    bool negative = false;
    if (at < to && (text[at] == '+' || text[at] == '-')) {
        negative = text[at] == '-';
        ++at;
    }
    // The negative side reaches one further: INT32_MIN is -2147483648, INT32_MAX 2147483647.
    const int64_t limit = negative ? int64_t{2147483648} : int64_t{2147483647};
    int64_t magnitude = 0;
    for (; at < to && text[at] >= '0' && text[at] <= '9'; ++at) {
        magnitude = magnitude * 10 + (text[at] - '0');
        // Clamping after each digit keeps the next multiplication by ten well inside 64 bits,
        // however many digits follow.
        if (magnitude > limit) magnitude = limit;
    }
    // Without digits the result is 0.
    return static_cast<int32_t>(negative ? -magnitude : magnitude);
}

// find(q): the first space at or after q where a character begins, or -1.
int64_t FindSpace(std::string_view text, int64_t from, const CodePage& codePage) {
    size_t at = FindCharacter(text, ' ', static_cast<size_t>(from), codePage);
    return at == std::string_view::npos ? -1 : static_cast<int64_t>(at);
}

}  // namespace

bool LineReader::NextByte(uint8_t& byte) {
    if (ended) return false;
    if (position == filled) {
        // A device error ends the text after the bytes that still came.
        if (failed) {
            ended = true;
            return false;
        }
        ReadResult got = file.Read(buffer, sizeof buffer);
        // A failed read may still have delivered bytes: they are handed out first, and the next
        // refill ends the text.
        if (got.status != FileStatus::Ok) failed = true;
        filled = got.count;
        position = 0;
        if (filled == 0) {
            ended = true;
            return false;
        }
    }
    byte = buffer[position++];
    return true;
}

std::string LineReader::ReadLine() {
    std::string line;
    bool pendingCr = false;  // a CR is dropped only when an LF follows it
    bool skipping = false;   // past a NUL: the rest of the line is not kept
    uint8_t byte = 0;
    while (NextByte(byte)) {
        // Tested before the skipping, so Ctrl-Z ends the text even after a NUL. With `ended` set,
        // later calls return empty lines although the buffer may hold more bytes.
        if (byte == ctrlZ) {
            ended = true;
            break;
        }
        // Returning here drops a pending CR, and comes before the skip test so that a line cut by
        // a NUL still ends at its LF.
        if (byte == '\n') return line;
        if (skipping) continue;
        // The held CR was not followed by an LF, so it belongs to the value: "a\r\r\n" reads as
        // "a\r".
        if (pendingCr) {
            line += '\r';
            pendingCr = false;
        }
        if (byte == '\r') {
            pendingCr = true;
        } else if (byte == 0) {
            skipping = true;
        } else {
            line += static_cast<char>(byte);
        }
    }
    if (pendingCr) line += '\r';
    return line;
}

bool ReadParameterHead(FileOpener& files, std::string& registryKey, std::string& valueName) {
    OpenResult opened = files.OpenExclusive(parameterFileName);
    if (opened.status != FileStatus::Ok) return false;
    LineReader reader(*opened.file);
    registryKey = reader.ReadLine();
    valueName = reader.ReadLine();
    // Covers whole buffer reads, so an error can count even when both lines came through complete.
    const bool readFailed = reader.Failed();
    opened.file.reset();
    return !readFailed && !registryKey.empty() && !valueName.empty();
}

ParameterFileLines ReadParameterFileLines(FileOpener& files) {
    ParameterFileLines text;
    OpenResult opened = files.OpenExclusive(parameterFileName);
    text.opened = opened.status == FileStatus::Ok;
    if (!text.opened) return text;
    LineReader reader(*opened.file);
    for (std::string& line : text.lines) line = reader.ReadLine();
    text.readFailed = reader.Failed();
    return text;
}

bool ReadLaunchParameters(FileOpener& files, const CodePage& codePage, LaunchParameters& params) {
    ParameterFileLines text = ReadParameterFileLines(files);
    if (!text.opened) return false;
    bool complete = !text.readFailed;
    for (const ParameterLine& line : parameterLines) {
        // Line numbers start at 1, array indexes at 0.
        std::string& read = text.lines[line.number - 1];
        if (line.kind == LineKind::Text) {
            params.*line.text = std::move(read);
            // An empty required line only clears the result; the lines after it are still stored.
            complete = complete && !(line.required && (params.*line.text).empty());
        } else {
            // Cleared first because ParseHotRect leaves fields it does not set, and `params` may
            // hold earlier values.
            params.*line.region = HotRect{};
            ParseHotRect(read, params.*line.region, codePage);
        }
    }
    return complete;
}

std::string FormatHotRect(const HotRect& r) {
    return std::to_string(r.left) + " " + std::to_string(r.top) + " " + std::to_string(r.right) + " " +
           std::to_string(r.bottom);
}

// "10 20 110 60" has spaces at 2, 5 and 9, giving left 10, top 20, right 110 and bottom 60. Two
// spaces in a row enclose an empty field, which is left alone, as an empty line leaves all four. A
// search that finds no space gives -1, so the next one starts again at 0.
void ParseHotRect(std::string_view line, HotRect& rect, const CodePage& codePage) {
    const int64_t len = static_cast<int64_t>(line.size());
    const int64_t p1 = FindSpace(line, 0, codePage);
    if (p1 > 0) rect.left = Number(line, 0, static_cast<size_t>(p1));
    const int64_t p2 = FindSpace(line, p1 + 1, codePage);
    if (p2 > p1 + 1) rect.top = Number(line, static_cast<size_t>(p1 + 1), static_cast<size_t>(p2));
    const int64_t p3 = FindSpace(line, p2 + 1, codePage);
    if (p3 > p2 + 1) rect.right = Number(line, static_cast<size_t>(p2 + 1), static_cast<size_t>(p3));
    // Bottom runs to the end of the line; Number stops at the first character that is no digit, so
    // trailing text is ignored.
    if (p3 + 1 < len) rect.bottom = Number(line, static_cast<size_t>(p3 + 1), line.size());
}
