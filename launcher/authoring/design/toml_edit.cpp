/*
 * Replaces chosen top-level values of a TOML text by byte offset and copies all the rest as it
 * stands. A Scanner walks the text once and records the span of each value and of a list's items;
 * EditTomlTopTable matches the edits to these spans, sorts the replacements by offset and splices
 * them in. The scanner's methods share one cursor: each starts where the last one stopped. A scan
 * that fails has written its error before it returns false, and the output is touched only once
 * every edit has found its place.
 */
#include "launcher/authoring/design/toml_edit.h"

#include <algorithm>
#include <utility>

namespace {

// Counted from 0 at the top-level value, so depth 64 is still read and depth 65 is refused.
constexpr int depthLimit = 64;

bool IsBare(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// TOML's outline: keys, values, strings, comments and line ends, each
// skipped as TOML reads it; what a value means is the parser's business.
class Scanner {
public:
    Scanner(std::string_view text, std::string& error) : t(text), error(error) {}

    bool Top(TomlTopTable& table) {
        // Only the cursor moves past the byte order mark; spans still count from the text's first
        // byte, so an edit keeps the mark.
        if (t.substr(0, 3) == "\xEF\xBB\xBF") at = 3;
        const size_t lf = t.find('\n');
        table.newline = lf != std::string_view::npos && lf > 0 && t[lf - 1] == '\r' ? "\r\n" : "\n";
        table.newKeyAt = t.size();
        while (at < t.size()) {
            const size_t lineStart = at;
            Blanks();
            if (Newline()) continue;
            if (Peek() == '#') {
                Comment();
                if (!LineEnds()) return false;
                continue;
            }
            // New keys go after the last value's line and not right before the header, so a
            // comment above the header stays with it: in "a = 1\n\n# b\n[b]\n" they go in at
            // offset 6.
            if (Peek() == '[') {
                // The first header ends the top table.
                table.newKeyAt = table.values.empty() ? lineStart : table.values.back().lineEnd;
                return true;
            }
            TomlTopValue value;
            if (!Key(value.key, value.dotted)) return false;
            Blanks();
            if (Peek() != '=') return Fail("an = after the key");
            ++at;
            Blanks();
            if (!Value(0, &value)) return false;
            Blanks();
            Comment();
            if (!LineEnds()) return false;
            value.lineEnd = at;
            table.values.push_back(std::move(value));
        }
        if (!table.values.empty()) table.newKeyAt = table.values.back().lineEnd;
        return true;
    }

private:
    // Gives '\0' past the end, so callers can look ahead without a bounds test; loops that must
    // tell the end from a NUL byte compare `at` with t.size() themselves.
    char Peek(size_t ahead = 0) const { return at + ahead < t.size() ? t[at + ahead] : '\0'; }

    // Returns false every time, so callers can return its result. Line and column count from 1,
    // columns in bytes. The second bound is needed because skipping an escape can put the cursor
    // one past the end.
    bool Fail(const std::string& what) {
        size_t line = 1, column = 1;
        for (size_t i = 0; i < at && i < t.size(); ++i) {
            if (t[i] == '\n') {
                ++line;
                column = 1;
            } else {
                ++column;
            }
        }
        error = std::to_string(line) + ":" + std::to_string(column) + ": expected " + what;
        return false;
    }

    void Blanks() {
        while (Peek() == ' ' || Peek() == '\t') ++at;
    }

    bool Newline() {
        if (Peek() == '\n') {
            ++at;
            return true;
        }
        if (Peek() == '\r' && Peek(1) == '\n') {
            at += 2;
            return true;
        }
        return false;
    }

    void Comment() {
        if (Peek() != '#') return;
        while (at < t.size() && t[at] != '\n' && !(t[at] == '\r' && Peek(1) == '\n')) ++at;
    }

    // The line's end after a value or a comment: a newline, or the text's end.
    bool LineEnds() { return at >= t.size() || Newline() || Fail("the line's end"); }

    // Blanks, newlines and comments, as between a list's items.
    void Space() {
        for (;;) {
            Blanks();
            if (Newline()) continue;
            if (Peek() == '#') {
                Comment();
                continue;
            }
            return;
        }
    }

    // A key of one part or more, parts joined with '.'.
    bool Key(std::string& key, bool& dotted) {
        // The parts are appended, so `key` must come in empty. `dotted` tells a.b from "a.b" in
        // quotes, since both come out as the same string.
        dotted = false;
        for (;;) {
            std::string part;
            if (!KeyPart(part)) return false;
            key += part;
            Blanks();
            if (Peek() != '.') return true;
            ++at;
            Blanks();
            key += '.';
            dotted = true;
        }
    }

    bool KeyPart(std::string& part) {
        const char c = Peek();
        if (c == '"' || c == '\'') {
            const size_t start = at;
            if (Peek(1) == c && Peek(2) == c) return Fail("a key, not a text of many lines");
            if (!String()) return false;
            const std::string_view inside = t.substr(start + 1, at - start - 2);
            if (c == '\'') {
                part = inside;
                return true;
            }
            for (size_t i = 0; i < inside.size(); ++i) {
                if (inside[i] != '\\' || i + 1 == inside.size()) {
                    part += inside[i];
                    continue;
                }
                const char e = inside[++i];
                // Pairs of an escape's letter and the byte it stands for, hence the step of 2: in
                // "a\tb" the t finds the pair that holds a tab.
                const char* simple = "b\bt\tn\nf\fr\r\"\"\\\\";
                bool read = false;
                for (const char* s = simple; *s; s += 2) {
                    if (*s == e) {
                        part += s[1];
                        read = true;
                    }
                }
                if (!read) part += std::string("\\") + e;  // \u...: no key of ours
            }
            return true;
        }
        const size_t start = at;
        while (IsBare(Peek())) ++at;
        if (at == start) return Fail("a key");
        part = t.substr(start, at - start);
        return true;
    }

    // A text in quotes of any of TOML's four kinds.
    bool String() {
        const char q = Peek();
        const bool basic = q == '"';
        if (Peek(1) == q && Peek(2) == q) {
            at += 3;
            for (;;) {
                if (at >= t.size()) return Fail("the end of a text of many lines");
                // Skips the escaped byte too, so \" does not close the text; texts in single
                // quotes have no escapes. A backslash as the very last byte puts the cursor beyond
                // the end, which the >= test above catches.
                if (basic && t[at] == '\\') {
                    at += 2;
                    continue;
                }
                if (t[at] == q && Peek(1) == q && Peek(2) == q) {
                    at += 3;
                    // Up to two quotes more belong to the text.
                    for (int extra = 0; extra < 2 && Peek() == q; ++extra) ++at;
                    return true;
                }
                ++at;
            }
        }
        ++at;
        for (;;) {
            if (at >= t.size() || t[at] == '\n' || t[at] == '\r') return Fail("the text's closing quote");
            if (basic && t[at] == '\\') {
                at += 2;
                continue;
            }
            if (t[at] == q) {
                ++at;
                return true;
            }
            ++at;
        }
    }

    // `top` is set for the top-level value only; nested calls get nullptr, so items are recorded
    // for the outer list and nothing deeper.
    bool Value(int depth, TomlTopValue* top) {
        if (depth > depthLimit) return Fail("lists or tables nested less deep");
        const size_t start = at;
        const char c = Peek();
        if (c == '"' || c == '\'') {
            if (!String()) return false;
        } else if (c == '[') {
            ++at;
            if (top) top->list = top->plainItems = true;
            for (;;) {
                Space();
                if (Peek() == ']') break;
                const size_t item = at;
                const char first = Peek();
                if (!Value(depth + 1, nullptr)) return false;
                if (top) {
                    // Items are recorded whether plain or not, so plainItems must be tested before
                    // they are replaced one by one. In "[ 1, 20 ]" at offset 0 the spans are {2,
                    // 3} and {5, 7}.
                    top->items.push_back({item, at});
                    if (first == '[' || first == '{' || first == '"' || first == '\'') top->plainItems = false;
                }
                Space();
                if (Peek() == ',') {
                    ++at;
                    continue;
                }
                if (Peek() != ']') return Fail("a comma or the list's ]");
                break;
            }
            ++at;
        } else if (c == '{') {
            ++at;
            for (;;) {
                Space();
                if (Peek() == '}') break;
                std::string key;
                bool dotted = false;
                if (!Key(key, dotted)) return false;
                Blanks();
                if (Peek() != '=') return Fail("an = after the key");
                ++at;
                Blanks();
                if (!Value(depth + 1, nullptr)) return false;
                Space();
                if (Peek() == ',') {
                    ++at;
                    continue;
                }
                if (Peek() != '}') return Fail("a comma or the table's }");
                break;
            }
            ++at;
        } else {
            // Takes any run of bytes up to a delimiter without judging it as a number or a word;
            // '\0' is among the delimiters, so the run stops at the text's end.
            const auto plain = [](char ch) {
                return ch != '\0' && ch != ' ' && ch != '\t' && ch != '\r' && ch != '\n' && ch != ',' && ch != ']' &&
                       ch != '}' && ch != '#' && ch != '[' && ch != '{' && ch != '"' && ch != '\'' && ch != '=';
            };
            while (plain(Peek())) ++at;
            // A date and a time may stand a space apart: 1979-05-27 07:32:00.
            const std::string_view word = t.substr(start, at - start);
            // The digit after the space is needed, so that "1979-05-27 # note" ends at the date.
            if (word.size() == 10 && word[4] == '-' && word[7] == '-' && Peek() == ' ' && IsDigit(Peek(1))) {
                ++at;
                while (plain(Peek())) ++at;
            }
            if (at == start) return Fail("a value");
        }
        if (top) top->value = {start, at};
        return true;
    }

    std::string_view t;
    std::string& error;
    size_t at = 0;
};

std::string KeyText(const std::string& key) {
    // all_of is true for an empty range, so the empty key is tested apart and written as "". A key
    // with a dot gets quotes too, or it would be read back as two parts.
    const bool bare = !key.empty() && std::all_of(key.begin(), key.end(), IsBare);
    return bare ? key : TomlQuoted(key);
}

}  // namespace

bool ScanTomlTopTable(std::string_view text, TomlTopTable& table, std::string& error) {
    table = TomlTopTable{};
    return Scanner(text, error).Top(table);
}

std::string TomlQuoted(std::string_view text) {
    std::string out = "\"";
    for (const char c : text) {
        // Unsigned, so that bytes from 0x80 up, as in UTF-8 letters, do not turn negative and pass
        // for control characters.
        const auto u = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (u < 0x20 || u == 0x7F) {
            static const char hex[] = "0123456789ABCDEF";
            out += "\\u00";
            out += hex[u >> 4];
            out += hex[u & 15];
        } else {
            out += c;
        }
    }
    return out + "\"";
}

bool EditTomlTopTable(std::string_view text, const std::vector<TomlEdit>& edits, std::string& out, std::string& error) {
    TomlTopTable table;
    if (!ScanTomlTopTable(text, table, error)) return false;
    struct Put {
        TomlSpan span;  // empty span: an insertion
        std::string text;
    };
    std::vector<Put> puts;
    std::string added;
    for (const TomlEdit& edit : edits) {
        const TomlTopValue* found = nullptr;
        // The search goes on after a match to find a second one; only keys that are being edited
        // are tested for this.
        for (const TomlTopValue& value : table.values) {
            if (value.dotted || value.key != edit.key) continue;
            if (found) {
                error = "the key " + edit.key + " stands twice in the top table";
                return false;
            }
            found = &value;
        }
        std::string whole = edit.value;
        if (edit.list) {
            whole = "[";
            for (size_t i = 0; i < edit.items.size(); ++i) whole += (i ? ", " : "") + edit.items[i];
            whole += "]";
        }
        if (!found) {
            added += KeyText(edit.key) + " = " + whole + table.newline;
        } else if (edit.list && found->list && found->plainItems && found->items.size() == edit.items.size()) {
            // Blanks, line breaks and comments between the items stay. With another count of items
            // the whole list is written anew on one line.
            for (size_t i = 0; i < edit.items.size(); ++i) puts.push_back({found->items[i], edit.items[i]});
        } else {
            puts.push_back({found->value, whole});
        }
    }
    if (!added.empty()) {
        // A last line without its newline gets one before the new keys.
        const size_t at = table.newKeyAt;
        if (at > 0 && text[at - 1] != '\n') added = table.newline + added;
        puts.push_back({{at, at}, added});
    }
    // Edits come in the caller's order, but the text is copied once from front to back, so the
    // spans must ascend.
    std::stable_sort(puts.begin(), puts.end(), [](const Put& a, const Put& b) { return a.span.begin < b.span.begin; });
    // `text` must not be a view of `out`, which is emptied here before the text is copied.
    out.clear();
    size_t from = 0;
    for (const Put& put : puts) {
        // With 22 put at {4, 5} of "a = 1\n", "a = " is copied, 22 is written, and the newline
        // follows from offset 5.
        out.append(text.substr(from, put.span.begin - from));
        out += put.text;
        from = put.span.end;
    }
    out.append(text.substr(from));
    return true;
}
