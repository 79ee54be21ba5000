// The shared text helpers: ASCII case leaves every other byte alone, and
// bytes carried as UTF-8 come back as they went.
#include <gtest/gtest.h>

#include <string>

#include "platform/files/text_utils.h"

namespace {

TEST(TextUtils, CaseChangesAsciiLettersOnly) {
    const std::string bytes = "aZ09_\xE9\xC9\x80\xFF";
    EXPECT_EQ(AsciiUpper(bytes), "AZ09_\xE9\xC9\x80\xFF");
    EXPECT_EQ(AsciiLower(bytes), "az09_\xE9\xC9\x80\xFF");
    EXPECT_EQ(AsciiUpper('@'), '@');
    EXPECT_EQ(AsciiLower('['), '[');
    EXPECT_EQ(InQuotes("a \"b\""), "\"a \"b\"\"");
    EXPECT_EQ(LowerHex(std::string("\x00\x09\xA0\xFF", 4)), "0009a0ff");
}

TEST(TextUtils, BytesGoThroughUtf8AndBackAndNothingElseComesBack) {
    std::string every;
    for (int c = 0; c < 256; ++c) every += static_cast<char>(c);
    const std::string text = BytesAsUtf8(every);
    EXPECT_EQ(text.size(), 128u + 2 * 128u);
    std::string back;
    ASSERT_TRUE(Utf8AsBytes(text, back));
    EXPECT_EQ(back, every);
    for (const char* beyond : {"\xE8\xA1\xA8", "\xC4\x80", "\xC3", "\x80", "\xC3\x41"}) {
        EXPECT_FALSE(Utf8AsBytes(beyond, back)) << beyond;
    }
}

}  // namespace
