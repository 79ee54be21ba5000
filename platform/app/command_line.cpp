/*
 * Scans the line left to right with one offset, which the program name's loop, the argument loops
 * and the character copier all advance. The name goes first because its quoting rules are simpler.
 */
#include "platform/app/command_line.h"

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

}  // namespace

std::vector<std::string> SplitCommandLine(const std::string& line, const CodePage& codePage) {
    std::vector<std::string> words;
    size_t at = 0;
    // One character as it stands: both bytes of a double-byte one.
    const auto take = [&](std::string& word) {
        // A double-byte character's second byte can equal a backslash, so the whole character is
        // passed at once.
        const size_t next = NextCharacter(line, at, codePage);
        word.append(line, at, next - at);
        at = next;
    };

    // The program name: no escapes, a quote only groups.
    std::string program;
    bool quoted = false;
    while (at < line.size() && (quoted || !IsBlank(line[at]))) {
        if (line[at] == '"') {
            quoted = !quoted;
            ++at;
        } else {
            take(program);
        }
    }
    words.push_back(program);

    for (;;) {
        while (at < line.size() && IsBlank(line[at])) ++at;
        // Blanks at the line's end add no empty word.
        if (at >= line.size()) break;
        std::string word;
        quoted = false;
        while (at < line.size() && (quoted || !IsBlank(line[at]))) {
            if (line[at] == '\\') {
                size_t backslashes = 0;
                while (at < line.size() && line[at] == '\\') {
                    ++backslashes;
                    ++at;
                }
                if (at < line.size() && line[at] == '"') {
                    // After an even count the quote is left for the next turn, which lets it
                    // group; three backslashes and a quote give one backslash and a plain quote.
                    word.append(backslashes / 2, '\\');
                    if (backslashes % 2) {
                        word += '"';
                        ++at;
                    }
                } else {
                    word.append(backslashes, '\\');
                }
            } else if (line[at] == '"') {
                // Inside quotes, a doubled quote is one plain quote.
                if (quoted && at + 1 < line.size() && line[at + 1] == '"') {
                    // The word stays quoted: "a""b c" is the single word a"b c.
                    word += '"';
                    at += 2;
                } else {
                    quoted = !quoted;
                    ++at;
                }
            } else {
                take(word);
            }
        }
        // Added even when empty, so "" counts as an argument.
        words.push_back(word);
    }
    return words;
}
