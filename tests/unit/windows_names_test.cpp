/*
 * Checks the rules by which Windows judges file names, and that the disc's plan applies them. The
 * first two tests try the rules one at a time: equality without case, device names, reserved
 * characters, and trailing dots and spaces. The last passes whole lists to NameProblems and looks
 * for the wording of its complaints, so rewording those messages fails here too. Names are UTF-8
 * bytes, spelled as escapes where they leave ASCII.
 */
#include "launcher/authoring/paths/windows_names.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "launcher/authoring/disc/disc_plan.h"

namespace {

TEST(WindowsNames, AreTheSameNameWithoutCaseInEveryScript) {
    struct Pair {
        const char* a;
        const char* b;
        bool same;
    };
    const std::vector<Pair> pairs = {
        {"A.txt", "a.txt", true},
        {"\xC5\xA0.txt", "\xC5\xA1.txt", true},          // Š š
        {"\xC5\xB8.txt", "\xC3\xBF.txt", true},          // Ÿ ÿ
        {"\xCE\xA9.txt", "\xCF\x89.txt", true},          // Ω ω
        {"\xD0\x96\xD0\xB0", "\xD0\xB6\xD0\x90", true},  // Жа жА
        {"\xC3\x89t\xC3\xA9", "\xC3\xA9T\xC3\x89", true},  // Été éTÉ
        {"a.txt", "\xC3\xA1.txt", false},                // a á: another letter
        {"stra\xC3\x9F" "e", "STRASSE", false},          // ß has no one-letter capital
        {"\xF0\x90\x90\xA8", "\xF0\x90\x90\x80", false},  // beyond 16 bits Windows keeps case
        {"a\xFF", "A\xFF", true},                        // not UTF-8: the bytes as they are
        {"a\xFF", "a\xFE", false},
    };
    for (const Pair& p : pairs) EXPECT_EQ(SameWindowsName(p.a, p.b), p.same) << p.a << " / " << p.b;
}

TEST(WindowsNames, DevicesReservedCharactersAndTrailingDots) {
    // The name counts up to its first dot, without the spaces before that dot: "Aux.tar.gz" is AUX
    // and "NUL  .txt" is NUL. The superscript digits ¹ and ³ count as port numbers.
    for (const char* device : {"CON", "con.txt", "Aux.tar.gz", "NUL  .txt", "com1", "LPT9.log", "COM0", "conin$",
                               "CONOUT$.x", "COM\xC2\xB9", "lpt\xC2\xB3.txt"}) {
        EXPECT_TRUE(IsDeviceName(device)) << device;
    }
    // Near misses: a longer word, a two-digit port, a port without its number, and an acute accent
    // where a digit would stand.
    for (const char* plain : {"CONSOLE", "com10", "LPT", "auxiliary.txt", "xnul", "COM\xC2\xB4", "clock$.txt", ""}) {
        EXPECT_FALSE(IsDeviceName(plain)) << plain;
    }
    for (char32_t c : {U'<', U'>', U':', U'"', U'/', U'\\', U'|', U'?', U'*', U'\0', U'\x1F'}) {
        EXPECT_TRUE(IsReservedInNames(c)) << static_cast<unsigned>(c);
    }
    for (char32_t c : {U' ', U';', U'.', U'$', U'\x7F', U'\u00A0'}) EXPECT_FALSE(IsReservedInNames(c));
    EXPECT_TRUE(EndsInDotOrSpace("name."));
    EXPECT_TRUE(EndsInDotOrSpace("name "));
    EXPECT_FALSE(EndsInDotOrSpace(".name"));
    // Dots and spaces are taken off the end in any mixture, while the dot inside the name stays.
    EXPECT_EQ(WithoutTrailingDotsAndSpaces("a.b. . "), "a.b");
}

// The disc's plan refuses twins by Windows' comparison, whatever the script.
TEST(WindowsNames, TwinsOnTheDiscAreRefused) {
    // The last pair differs in its folders only, so the whole path is compared, not just the file
    // name.
    for (const auto& [a, b] : std::vector<std::pair<std::string, std::string>>{
             {"A.txt", "a.txt"}, {"\xC5\xA0.txt", "\xC5\xA1.txt"}, {"\xCE\xA9.txt", "\xCF\x89.txt"},
             {"docs/\xC3\x84/x", "DOCS/\xC3\xA4/x"}}) {
        const auto problems = NameProblems({{a, false}, {b, false}});
        // One complaint for the pair, not one for each name, and it names the earlier entry. The
        // test must stop here otherwise, since problems[0] is read next.
        ASSERT_EQ(problems.size(), 1u) << a;
        EXPECT_NE(problems[0].find("the same name, to Windows, as " + a), std::string::npos) << problems[0];
    }
    EXPECT_TRUE(NameProblems({{"a.txt", false}, {"\xC3\xA1.txt", false}}).empty());
    // A '\' is part of a listed name, which Windows would split.
    const auto slash = NameProblems({{"docs/a\\b.txt", false}});
    ASSERT_EQ(slash.size(), 1u);
    EXPECT_NE(slash[0].find("does not allow"), std::string::npos) << slash[0];
}

}  // namespace
