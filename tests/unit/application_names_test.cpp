#include <gtest/gtest.h>

#include "platform/application_names.h"

namespace {

bool NoLeadBytes(unsigned char) { return false; }
// Shift-JIS's lead bytes, where 0x5C ('\\') and 0x2E never occur as lead but
// 0x5C does occur as a trail byte (0x95 0x5C is one character).
bool ShiftJisLead(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }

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
        EXPECT_EQ(ProgramName(c.path, NoLeadBytes), c.name) << c.path;
        EXPECT_EQ(HelpFilePath(c.path, NoLeadBytes), c.help) << c.path;
    }
}

TEST(ApplicationNamesTest, TrailByteThatLooksLikeABackslashIsNoSeparator) {
    // "C:\\<0x95 0x5C>.exe": one double-byte character whose second byte is '\\'.
    const std::string path = "C:\\\x95\x5C" "ab.exe";
    EXPECT_EQ(ProgramName(path, ShiftJisLead), "\x95\x5C" "ab");
    EXPECT_EQ(HelpFilePath(path, ShiftJisLead), "C:\\\x95\x5C" "ab.HLP");
    // Read byte by byte, the same path would lose the character's first half.
    EXPECT_EQ(ProgramName(path, NoLeadBytes), "ab");
}

TEST(ApplicationNamesTest, TrailByteThatLooksLikeADotIsNoExtension) {
    // 0x81 0x2E would be read as a dot by a byte-wise search.
    const std::string path = "C:\\a\x81\x2E" "b";
    EXPECT_EQ(HelpFilePath(path, ShiftJisLead), path + ".HLP");
}

TEST(ApplicationNamesTest, LeadByteAtTheEndStandsAlone) {
    const std::string path = "C:\\ab.exe\x95";
    EXPECT_EQ(ProgramName(path, ShiftJisLead), "ab");
}

}  // namespace
