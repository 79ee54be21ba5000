// The parameter file reader over any bytes, with the rectangles parsed in a
// single-byte and a double-byte code page. Besides the sanitizers, checks
// that the streaming reader gives the lines a whole-text reading gives, and
// that both readers agree on lines 1 and 2.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "launcher/core/launch_parameters.h"
#include "tests/fakes/fake_code_page.h"
#include "tests/fakes/fake_files.h"

namespace {

void Check(bool condition) {
    if (!condition) __builtin_trap();
}

// The file's lines, read from the whole text at once.
std::vector<std::string> WholeTextLines(const std::string& text) {
    const std::string body = text.substr(0, text.find('\x1A'));
    std::vector<std::string> lines;
    size_t start = 0;
    while (lines.size() < parameterLineCount) {
        if (start > body.size()) {
            lines.emplace_back();
            continue;
        }
        size_t end = body.find('\n', start);
        const bool lineFeed = end != std::string::npos;
        if (!lineFeed) end = body.size();
        std::string line = body.substr(start, end - start);
        if (lineFeed && !line.empty() && line.back() == '\r') line.pop_back();
        line = line.substr(0, line.find('\0'));
        lines.push_back(line);
        start = lineFeed ? end + 1 : body.size() + 1;
    }
    return lines;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    FakeFiles files;
    files.Add(parameterFileName, text);

    std::string key, value;
    const bool headRead = ReadParameterHead(files, key, value);
    Check(files.openCount == 0);

    const SingleByteCodePage western;
    LaunchParameters params;
    const bool allRead = ReadLaunchParameters(files, western, params);
    Check(files.openCount == 0);
    Check(key == params.registryKey && value == params.valueName);
    Check(!allRead || headRead);

    const std::vector<std::string> lines = WholeTextLines(text);
    Check(lines[0] == params.registryKey);
    Check(lines[1] == params.valueName);
    Check(lines[2] == params.installerPath);
    Check(lines[3] == params.splashFile);
    HotRect fromLine;
    ParseHotRect(lines[6], fromLine, western);
    Check(fromLine == params.installRect);

    // A double-byte code page changes nothing for text without lead bytes.
    const FakeCodePage japanese = FakeCodePage::Japanese();
    HotRect asJapanese, asWestern;
    ParseHotRect(text, asJapanese, japanese);
    ParseHotRect(text, asWestern, western);
    bool hasLeadByte = false;
    for (unsigned char c : text) hasLeadByte = hasLeadByte || japanese.IsLeadByte(c);
    Check(hasLeadByte || asJapanese == asWestern);
    Check(!asWestern.Contains(asWestern.right, asWestern.top));
    return 0;
}
