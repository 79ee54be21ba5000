/*
 * Tests how launch parameters are read from the bytes of a text file, from a single rectangle line
 * up to the whole file. The first tests hand lines to ParseHotRect directly, then check HotRect
 * itself and the text FormatHotRect writes. The ParameterFile tests put bytes into an in-memory
 * file, read it with ReadLaunchParameters or ReadParameterHead, and compare both the result and
 * the stored fields, since a failed read may still have stored something. Their shared file store
 * counts open files, so one left open is noticed. The last test holds that store to the common
 * file contract.
 */
#include "launcher/core/launch_parameters.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <tuple>
#include <vector>

#include "fakes/fake_code_page.h"
#include "fakes/fake_files.h"
#include "fakes/files_contract.h"

// Found by gtest through HotRect's namespace.
static void PrintTo(const HotRect& r, std::ostream* os) {
    *os << "(" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << ")";
}

namespace {

using namespace std::string_literals;

struct RectCase {
    std::string line;
    HotRect expected;
};

// The rectangle starts as zeros, so a 0 in the expected tables can also stand for a field that was
// never stored.
HotRect Parse(const std::string& line, const CodePage& codePage) {
    HotRect rect;
    ParseHotRect(line, rect, codePage);
    return rect;
}

// Each of the first three fields takes the number in front of the next space. A search that finds
// no space stores nothing and sends the next one back to the start of the line; the last field
// reads from wherever the third search ended. For "10 20 30", left is 10 and top 20, right finds
// no space after "30" and stays 0, and bottom starts over at the front and gets 10.
TEST(ParseHotRect, FollowsTheFourSearchSteps) {
    // Only the space character separates. The line with tabs fails all three searches, so just
    // bottom is read, as 10. Whitespace in front of a number is skipped, so a doubled space before
    // the last number does no harm, while one after the first number puts an empty field into top
    // and moves the rest along.
    const std::vector<RectCase> cases = {
        {"10 20 30 40", {10, 20, 30, 40}},
        {"10 20 30 40 50", {10, 20, 30, 40}},
        {"10 20 30", {10, 20, 0, 10}},
        {"10 20", {10, 0, 10, 20}},
        {"5", {0, 0, 0, 5}},
        {"", {0, 0, 0, 0}},
        {" 10 20 30 40", {0, 10, 20, 30}},
        {"10  20 30 40", {10, 0, 20, 30}},
        {"10 20 30  40", {10, 20, 30, 40}},
        {"10\t20\t30\t40", {0, 0, 0, 10}},
        {"-5 0 100 50", {-5, 0, 100, 50}},
        {"10 ", {10, 0, 10, 0}},
        {"10 20 30 ", {10, 20, 30, 0}},
        {"+7 -0 +x 12abc", {7, 0, 0, 12}},
        {"a b c d", {0, 0, 0, 0}},
        {"40 380 200 430\r", {40, 380, 200, 430}},
        {"1 2 3 \t\v\f\r\n-9", {1, 2, 3, -9}},
        {" ", {0, 0, 0, 0}},
        {"  ", {0, 0, 0, 0}},
        {"- 1 2 3", {0, 1, 2, 3}},
    };
    const SingleByteCodePage codePage;
    for (const auto& c : cases) {
        EXPECT_EQ(Parse(c.line, codePage), c.expected) << "line \"" << c.line << "\"";
    }
}

TEST(ParseHotRect, NumbersOutsideThirtyTwoBitsSaturate) {
    // 4294967306 is 2^32 + 10: a conversion that wrapped would give 10, the expected INT32_MAX
    // shows that it saturates. Leading zeros do not count towards the size.
    const std::vector<RectCase> cases = {
        {"2147483647 -2147483648 2147483648 -2147483649",
         {INT32_MAX, INT32_MIN, INT32_MAX, INT32_MIN}},
        {"99999999999999999999 -99999999999999999999 4294967306 10",
         {INT32_MAX, INT32_MIN, INT32_MAX, 10}},
        {"00000000000000000000000012 0 0 0", {12, 0, 0, 0}},
    };
    const SingleByteCodePage codePage;
    for (const auto& c : cases) {
        EXPECT_EQ(Parse(c.line, codePage), c.expected) << "line \"" << c.line << "\"";
    }
}

TEST(ParseHotRect, KeepsFieldsTheLineDoesNotProvide) {
    HotRect rect{1, 2, 3, 4};
    // Left reads 10. Top finds no second space and keeps 2, right starts over and reads 10 again,
    // and bottom is left with the empty end of the line and keeps 4.
    ParseHotRect("10 ", rect, SingleByteCodePage());
    EXPECT_EQ(rect, (HotRect{10, 2, 10, 4}));
}

TEST(ParseHotRect, SecondByteOfADoubleByteCharacterIsNoSpace) {
    // In a double-byte code page 0x81 0x20 is one character; in a single-byte
    // one the 0x20 is a space.
    const FakeCodePage japanese = FakeCodePage::Japanese();
    const SingleByteCodePage western;
    const std::vector<std::tuple<std::string, HotRect, HotRect>> cases = {
        // line, as Shift-JIS, as a single-byte code page
        {"1\x81 2 3 4", {1, 3, 0, 1}, {1, 2, 3, 4}},
        {"\x81 2 3 4", {0, 3, 0, 0}, {0, 2, 3, 4}},
        {"\x82\xA0 5 6 7", {0, 5, 6, 7}, {0, 5, 6, 7}},
        {"1 2 3 \x81", {1, 2, 3, 0}, {1, 2, 3, 0}},  // a lead byte at the end stands alone
        {"1 2 3\x81 9", {1, 2, 0, 1}, {1, 2, 3, 9}},
    };
    for (const auto& [line, asJapanese, asWestern] : cases) {
        EXPECT_EQ(Parse(line, japanese), asJapanese) << "line \"" << line << "\"";
        EXPECT_EQ(Parse(line, western), asWestern) << "line \"" << line << "\"";
    }
}

TEST(HotRect, ContainsIsHalfOpen) {
    const HotRect rect{10, 20, 30, 40};
    EXPECT_TRUE(rect.Contains(10, 20));
    EXPECT_TRUE(rect.Contains(29, 39));
    EXPECT_FALSE(rect.Contains(30, 20));
    EXPECT_FALSE(rect.Contains(10, 40));
    EXPECT_FALSE(rect.Contains(9, 25));
    EXPECT_FALSE(rect.Contains(15, 19));
    // A default rectangle holds no point, so a region the file does not give can never be hit. The
    // same goes for zero width and for edges in reverse order.
    EXPECT_FALSE((HotRect{}).Contains(0, 0));
    EXPECT_FALSE((HotRect{5, 5, 5, 9}).Contains(5, 6));
    EXPECT_FALSE((HotRect{30, 0, 10, 10}).Contains(20, 5));
    // The full 32-bit range must work too; a test by width would overflow here, as INT32_MAX -
    // INT32_MIN does not fit.
    EXPECT_TRUE((HotRect{INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX}).Contains(INT32_MIN, 0));
}

// The disc kit writes region lines with FormatHotRect; the launcher must
// read back what was written, the range's ends included.
TEST(FormatHotRect, WritesALineParseHotRectReadsBackUnchanged) {
    const SingleByteCodePage western;
    for (const HotRect& rect : {HotRect{40, 380, 200, 430}, HotRect{}, HotRect{-5, 0, 100, 50},
                                HotRect{INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX}}) {
        const std::string line = FormatHotRect(rect);
        EXPECT_EQ(Parse(line, western), rect) << line;
    }
    // Reading back is not enough to fix the text, because the parser also accepts variants such as
    // two spaces before the last number.
    EXPECT_EQ(FormatHotRect(HotRect{-5, 0, 100, 50}), "-5 0 100 50");
}

// Gives each test an empty file store and a single-byte code page. Until Write is called the
// parameter file does not exist.
class ParameterFile : public ::testing::Test {
protected:
    FakeFiles files;
    SingleByteCodePage codePage;

    // A second Write in the same test replaces the earlier contents.
    void Write(const std::string& bytes) { files.Add(parameterFileName, bytes); }

    // Starts from fresh parameters, so fields the file does not reach compare as empty strings and
    // zero rectangles.
    LaunchParameters ReadAll(bool expectedResult) {
        LaunchParameters params;
        EXPECT_EQ(ReadLaunchParameters(files, codePage, params), expectedResult);
        EXPECT_EQ(files.openCount, 0) << "the file is closed again";
        return params;
    }
};

TEST_F(ParameterFile, ReadsSevenLinesByPosition) {
    Write("Software\\Acme\\Product\nPath\nsetup.exe /q\nsplash.bmp\n40 380 200 430\n1 2 3 4\n-1 -2 5 6\nextra\n");
    const LaunchParameters params = ReadAll(true);
    EXPECT_EQ(params.registryKey, "Software\\Acme\\Product");
    EXPECT_EQ(params.valueName, "Path");
    EXPECT_EQ(params.installerPath, "setup.exe /q");
    EXPECT_EQ(params.splashFile, "splash.bmp");
    EXPECT_EQ(params.launchRect, (HotRect{40, 380, 200, 430}));
    EXPECT_EQ(params.exitRect, (HotRect{1, 2, 3, 4}));
    EXPECT_EQ(params.installRect, (HotRect{-1, -2, 5, 6}));
    // The whole read takes one open, under this fixed name.
    EXPECT_EQ(files.opens, std::vector<std::string>{"tapstart.txt"});
}

TEST_F(ParameterFile, CrLfAndLfReadAlike) {
    const std::string lf = "key\nvalue\nsetup.exe\npic.bmp\n1 2 3 4\n5 6 7 8\n9 10 11 12\n";
    std::string crlf;
    // Builds the second text from the first, so the two can differ in nothing but their line ends.
    for (char c : lf) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    Write(lf);
    const LaunchParameters fromLf = ReadAll(true);
    Write(crlf);
    const LaunchParameters fromCrLf = ReadAll(true);
    EXPECT_EQ(fromCrLf.registryKey, fromLf.registryKey);
    EXPECT_EQ(fromCrLf.valueName, fromLf.valueName);
    EXPECT_EQ(fromCrLf.installerPath, fromLf.installerPath);
    EXPECT_EQ(fromCrLf.splashFile, "pic.bmp");
    EXPECT_EQ(fromCrLf.installRect, fromLf.installRect);
    EXPECT_EQ(fromCrLf.installRect, (HotRect{9, 10, 11, 12}));
}

TEST_F(ParameterFile, KeepsEveryByteButTheLineEnd) {
    // A lone CR, CR CR LF, a BOM and spaces all belong to their values; a CR
    // at the very end without LF is kept too.
    Write("\xEF\xBB\xBFkey \n  \nset\rup\r\r\npic.bmp\r");
    const LaunchParameters params = ReadAll(true);
    EXPECT_EQ(params.registryKey, "\xEF\xBB\xBFkey ");
    EXPECT_EQ(params.valueName, "  ");
    EXPECT_EQ(params.installerPath, "set\rup\r");
    EXPECT_EQ(params.splashFile, "pic.bmp\r");
}

TEST_F(ParameterFile, CtrlZEndsTheText) {
    // The 0x1A cuts the third line to "set" and hides all that follows. The fourth line therefore
    // counts as empty, which makes the read fail.
    Write("key\nvalue\nset\x1Aup.exe\npic.bmp\n1 2 3 4\n");
    const LaunchParameters params = ReadAll(false);
    EXPECT_EQ(params.registryKey, "key");
    EXPECT_EQ(params.valueName, "value");
    EXPECT_EQ(params.installerPath, "set");
    EXPECT_EQ(params.splashFile, "");
    EXPECT_EQ(params.launchRect, HotRect{});
}

TEST_F(ParameterFile, NulEndsTheValueAndTheRestOfItsLineIsSkipped) {
    // The s suffix keeps the NULs inside the string; a plain literal would end at the first one.
    // The fifth line is cut to "1 2", so by the search steps launchRect becomes 1, 0, 1, 2.
    Write("key\0junk\nvalue\r\0\r\nsetup\n\0x\n1 2\0 3\n5 6 7 8\n"s);
    const LaunchParameters params = ReadAll(false);
    EXPECT_EQ(params.registryKey, "key");
    EXPECT_EQ(params.valueName, "value\r");
    EXPECT_EQ(params.installerPath, "setup");
    EXPECT_EQ(params.splashFile, "") << "a line that begins with NUL is empty";
    // The lines after them keep their positions.
    EXPECT_EQ(params.launchRect, (HotRect{1, 0, 1, 2}));
    EXPECT_EQ(params.exitRect, (HotRect{5, 6, 7, 8}));
}

TEST_F(ParameterFile, FourLinesSucceedWithEmptyRectangles) {
    // The last line counts without a line end, and missing rectangle lines are no failure.
    Write("key\nvalue\nsetup.exe\npic.bmp");
    const LaunchParameters params = ReadAll(true);
    EXPECT_EQ(params.splashFile, "pic.bmp");
    for (const HotRect& r : {params.launchRect, params.exitRect, params.installRect}) EXPECT_EQ(r, HotRect{});
}

TEST_F(ParameterFile, FailsWhenAnyOfTheFirstFourLinesIsEmptyButStoresWhatItRead) {
    const std::vector<std::string> bodies = {
        "\nvalue\nsetup.exe\npic.bmp\n1 2 3 4\n",
        "key\n\nsetup.exe\npic.bmp\n1 2 3 4\n",
        "key\nvalue\n\npic.bmp\n1 2 3 4\n",
        "key\nvalue\nsetup.exe\n\n1 2 3 4\n",
        "key\nvalue\nsetup.exe",
        "",
    };
    for (const auto& body : bodies) {
        Write(body);
        LaunchParameters params;
        // Old values that must not survive: where the body has no rectangle line, the result has
        // to be zeros and not these nines.
        params.launchRect = {9, 9, 9, 9};
        EXPECT_FALSE(ReadLaunchParameters(files, codePage, params)) << body;
        // Every read was made and stored: the rectangle line after the gap too.
        const bool hasRect = body.find("1 2 3 4") != std::string::npos;
        EXPECT_EQ(params.launchRect, hasRect ? (HotRect{1, 2, 3, 4}) : HotRect{}) << body;
        EXPECT_EQ(files.openCount, 0);
    }
}

TEST_F(ParameterFile, RectangleLinesAreSearchedInTheGivenCodePage) {
    Write("key\nvalue\nsetup.exe\npic.bmp\n1\x81 2 3 4\n");
    LaunchParameters params;
    ASSERT_TRUE(ReadLaunchParameters(files, FakeCodePage::Japanese(), params));
    EXPECT_EQ(params.launchRect, (HotRect{1, 3, 0, 1})) << "0x81 0x20 is one character";
    // The same parameters are used again, so this read also has to replace the rectangle stored by
    // the one before.
    ASSERT_TRUE(ReadLaunchParameters(files, codePage, params));
    EXPECT_EQ(params.launchRect, (HotRect{1, 2, 3, 4}));
}

TEST_F(ParameterFile, LongLinesHaveNoLimit) {
    const std::string key(100000, 'k');
    Write(key + "\r\nvalue\nsetup.exe\npic.bmp\n");
    EXPECT_EQ(ReadAll(true).registryKey, key);
}

TEST_F(ParameterFile, CrLfSplitAcrossReadsStillDropsTheCr) {
    // The reader fetches 4096 bytes at a time: put the CR last in a chunk.
    const std::string key(4095, 'k');
    Write(key + "\r\nvalue\nsetup.exe\npic.bmp\n");
    EXPECT_EQ(ReadAll(true).registryKey, key);
}

TEST_F(ParameterFile, MissingOrLockedFileFails) {
    LaunchParameters params;
    // A file that cannot be opened leaves both strings as they were, unlike one that opens and
    // then fails.
    std::string key = "before", value = "before";
    EXPECT_FALSE(ReadLaunchParameters(files, codePage, params));
    EXPECT_FALSE(ReadParameterHead(files, key, value));
    Write("key\nvalue\nsetup.exe\npic.bmp\n");
    files.files[parameterFileName].locked = true;
    EXPECT_FALSE(ReadLaunchParameters(files, codePage, params));
    EXPECT_FALSE(ReadParameterHead(files, key, value));
    EXPECT_EQ(key, "before");
    files.files[parameterFileName].locked = false;
    EXPECT_TRUE(ReadParameterHead(files, key, value));
}

TEST_F(ParameterFile, ReadErrorFailsTheReadAfterStoringWhatCame) {
    Write("key\nvalue\nsetup.exe\npic.bmp\n1 2 3 4\n");
    // "key" and "value" with their line ends take 10 bytes, so four bytes of the third line arrive
    // before the error: "setu".
    files.files[parameterFileName].readErrorAt = 14;  // inside line 3
    LaunchParameters params;
    EXPECT_FALSE(ReadLaunchParameters(files, codePage, params));
    EXPECT_EQ(params.registryKey, "key");
    EXPECT_EQ(params.valueName, "value");
    EXPECT_EQ(params.installerPath, "setu");
    EXPECT_EQ(params.splashFile, "");
    std::string key, value;
    EXPECT_FALSE(ReadParameterHead(files, key, value)) << "a damaged file fails even past the head";
    EXPECT_EQ(value, "value");
    // Four bytes belong to the first line, so only "va" of the second arrives, and it is stored
    // although the call fails.
    files.files[parameterFileName].readErrorAt = 6;
    EXPECT_FALSE(ReadParameterHead(files, key, value));
    EXPECT_EQ(key, "key");
    EXPECT_EQ(value, "va");
}

TEST_F(ParameterFile, HeadNeedsTwoNonEmptyLines) {
    // Only length counts, so a line of spaces is not empty. An empty first line does not stop the
    // second from being read and stored.
    const std::vector<std::tuple<std::string, bool, std::string, std::string>> cases = {
        {"key\nvalue\n", true, "key", "value"},
        {"key\r\nvalue", true, "key", "value"},
        {"   \nvalue\n", true, "   ", "value"},
        {"key only", false, "key only", ""},
        {"key\n\nsetup.exe\n", false, "key", ""},
        {"\nvalue\n", false, "", "value"},
        {"\x1A" "key\nvalue\n", false, "", ""},
    };
    for (const auto& [body, ok, expectedKey, expectedValue] : cases) {
        Write(body);
        // The starting "x" must be gone even where the head is refused: once the file is open,
        // both strings are overwritten.
        std::string key = "x", value = "x";
        EXPECT_EQ(ReadParameterHead(files, key, value), ok) << body;
        EXPECT_EQ(key, expectedKey) << body;
        EXPECT_EQ(value, expectedValue) << body;
        EXPECT_EQ(files.openCount, 0);
    }
}

}  // namespace

// The tests above are only as good as this fake, so it has to pass the same checks as an adapter
// on real files.
TEST(FakeFiles, KeepsTheFileContract) {
    FakeFiles files;
    files.Add("ten.bin", "0123456789");
    CheckFileContract(files, "ten.bin", "absent.bin");
    EXPECT_EQ(files.openCount, 0);
}
