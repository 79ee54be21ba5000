/*
 * Checks that edits to the top table of a TOML text change the named values and leave all other
 * bytes as they were, comments, layout and line ends included. Edited runs a list of edits through
 * EditTomlTopTable and returns the new text, which is compared whole. A second table holds texts
 * that must be refused, each with its exact message, and the last test covers the quoting of text
 * values.
 */
#include "launcher/authoring/design/toml_edit.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The last field chooses the kind of value: true writes the items as a list, false writes the
// third field as it stands, which must then already be quoted TOML.
TomlEdit Region(const std::string& key, int l, int t, int r, int b) {
    return {key, {std::to_string(l), std::to_string(t), std::to_string(r), std::to_string(b)}, "", true};
}

// A refused edit is reported here with its error and the test goes on, so the caller's comparison
// may fail as well. ASSERT_TRUE cannot be used, since it returns without a value.
std::string Edited(const std::string& text, const std::vector<TomlEdit>& edits) {
    std::string out, error;
    EXPECT_TRUE(EditTomlTopTable(text, edits, out, error)) << error;
    return out;
}

struct Case {
    const char* what;
    std::string text;
    std::vector<TomlEdit> edits;
    std::string expected;
};

TEST(TomlEdit, ReplacesOnlyTheValuesTextAndKeepsEverythingElse) {
    // Ends with a newline, so the cases that add a key can expect demo followed by the new line.
    const std::string demo =
        "# The disc.\n"
        "label = \"DEMO\"   # its label\n"
        "\n"
        "picture = \"splash.png\"\n"
        "start = [20, 220, 131, 271]  # the start button\n"
        "exit = [270, 220, 381, 271]\n";
    // A list of the same length is edited item by item, which keeps its spacing and inner
    // comments: [1,2,3,4] becomes [5,6,7,8]. A new key has no layout to follow and is written with
    // a space after each comma. It goes right after the last value of the top table, so before a
    // closing comment or the blank line above a table header. A start under [extra] or in e.start
    // is another key and stays untouched.
    const std::vector<Case> cases = {
        {"one region: its numbers only", demo, {Region("start", 25, 221, 140, 280)},
         "# The disc.\nlabel = \"DEMO\"   # its label\n\npicture = \"splash.png\"\n"
         "start = [25, 221, 140, 280]  # the start button\nexit = [270, 220, 381, 271]\n"},
        {"a missing key goes after the last value", demo, {Region("install", 1, 2, 3, 4)},
         demo + "install = [1, 2, 3, 4]\n"},
        {"the size and the fit, missing, in the order given", demo,
         {{"picture_size", {"640", "480"}, "", true}, {"picture_fit", {}, "\"fit\"", false}},
         demo + "picture_size = [640, 480]\npicture_fit = \"fit\"\n"},
        {"a list over lines keeps its layout and comments",
         "start = [\n  10,  # left\n  20,  # top\n  30,\n  40,  # bottom\n]\nexit = [1, 2, 3, 4]\n",
         {Region("start", 11, 21, 31, 41)},
         "start = [\n  11,  # left\n  21,  # top\n  31,\n  41,  # bottom\n]\nexit = [1, 2, 3, 4]\n"},
        {"CR LF line ends kept, and used for a new key",
         "label = \"A\"\r\nstart = [1,2,3,4]\r\n# end\r\n", {Region("start", 5, 6, 7, 8), Region("exit", 9, 9, 10, 10)},
         "label = \"A\"\r\nstart = [5,6,7,8]\r\nexit = [9, 9, 10, 10]\r\n# end\r\n"},
        {"a key missing before the first table header goes above it",
         "label = \"A\"\n\n[extra]\nstart = [1, 2, 3, 4]\n", {Region("start", 5, 6, 7, 8)},
         "label = \"A\"\nstart = [5, 6, 7, 8]\n\n[extra]\nstart = [1, 2, 3, 4]\n"},
        {"a last line without its newline", "label = \"A\"", {Region("exit", 1, 2, 3, 4)},
         "label = \"A\"\nexit = [1, 2, 3, 4]\n"},
        {"an empty file", "", {Region("exit", 1, 2, 3, 4)}, "exit = [1, 2, 3, 4]\n"},
        {"quoted keys are the same keys", "\"start\" = [1, 2, 3, 4]\n'exit' = [1, 2, 3, 4]\n",
         {Region("start", 0, 0, 9, 9), Region("exit", 2, 2, 8, 8)}, "\"start\" = [0, 0, 9, 9]\n'exit' = [2, 2, 8, 8]\n"},
        {"a list of another length is replaced whole", "start = [1, 2]  # short\n", {Region("start", 1, 2, 3, 4)},
         "start = [1, 2, 3, 4]  # short\n"},
        {"a value of another kind is replaced whole", "start = \"here\"\n", {Region("start", 1, 2, 3, 4)},
         "start = [1, 2, 3, 4]\n"},
        {"a text value", "picture_fit = 'fill' # or fit\n", {{"picture_fit", {}, "\"fit\"", false}},
         "picture_fit = \"fit\" # or fit\n"},
        {"strings and comments that look like keys and lists are skipped",
         "a = \"start = [9, 9, 9, 9] # ]\"\nb = '''\nstart = [\n'''\nc = \"\"\"x\\\"\"\"\"\"\n# start = [0]\nstart = [1, 2, 3, 4]\n",
         {Region("start", 5, 6, 7, 8)},
         "a = \"start = [9, 9, 9, 9] # ]\"\nb = '''\nstart = [\n'''\nc = \"\"\"x\\\"\"\"\"\"\n# start = [0]\nstart = [5, 6, 7, 8]\n"},
        {"nested lists, tables, dates and a dotted key stand between",
         "x = [[1, 2], {a = \"]\"}]\nd = 1979-05-27 07:32:00Z\ne.start = 1\nstart = [-1, +2, 0x3, 4]\n",
         {Region("start", -5, 6, 7, 8)},
         "x = [[1, 2], {a = \"]\"}]\nd = 1979-05-27 07:32:00Z\ne.start = 1\nstart = [-5, 6, 7, 8]\n"},
        {"a byte-order mark", "\xEF\xBB\xBFstart = [1, 2, 3, 4]\n", {Region("start", 4, 3, 5, 6)},
         "\xEF\xBB\xBFstart = [4, 3, 5, 6]\n"},
        {"no edit is no change", demo, {}, demo},
    };
    for (const Case& c : cases) EXPECT_EQ(Edited(c.text, c.edits), c.expected) << c.what;
}

TEST(TomlEdit, RefusesWhatItCannotScanWithItsPlace) {
    struct Refusal {
        const char* what;
        std::string text;
        std::string error;
    };
    // Places are line:column, both counted from 1. In the unclosed string the line ends at column
    // 9, where the quote was expected. In the nested lists the first bracket stands in column 5,
    // so column 70 is the 66th bracket.
    const std::vector<Refusal> refusals = {
        {"a key twice", "start = [1, 2, 3, 4]\nstart = [1, 2, 3, 4]\n", "the key start stands twice in the top table"},
        {"a string that never ends", "a = \"abc\nstart = [1, 2, 3, 4]\n", "1:9: expected the text's closing quote"},
        {"a list that never ends", "start = [1, 2,\n", "2:1: expected a value"},
        {"two values on a line", "start = [1, 2, 3, 4] 5\n", "1:22: expected the line's end"},
        {"no equals sign", "start [1, 2, 3, 4]\n", "1:7: expected an = after the key"},
        {"nesting beyond bound", "a = " + std::string(200, '[') + std::string(200, ']') + "\n",
         "1:70: expected lists or tables nested less deep"},
    };
    for (const Refusal& r : refusals) {
        std::string out = "untouched", error;
        // The same valid edit goes with each text, so the refusal comes from the text alone.
        EXPECT_FALSE(EditTomlTopTable(r.text, {Region("start", 1, 2, 3, 4)}, out, error)) << r.what;
        EXPECT_EQ(error, r.error) << r.what;
    }
}

TEST(TomlEdit, QuotesTextsAsTomlReadsThem) {
    EXPECT_EQ(TomlQuoted("fit"), "\"fit\"");
    EXPECT_EQ(TomlQuoted("a\"b\\c\nd"), "\"a\\\"b\\\\c\\u000Ad\"");
}

}  // namespace
