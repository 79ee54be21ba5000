#pragma once
// A description's text with some of its top-level values put anew, and every
// other byte kept: comments, blank lines, the order of keys, the line ends
// (LF or CR LF), the layout of a list. Only the top table (before the first
// [header]) is read; a value is found by a scan of TOML's outline, not by
// parsing it, so what is not replaced is never rewritten.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// Where a value stands in the text.
struct TomlSpan {
    size_t begin = 0;
    size_t end = 0;  // past the value's last byte
};

struct TomlTopValue {
    std::string key;  // as TOML reads it: quotes taken off, simple escapes read
    bool dotted = false;  // a key of parts (a.b): none of the description's
    TomlSpan value;
    // A list's items, where each is a plain value (no list, table or text in
    // it); empty otherwise.
    std::vector<TomlSpan> items;
    bool list = false;
    bool plainItems = false;  // every item a plain value
    size_t lineEnd = 0;  // past the newline of the value's last line (or the text's end)
};

struct TomlTopTable {
    std::vector<TomlTopValue> values;
    // Where a new key goes: past the last value's line, or before the first
    // header, or the text's end.
    size_t newKeyAt = 0;
    std::string newline = "\n";  // the text's own line end
};

// Reads the top table's keys and where their values stand; false with
// "LINE:COLUMN: what" when the outline is not TOML's. Nesting is bounded
// (depth 64), so no input runs the scan out of stack.
bool ScanTomlTopTable(std::string_view text, TomlTopTable& table, std::string& error);

// A value to put: a list of plain items (numbers) or one plain value (a
// number, or a text already in TOML's quotes).
struct TomlEdit {
    std::string key;
    std::vector<std::string> items;  // the list's items, when `list`
    std::string value;               // otherwise
    bool list = false;
};

// The text with each edit's value put in place of the old one; a list of as
// many plain items keeps its layout, only the items' own text replaced. A key
// that is missing is added at the end of the top table as `key = value`.
// False with the reason when the text cannot be scanned or holds a key twice.
bool EditTomlTopTable(std::string_view text, const std::vector<TomlEdit>& edits, std::string& out, std::string& error);

// A text as a TOML basic string, in quotes.
std::string TomlQuoted(std::string_view text);
