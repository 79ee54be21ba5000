// The parameter file's room: what the launcher's two reads make of it, and
// where its bytes and lines part from what the author likely meant.

#include <algorithm>
#include <memory>

#include "launcher/authoring/check/rooms/registry_names.h"
#include "launcher/authoring/check/rooms/room.h"

namespace {

// Each use casts this to char, the element type std::string searches for.
constexpr uint8_t ctrlZ = 0x1A;
// Taken from the member pointer at compile time, so a finding's line number follows LineNumber and
// is not typed a second time here.
constexpr int keyLine = LineNumber(&LaunchParameters::registryKey);
constexpr int valueLine = LineNumber(&LaunchParameters::valueName);

// The file's bytes, for what the line reader hides: where a Ctrl-Z or a NUL
// stood, a carriage return without a line feed, what lies past the last line.
// Within the bound: `cut` when the file goes on past it.
struct RawFile {
    // True only when reading reached the end of the data with every status Ok; a file that did not
    // open and one that failed midway both leave it false.
    bool read = false;
    // ReadRaw does not set this: the caller copies it from the opener once the read is over.
    bool cut = false;
    std::string bytes;
};

// The parameter file read no further than `parameterFileReadBound` (see
// disc_check.h), so a file of hundreds of megabytes costs the check no more
// than that.
class BoundedFile : public ReadableFile {
public:
    // The flag belongs to the BoundedOpener that opened the file, so the opener must outlive every
    // file it hands out.
    BoundedFile(std::unique_ptr<ReadableFile> file, bool& cut) : file(std::move(file)), cut(cut) {}
    ReadResult Read(uint8_t* buffer, uint32_t count) override {
        // At the bound, one more byte is asked for to tell a file that ends exactly there from one
        // that goes on. Only a byte that really arrives sets `cut`, and it is not passed to the
        // caller, who gets an empty result.
        if (position >= parameterFileReadBound) {
            uint8_t probe = 0;
            if (file->Read(&probe, 1).count > 0) cut = true;
            return {};
        }
        // With 100 bytes left before the bound, a request for 4096 is cut to 100. The minimum is
        // taken in 64 bits, and since it never exceeds `count` it fits the 32-bit parameter again.
        const ReadResult got = file->Read(buffer, std::min<uint64_t>(count, parameterFileReadBound - position));
        position += got.count;
        return got;
    }
    bool Seek(uint32_t offset) override {
        // The bound is measured from the file's start, not by the total read, so a reader that
        // seeks back to 0 may read the same bytes again.
        position = offset;
        return file->Seek(offset);
    }
    // The real size, not the bounded one: a caller can see a size larger than the bytes Read will
    // give it.
    std::optional<uint64_t> Size() override { return file->Size(); }

private:
    std::unique_ptr<ReadableFile> file;
    bool& cut;
    uint64_t position = 0;
};

// Hands out bounded files in place of those the wrapped opener gives. One `cut` flag serves all of
// them and nothing in here clears it, so whoever wants the answer for a single reading resets it
// first.
class BoundedOpener : public FileOpener {
public:
    explicit BoundedOpener(FileOpener& files) : files(files) {}
    OpenResult OpenExclusive(const std::string& name) override {
        OpenResult opened = files.OpenExclusive(name);
        // Without a file there is nothing to wrap, and the status goes back to the caller
        // unchanged.
        if (opened.file) opened.file = std::make_unique<BoundedFile>(std::move(opened.file), cut);
        return opened;
    }
    bool cut = false;

private:
    FileOpener& files;
};

RawFile ReadRaw(FileOpener& files) {
    RawFile raw;
    OpenResult opened = files.OpenExclusive(parameterFileName);
    if (opened.status != FileStatus::Ok) return raw;
    uint8_t buffer[4096];
    for (;;) {
        const ReadResult got = opened.file->Read(buffer, sizeof buffer);
        // Appended before the status is looked at, so the bytes that came with a failing read are
        // kept for the byte checks.
        raw.bytes.append(reinterpret_cast<const char*>(buffer), got.count);
        if (got.status != FileStatus::Ok) return raw;
        // Only a read of no bytes ends the loop; a short one is followed by another. That last
        // read is also the one that makes a BoundedFile probe past its bound.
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
            // An LF ends a line and does not open a new one: "a\nb" and "a\nb\n" both give two
            // lines, "a\n\nb" three, and empty text none. A carriage return before the LF stays in
            // the line.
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
    // compare takes only as many bytes as the file has, so an empty or very short file simply does
    // not match.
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
    // Without a Ctrl-Z `stop` is npos, and the body is the whole text.
    const std::string body = bytes.substr(0, stop);
    const std::vector<std::string> lines = SplitLines(body);
    if (stop != std::string::npos) {
        const int line = static_cast<int>(std::count(bytes.begin(), bytes.begin() + stop, '\n')) + 1;
        // After the last line the launcher uses, a Ctrl-Z takes nothing away and is not reported.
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
        // Every line but the last was ended by an LF; the last one was only if the body itself
        // ends with one.
        const bool endedByLf = i + 1 < lines.size() || (!body.empty() && body.back() == '\n');
        // `keep` leaves out the one carriage return that belongs to a CR LF. "ab\r" before an LF
        // has its CR at 2 and keeps 2, so it passes; "a\rb\r" keeps 3 and its CR at 1 is reported.
        // With no CR, find gives npos, which is never below `keep`.
        const size_t keep = text.size() - (endedByLf && !text.empty() && text.back() == '\r' ? 1 : 0);
        if (text.find('\r') < keep) {
            findings.Add(Severity::Warning, "stray-cr", static_cast<int>(i) + 1,
                         "a carriage return that no line feed follows belongs to the value (old Macintosh line "
                         "ends make the whole file one line): end lines with LF or CR LF");
        }
    }
    bool extra = false;
    for (size_t i = parameterLineCount; i < lines.size(); ++i) {
        // Blank lines at the end are harmless, so only something other than spaces, tabs and
        // carriage returns counts. However many such lines there are, they make one finding, with
        // 0 for its line.
        if (lines[i].find_first_not_of(" \t\r") != std::string::npos) extra = true;
    }
    if (extra) {
        findings.Add(Severity::Warning, "extra-lines", 0,
                     "the file has text after line " + std::to_string(parameterLineCount) +
                         ": the launcher never reads it (there are no comments)");
    }
}

// Looks at the values as the launcher's own reading left them, not at the raw bytes.
void CheckSpaces(const LaunchParameters& p, Findings& findings) {
    for (size_t i = 0; i < textLineCount; ++i) {
        const ParameterLine& line = TextLine(i);
        const std::string& v = p.*line.text;
        // Only spaces make a line blank here. A line of one tab goes on to the tests below and
        // gets both the trailing and the leading finding.
        if (v.empty() || v.find_first_not_of(' ') == std::string::npos) {
            if (!v.empty()) {
                findings.Add(Severity::Warning, "blank-line", line.number,
                             std::string("the line holds only spaces: it counts as present, and ") + line.blankEffect);
            }
            // Also keeps back() and front() below from being called on an empty string.
            continue;
        }
        if (v.back() == ' ' || v.back() == '\t') {
            findings.Add(Severity::Warning, "trailing-space", line.number,
                         std::string("the line ends with white space: ") + line.blankEffect);
        }
        if (v.front() == ' ' || v.front() == '\t') {
            findings.Add(Severity::Warning, "leading-space", line.number,
                         std::string("the line begins with white space: ") + line.blankEffect);
        }
    }
}

}  // namespace

// False when the file cannot be opened or its lines run past the bound, and report.params then
// says nothing reliable. True does not mean free of errors: an empty required line is reported and
// still gives true.
bool CheckParameterFile(const DiscSetting& setting, DiscReport& report, Findings& findings) {
    // All four readings below go through this one opener, so each of them stops at the bound.
    BoundedOpener files(setting.files);
    std::string key, value;
    // The two strings are not used further; what counts is whether the head could be read.
    report.headRead = ReadParameterHead(files, key, value);
    report.paramsRead = ReadLaunchParameters(files, setting.codePage, report.params);
    ParameterFileLines text = ReadParameterFileLines(files);
    report.opened = text.opened;
    report.lines = std::move(text.lines);
    if (!report.opened) {
        findings.Add(Severity::Error, "parameter-file", 0,
                     std::string("\"") + parameterFileName +
                         "\" cannot be opened (missing, or held open by another program): the launcher shows " +
                         badFile);
        return false;
    }

    // The readings above share the flag and may have set it. Cleared here, it speaks for the raw
    // read alone.
    files.cut = false;
    RawFile raw = ReadRaw(files);
    raw.cut = files.cut;
    if (!raw.read) {
        findings.Add(Severity::Error, "parameter-file", 0,
                     "reading the parameter file failed: the launcher shows " + badFile);
    }
    const std::string body = raw.bytes.substr(0, raw.bytes.find(static_cast<char>(ctrlZ)));
    // Being cut matters only if the launcher's lines are not complete in what was read. A Ctrl-Z
    // (the body is then shorter than the bytes) or enough line feeds before the bound means they
    // are, and the file is checked as usual.
    if (raw.cut && body.size() == raw.bytes.size() &&
        static_cast<size_t>(std::count(body.begin(), body.end(), '\n')) < parameterLineCount) {
        findings.Add(Severity::Error, "parameter-file", 0,
                     std::string("its ") + parameterLineCountInWords + " lines run on past the first " +
                         std::to_string(parameterFileReadBound >> 20) +
                         " MB, as far as the check reads: no line the launcher uses works that long (a command line is "
                         "at most 32,767 characters), and the launcher would hold it all in memory; the check read no "
                         "further");
        // What the check read of the lines is only their first megabyte, so
        // whatever it made of them (empty lines, missing regions) would be
        // wrong about the launcher, which reads them all.
        report.cut = true;
        // These checks look at the bytes alone, so they run even though the parsed lines are not
        // to be relied on.
        CheckBytes(raw, findings);
        return false;
    }
    CheckBytes(raw, findings);

    for (const ParameterLine& line : parameterLines) {
        // A line of spaces is not empty here; CheckSpaces reports it.
        if (!line.required || !(report.params.*line.text).empty()) continue;
        const char* when = line.inHead ? "at start-up" : "when its window opens";
        findings.Add(Severity::Error, "empty-line", line.number,
                     std::string("line ") + std::to_string(line.number) + " (" + line.label +
                         ") is empty: the launcher shows " + badFile + " " + when + " and ends");
    }
    CheckSpaces(report.params, findings);
    // An empty key gives no problems here, so it does not get a second finding on top of the one
    // for an empty line.
    for (const std::string& problem : KeyPathProblems(report.params.registryKey, setting.codePage)) {
        findings.Add(Severity::Warning, "registry-key", keyLine, problem);
    }
    for (const std::string& problem : ValueNameProblems(report.params.valueName)) {
        findings.Add(Severity::Warning, "registry-value-name", valueLine, problem);
    }
    return true;
}
