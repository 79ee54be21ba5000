/*
 * Runs description texts through DescriptionBeyondLimits and checks the message that comes back:
 * empty for a text within the limits, otherwise one that starts with the file name and, except for
 * the size limit, a line and column. Several rows come in pairs, at a limit and one past it, such
 * as eight and nine key parts.
 */
#include "launcher/authoring/disc/description_limits.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Puts the separator ahead of each part but the first, so eight parts "a" joined by "." make 15
// characters with seven dots and none trailing.
std::string Repeat(const std::string& part, int times, const std::string& between = "") {
    std::string out;
    for (int i = 0; i < times; ++i) out += (i ? between : "") + part;
    return out;
}

struct Case {
    const char* what;
    std::string text;
    std::string expected;  // empty: within the limits; else the message's start
};

TEST(DescriptionLimits, CountKeyPartsAndNestingOutsideStringsAndCommentsOnly) {
    // A message points at the dot that opens the ninth part: in nine that is the eighth dot, at
    // column 16, and a "[" in front moves it to 17.
    const std::string eight = Repeat("a", 8, "."), nine = Repeat("a", 9, ".");
    const std::vector<Case> cases = {
        {"a plain description", "label = \"A\"\nstart = [1, 2, 3, 4]\nextras = [\"a.b.c.d.e.f.g.h.i\",\n  'x']\n", ""},
        {"eight parts", eight + " = 1\n", ""},
        {"nine parts", nine + " = 1\n", "d.toml:1:16: a key of more than 8 dotted parts"},
        {"parts with spaces and quotes", "a . \"b\" . 'c' .d.e.f.g.h.i = 1\n", "d.toml:1:25: a key of more than 8"},
        {"a table header", "[" + nine + "]\n", "d.toml:1:17: a key of more than 8"},
        {"an array of tables' header", "[[" + eight + "]]\n[[" + eight + "]]\n", ""},
        {"the parts start again on each line", eight + " = 1\n" + eight + " = 2\n", ""},
        {"in an inline table", "t = {" + nine + " = 1}\n", "d.toml:1:21: a key of more"},
        {"after an inline table's comma", "t = {a = 1, " + nine + " = 1}\n", "d.toml:1:28: a key of more"},
        {"dots in values are numbers", "start = [1.5, 2.5e3, 3.25, 4.0]\nx = 1979-05-27T07:32:00.999\n", ""},
        {"dots in strings and comments", "a = \"" + nine + "\" # " + nine + "\nb = '" + nine + "'\n", ""},
        {"a multi-line string over lines", "a = \"\"\"\n" + nine + "\n[[[[[[[[[[\n\\\"\"\"\"\"\"\nb = 1\n", ""},
        {"a multi-line literal", "a = '''" + nine + "\n{{{{{{{{{{'''\n", ""},
        {"lists eight deep", "x = " + Repeat("[", 8) + Repeat("]", 8) + "\n", ""},
        {"lists nine deep", "x = " + Repeat("[", 9) + Repeat("]", 9) + "\n", "d.toml:1:13: lists or tables nested more than 8"},
        {"tables nine deep", "x = " + Repeat("{a = ", 9) + "1" + Repeat("}", 9) + "\n", "d.toml:1:45: lists or tables"},
        {"a list over lines", "x = [\n[\n[[[[[[[\n]]]]]]]]]\n", "d.toml:3:7: lists or tables"},
        {"a text that never ends", "a = \"\"\"open\n", "d.toml:1:5: a text in quotes that never ends"},
        {"the 30,000 parts that once reached the parser", Repeat("a", 30000, ".") + " = 1\n", "d.toml:1:16: a key of more"},
        {"the size limit", std::string(descriptionSizeLimit, '#'), ""},
        {"one byte past it", std::string(descriptionSizeLimit + 1, '#'), "d.toml: more than 64 KB"},
    };
    for (const Case& c : cases) {
        const std::string found = DescriptionBeyondLimits(c.text, "d.toml");
        // Any string starts with an empty one, so the prefix check below would pass whatever was
        // found; a text within the limits needs an exact comparison.
        if (c.expected.empty()) {
            EXPECT_EQ(found, "") << c.what;
        } else {
            // Searching back from position 0 can match only at the start, so a row may leave out
            // the end of the message.
            EXPECT_EQ(found.rfind(c.expected, 0), 0u) << c.what << ": " << found;
        }
    }
}

}  // namespace
