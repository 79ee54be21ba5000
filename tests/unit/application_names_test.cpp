#include <gtest/gtest.h>

#include "fakes/fake_code_page.h"
#include "platform/app/application_names.h"

namespace {

const SingleByteCodePage singleByte;
// In Shift-JIS 0x5C ('\\') occurs as a trail byte: 0x95 0x5C is one character.
const FakeCodePage shiftJis = FakeCodePage::Japanese();

TEST(ApplicationNamesTest, ProgramNameAndHelpPathInASingleByteCodePage) {
    struct Case {
        const char* path;
        const char* name;
        const char* help;
    };
    const Case cases[] = {
        {"C:\\CD\\Kestrix.exe", "Kestrix", "C:\\CD\\Kestrix.HLP"},
        {"D:\\KESTRIX.EXE", "KESTRIX", "D:\\KESTRIX.HLP"},
        // only the last dot of the file name counts; dots in folders don't
        {"C:\\My.Tools\\kestrix.old.exe", "kestrix.old", "C:\\My.Tools\\kestrix.old.HLP"},
        {"C:\\My.Tools\\kestrix", "kestrix", "C:\\My.Tools\\kestrix.HLP"},
        {"Z:\\tmp\\x\\Kestrix.exe", "Kestrix", "Z:\\tmp\\x\\Kestrix.HLP"},
        {"", "", ".HLP"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ProgramName(c.path, singleByte), c.name) << c.path;
        EXPECT_EQ(HelpFilePath(c.path, singleByte), c.help) << c.path;
    }
}

TEST(ApplicationNamesTest, TrailByteThatLooksLikeABackslashIsNoSeparator) {
    // "C:\\<0x95 0x5C>.exe": one double-byte character whose second byte is '\\'.
    const std::string path = "C:\\\x95\x5C" "ab.exe";
    EXPECT_EQ(ProgramName(path, shiftJis), "\x95\x5C" "ab");
    EXPECT_EQ(HelpFilePath(path, shiftJis), "C:\\\x95\x5C" "ab.HLP");
    // Read byte by byte, the same path would lose the character's first half.
    EXPECT_EQ(ProgramName(path, singleByte), "ab");
}

TEST(ApplicationNamesTest, TrailByteThatLooksLikeADotIsNoExtension) {
    // A lead byte takes the next byte with it, whatever that byte is.
    const std::string path = "C:\\a\x81\x2E" "b";
    EXPECT_EQ(HelpFilePath(path, shiftJis), path + ".HLP");
}

TEST(ApplicationNamesTest, LeadByteAtTheEndStandsAlone) {
    const std::string path = "C:\\ab.exe\x95";
    EXPECT_EQ(ProgramName(path, shiftJis), "ab");
}

}  // namespace
