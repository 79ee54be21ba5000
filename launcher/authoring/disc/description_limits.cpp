#include "launcher/authoring/disc/description_limits.h"

#include <vector>

namespace {

// A scan of TOML's outline: where keys stand (a line's start, a table
// header, after an inline table's "{" or ","), where values stand, and the
// strings and comments in between. It judges nothing else; the parser
// reports every other fault.
class Outline {
public:
    explicit Outline(const std::string& text) : text(text) {}

    std::string Scan() {
        while (at < text.size()) {
            const char c = text[at];
            if (c == '\n') {
                NewLine();
                continue;
            }
            if (c == '#') {
                while (at < text.size() && text[at] != '\n') ++at;
                continue;
            }
            if (c == '"' || c == '\'') {
                const size_t startLine = line, startColumn = at - lineStart + 1;
                if (!String()) {
                    return std::to_string(startLine) + ":" + std::to_string(startColumn) +
                           ": a text in quotes that never ends";
                }
                continue;
            }
            if (c == '[' || c == '{') {
                const bool header = c == '[' && open.empty() && keyPlace && parts == 0;
                if (header) {
                    // [table] or [[table]]: a key follows.
                    ++at;
                    if (at < text.size() && text[at] == '[') ++at;
                    keyPlace = true;
                    inHeader = true;
                    parts = 1;
                    continue;
                }
                open.push_back(c);
                if (static_cast<int>(open.size()) > descriptionNestingLimit) {
                    return Problem("lists or tables nested more than " + std::to_string(descriptionNestingLimit) +
                                   " deep: no disc's description has them");
                }
                keyPlace = c == '{';
                parts = keyPlace ? 1 : 0;
                ++at;
                continue;
            }
            if (c == ']' || c == '}') {
                if (inHeader && c == ']') {
                    inHeader = false;
                    keyPlace = false;
                } else if (!open.empty()) {
                    open.pop_back();
                    keyPlace = false;
                }
                ++at;
                continue;
            }
            if (c == ',') {
                keyPlace = !open.empty() && open.back() == '{';
                parts = keyPlace ? 1 : 0;
                ++at;
                continue;
            }
            if (c == '=' && keyPlace) {
                keyPlace = false;
                ++at;
                continue;
            }
            if (c == '.' && keyPlace) {
                if (parts == 0) parts = 1;
                if (++parts > descriptionKeyPartLimit) {
                    return Problem("a key of more than " + std::to_string(descriptionKeyPartLimit) +
                                   " dotted parts: no disc's description has one");
                }
                ++at;
                continue;
            }
            ++at;
        }
        return {};
    }

private:
    void NewLine() {
        ++at;
        ++line;
        lineStart = at;
        // Lists may run over lines; keys start a line only outside them.
        if (open.empty()) {
            keyPlace = true;
            parts = 0;
            inHeader = false;
        }
    }

    // Past a string starting at `at`: basic or literal, one line or
    // multi-line; false when it never ends.
    bool String() {
        const char quote = text[at];
        const bool multi = text.compare(at, 3, std::string(3, quote)) == 0;
        at += multi ? 3 : 1;
        while (at < text.size()) {
            const char c = text[at];
            if (quote == '"' && c == '\\') {
                at += 2;
                continue;
            }
            if (c == '\n') {
                if (!multi) return true;  // the parser says what is wrong
                ++line;
                lineStart = at + 1;
            }
            if (c == quote && (!multi || text.compare(at, 3, std::string(3, quote)) == 0)) {
                at += multi ? 3 : 1;
                // Up to two more quotes belong to a multi-line string's end.
                while (multi && at < text.size() && text[at] == quote) ++at;
                return true;
            }
            ++at;
        }
        return false;
    }

    std::string Problem(const std::string& what) const {
        return std::to_string(line) + ":" + std::to_string(at - lineStart + 1) + ": " + what;
    }

    const std::string& text;
    size_t at = 0, lineStart = 0;
    size_t line = 1;
    std::vector<char> open;  // the lists ('[') and inline tables ('{') the scan is in
    bool keyPlace = true, inHeader = false;
    int parts = 0;  // of the key being read
};

}  // namespace

std::string DescriptionBeyondLimits(const std::string& text, const std::string& file) {
    if (text.size() > descriptionSizeLimit) {
        return file + ": more than " + std::to_string(descriptionSizeLimit / 1024) +
               " KB, far beyond what a disc's description needs";
    }
    const std::string problem = Outline(text).Scan();
    return problem.empty() ? problem : file + ":" + problem;
}
